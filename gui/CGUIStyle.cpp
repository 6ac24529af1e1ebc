#include "CGUI.h"
#include "CPlatform.h"
#include "Assert.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Settings.h"
#include "Trace.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

QString CGUI::LoadStyleSheet(const QString& sFile)
{
    QFile file(m_sThemeFolder + sFile);
    QByteArray aData;
    if (file.open(QIODevice::ReadOnly))
        aData = file.readAll();
    const qsizetype iNul = aData.indexOf('\0');
    if (iNul >= 0)
        aData.truncate(iNul);
    QString sText = QString::fromLatin1(aData);
    sText.replace(QStringLiteral("$Template/"), m_sThemeFolder);
    return sText;
}

void CGUI::ParseStyleSheet(const QString& sText, StyleMap& map)
{
    map.clear();
    // The block pattern is minimal throughout: the body ends at the first "}", and the
    // selector is the last word before the "{". A blank is whatever Qt counts as one
    // (QChar::isSpace), so the no-break space and NEL of a Latin-1 file are blanks too.
    static const QRegularExpression s_block(QStringLiteral("(\\S+)\\s*\\{(.*)\\}"),
        QRegularExpression::InvertedGreedinessOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression s_declaration(QStringLiteral("\\s+(\\S*)\\s*:\\s*(\\S*)\\;"),
        QRegularExpression::UseUnicodePropertiesOption);
    qsizetype iPos = 0;
    while (iPos < sText.size()) {
        const QRegularExpressionMatch block = s_block.match(sText, iPos);
        if (!block.hasMatch())
            break;
        const QString sSelector = block.captured(1);
        const QString sBody = block.captured(2);
        qsizetype iDecl = 0;
        while (iDecl < sBody.size()) {
            const QRegularExpressionMatch decl = s_declaration.match(sBody, iDecl);
            if (!decl.hasMatch())
                break;
            map[sSelector][decl.captured(1)] = decl.captured(2);
            iDecl = qMax(decl.capturedEnd(0), iDecl + 1);
        }
        iPos = qMax(block.capturedEnd(0), iPos + 1);
    }
}

namespace {

const char* const DEFAULT_SKIN_FOLDER = "Template/Vivid";
const char* const MAIN_STYLE_FILE = "0xVexa.xsx";

// The style error, owned by no window; with bAsk it asks whether to switch to the
// default skin. Unattended runs answer it as refused without showing it.
bool ShowStyleError(const QString& sText, bool bAsk)
{
    std::fprintf(stderr, "Style Error: %s\n", sText.toLocal8Bit().constData());
    if (std::getenv("KAVORIA_NONINTERACTIVE") || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Style Error"), sText,
                    bAsk ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // a folder's name is no markup
    return box.exec() == QMessageBox::Yes;
}

// Why the default skin cannot serve as the way out, or the empty text when it can.
QString DefaultSkinFault()
{
    const QString sFolder = QDir::current().absoluteFilePath(QLatin1String(DEFAULT_SKIN_FOLDER));
    if (!QFileInfo(sFolder).isDir())
        return QStringLiteral("The default skin cannot be read: its folder \"%1\" is missing.").arg(sFolder);
    QFile file(sFolder + QLatin1Char('/') + QLatin1String(MAIN_STYLE_FILE));
    if (!file.exists())
        return QStringLiteral("The default skin cannot be read: its style file \"%1\" is missing.").arg(file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The default skin cannot be read: its style file \"%1\" cannot be opened.").arg(file.fileName());
    return QString();
}

// A switch to the default skin would start the program into the same error.
bool IsDefaultSkin(const QString& sThemeFolder)
{
    if (QDir::cleanPath(sThemeFolder) == QLatin1String(DEFAULT_SKIN_FOLDER))
        return true;
    const QString sCanonical = QFileInfo(sThemeFolder).canonicalFilePath();
    return !sCanonical.isEmpty() && sCanonical == QFileInfo(QLatin1String(DEFAULT_SKIN_FOLDER)).canonicalFilePath();
}

} // namespace

void CGUI::LoadSkinBeforeFirstPass()
{
    // Windows made before any start-up pass (by a plug-in host or a test) find the
    // user's skin, as they would after one.
    QString sSkin = GetSetting(Settings::Skin);
    if (sSkin.isEmpty())
        sSkin = QStringLiteral("Vivid");
    m_sThemeFolder = QStringLiteral("Template/") + sSkin + QLatin1Char('/');
    m_sStyleText = LoadStyleSheet(QStringLiteral("0xVexa.xsx"));
    ParseStyleSheet(m_sStyleText, m_styleMap);
}

QString CGUI::GetStyle(const QString& sSelector, const QString& sProperty, bool bRequired, const StyleMap* pMap)
{
    if (!pMap && m_sThemeFolder.isEmpty() && m_pFactory)
        LoadSkinBeforeFirstPass();
    const StyleMap& map = pMap ? *pMap : m_styleMap;
    const auto itSelector = map.constFind(sSelector);
    if (itSelector != map.constEnd()) {
        const auto itProperty = itSelector->constFind(sProperty);
        if (itProperty != itSelector->constEnd())
            return *itProperty;
    }
    if (!bRequired)
        return QString();

    QString sText = QStringLiteral("Sorry, we could not find some specific styles in your style file. Style was %1::%2.")
                        .arg(sSelector, sProperty);
    const QString sFault = DefaultSkinFault();
    const bool bOffer = sFault.isEmpty() && !IsDefaultSkin(m_sThemeFolder);
    if (bOffer)
        sText += QStringLiteral("\n\nSwitch to the default skin?");
    else if (!sFault.isEmpty())
        sText += QStringLiteral("\n\n") + sFault;
    if (m_pFactory)
        m_pFactory->GetPlatform()->Log("Style Error: %s", sText.toLocal8Bit().constData());
    if (ShowStyleError(sText, bOffer) && bOffer) {
        Settings::Skin.SetText(m_pFactory->GetPlatform(), "Vivid");
        CPlatform::Instance()->FlushStore(); // before the new program reads it
        // The program itself, started anew from its folder (the current directory).
        QProcess::startDetached(QDir::current().absoluteFilePath(QStringLiteral("kavoria")), {}, QDir::currentPath());
    }
    FatalAssert(194, "lobby/CGUI");
}

QString CGUI::GetStyleText()
{
    if (m_sThemeFolder.isEmpty() && m_pFactory)
        LoadSkinBeforeFirstPass();
    return m_sStyleText;
}

QColor CGUI::GetStyleColor(const QString& sSelector, const QString& sProperty)
{
    return QColor::fromString(GetStyle(sSelector, sProperty, true));
}

QRect CGUI::GetStyleRect(const QString& sSelector, const QString& sProperty)
{
    TRACE_FUNC_QUIET("CGUI::GetStyleRect");
    QStringList aParts = GetStyle(sSelector, sProperty, true).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (aParts.size() != 4)
        return QRect(0, 0, 0, 0);
    int aValues[4];
    for (int i = 0; i < 4; ++i) {
        aParts[i].remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        aValues[i] = aParts[i].toInt(nullptr, 10);
    }
    return QRect(aValues[0], aValues[1], aValues[2], aValues[3]);
}
