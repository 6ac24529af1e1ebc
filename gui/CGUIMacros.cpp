/*
 * Builds nested menus from the folder tree under Resources/Macros and reads a macro file into
 * lines. BuildMacroMenu starts a recursive walk with an empty set of open folders. Each level
 * lists its folder through ListMacroFolder and turns entries without ".txt" into submenus. Other
 * entries become actions, whose folder-relative paths go into pActions when it is given.
 */
#include "CGUI.h"
#include "IFactory.h"
#include "IPlatform.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>

namespace {

const char* const MACRO_FOLDER = "Resources/Macros";

QString MacroFolder(const QString& sPath)
{
    // The path is appended as is: the root is "", and deeper paths built below begin with "/", so
    // "/Greetings" gives "Resources/Macros/Greetings".
    return QLatin1String(MACRO_FOLDER) + sPath;
}

// Fills one menu level. Folders already open on the way down are not entered again,
// so a link back up the tree cannot make the menu endless.
void BuildLevel(CGUI* pGui, QMenu* pMenu, const QString& sPath, QMap<QAction*, QString>* pActions,
                QSet<QString>& openFolders)
{
    const QString sCanonical = QDir(MacroFolder(sPath)).canonicalPath();
    // A missing folder has an empty canonical path, so it is skipped the same way a folder already
    // on the way down is.
    if (sCanonical.isEmpty() || openFolders.contains(sCanonical)) {
        pGui->GetFactory()->GetPlatform()->Log("Macro folder %s skipped", sPath.toLocal8Bit().constData());
        return;
    }
    openFolders.insert(sCanonical);
    const QLatin1String txt(".txt");
    for (const QString& sName : pGui->ListMacroFolder(sPath)) {
        // Any name holding ".txt" anywhere counts as a macro, so "hi.txt.bak" shows as "hi".
        const qsizetype iTxt = sName.indexOf(txt);
        if (iTxt < 0) {
            if (sName == QLatin1String(".") || sName == QLatin1String(".."))
                continue;
            QMenu* pSub = pMenu->addMenu(QString(sName).replace(QLatin1Char('&'), QLatin1String("&&")));
            BuildLevel(pGui, pSub, sPath + QLatin1Char('/') + sName, pActions, openFolders);
            continue;
        }
        const QString sTitle = sName.left(iTxt);
        if (sTitle.isEmpty())
            continue;
        // A "&" in a file name is shown, not taken for a shortcut mark.
        QAction* pAction = pMenu->addAction(QString(sTitle).replace(QLatin1Char('&'), QLatin1String("&&")));
        if (pActions)
            pActions->insert(pAction, sPath + QLatin1Char('/') + sName);
    }
    // Removed on the way back up, so one folder reached by two sibling paths fills both menus.
    openFolders.remove(sCanonical);
}

} // namespace

QStringList CGUI::ListMacroFolder(const QString& sPath)
{
    const QDir folder(MacroFolder(sPath));
    if (!folder.exists())
        return {};
    QStringList aNames = folder.entryList();
    aNames.sort(Qt::CaseSensitive);
    return aNames;
}

void CGUI::BuildMacroMenu(QMenu* pMenu, const QString& sPath, QMap<QAction*, QString>* pActions)
{
    QSet<QString> openFolders;
    BuildLevel(this, pMenu, sPath, pActions, openFolders);
}

QStringList CGUI::ReadMacroFile(const QString& sFile)
{
    QFile file(sFile);
    QByteArray aBytes;
    if (file.open(QIODevice::ReadOnly)) {
        aBytes = file.readAll();
        file.close();
    }
    const qsizetype iZero = aBytes.indexOf('\0');
    if (iZero >= 0)
        aBytes.truncate(iZero);
    QString sText = QString::fromLatin1(aBytes);
    // Without carriage returns, CRLF files split into the same lines as LF files.
    sText.remove(QLatin1Char('\r'));
    return sText.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}
