// The room's copy of its game record and the texts made from it; the host's stored
// room defaults sent once the room is joined.
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "CNetText.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "Platform.h"
#include "Trace.h"
#include <QFontMetricsF>
#include <QtMath>

namespace {

QString YesNo(bool bOn)
{
    return bOn ? QObject::tr("Yes") : QObject::tr("No");
}

} // namespace

QString CGameRoom::GameStateText(const GameDesc& desc)
{
    return desc.state != 0 ? tr("Playing") : tr("Waiting");
}

void CGameRoom::GameDescription(const GameDesc* pDesc)
{
    TRACE_FUNC_QUIET("CGameRoom::GameDescription");
    IPlatform* pPlatform = Platform();
    pPlatform->Log("CGameRoom::GameDescription IN");
    if (!pDesc) {
        pPlatform->Log("CGameRoom::GameDescription without a record; ignored");
        return;
    }
    const GameDesc received = *pDesc;
    m_GameDesc = received;
    // The room shows and sends the password it knows, not the one in the record.
    FieldText::Write(m_GameDesc.password, m_Password);
    UpdateTitle();
    UpdateSettingsText();
    UpdateHostButtons();
    // Passwords stay out of the log: only whether there is one and its length.
    pPlatform->Log("(GR) Game %d: Title: %s Desc: %s userBuffer: %s password: %d(%s) maxPlayers: %d clanOnly: %d "
                   "state: %d",
                   m_nGame, qPrintable(FieldText::Read(received.title)), qPrintable(FieldText::Read(received.description)),
                   qPrintable(FieldText::Read(received.userBuffer)), int(received.hasPassword),
                   qPrintable(QString(FieldText::Read(received.password).size(), u'*')), int(received.maxPlayers),
                   int(received.clanOnly), int(received.state));
    pPlatform->Log("CGameRoom::GameDescription OUT");
}

void CGameRoom::UpdateTitle()
{
    TRACE_FUNC("CGameRoom::UpdateTitle");
    setWindowTitle(tr("Game %1: %2").arg(QString::number(m_nGame + 1), CNetText(m_GameDesc.title).Title()));
    ShowTitle();
}

int CGameRoom::LeftColumnWidth() const
{
    // As the form makes it, or as wide as the settings block's longest line.
    const int iForm = 90;
    if (lblSettings->isHidden())
        return iForm;
    lblSettings->ensurePolished();
    return qMax(iForm, lblSettings->sizeHint().width());
}

void CGameRoom::ShowTitle()
{
    // The label itself would break a title inside a word or a tag ("</" and "i>"): the
    // lines are made here, between words only, to the column's width in the label's
    // (bold) font; a word that no line holds is elided, the whole title in the tool tip.
    const CNetText title(m_GameDesc.title);
    const QString& sTitle = title.AsItCame();
    lblTitle->ensurePolished();
    QFont font = lblTitle->font();
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QString sState = GameStateText(m_GameDesc);
    const QString sPlayers = QStringLiteral("%1 %2/%3")
                                 .arg(tr("Players"), QString::number(GamePlayers().size()),
                                      QString::number(m_GameDesc.maxPlayers));
    // The column holds the header's own lines and the settings, however narrow the window is.
    const int iInset = lblTitle->width() - lblTitle->contentsRect().width() + 2 * lblTitle->margin() + 1;
    const int iColumn = qMax(LeftColumnWidth(), qCeil(qMax(metrics.horizontalAdvance(sState),
                                                           metrics.horizontalAdvance(sPlayers))) + iInset);
    lblTitle->setMinimumWidth(iColumn);
    if (!lblSettings->isHidden())
        lblSettings->setMinimumWidth(iColumn);
    const qreal rWidth = iColumn - iInset;
    QStringList aLines;
    QString sLine;
    bool bElided = false;
    for (const QString& sWord : sTitle.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString sShown = metrics.elidedText(sWord, Qt::ElideRight, rWidth);
        bElided = bElided || sShown != sWord;
        const QString sLonger = sLine + QLatin1Char(' ') + sShown;
        if (sLine.isEmpty()) {
            sLine = sShown;
        } else if (metrics.horizontalAdvance(sLonger) <= rWidth) {
            sLine = sLonger;
        } else {
            aLines << CNetText(sLine).LineHtml();
            sLine = sShown;
        }
    }
    if (!sLine.isEmpty())
        aLines << CNetText(sLine).LineHtml();
    lblTitle->setText(QStringLiteral("<b>%1<br>%2<br>%3</b>")
                          .arg(aLines.join(QLatin1String("<br>")), sState.toHtmlEscaped(), sPlayers.toHtmlEscaped()));
    lblTitle->setToolTip(bElided ? title.Tip() : QString());
}

void CGameRoom::UpdateSettingsText()
{
    // A description is isolated as a whole, as Game Info shows it: its directional
    // controls reorder nothing of the settings below it.
    const QString sDescription = CNetText(m_GameDesc.description).LinesHtml(
        [](const QString& sCame) { return CGUI::Instance()->FormatMessage(sCame); });
    lblDescription->setHtml(QStringLiteral("<qt>%1</qt>").arg(sDescription));
    lblSettings->setText(QStringLiteral("<br><br><u><b><big>%1</big></b></u><br>").arg(tr("Settings"))
                         + tr("<b>Rated: %1</b><br>").arg(YesNo(m_GameDesc.rated))
                         + tr("<b>Locked: %1</b><br>").arg(YesNo(m_GameDesc.hasPassword))
                         + tr("<b>Clan Only: %1</b><br>").arg(YesNo(m_GameDesc.clanOnly))
                         + tr("<b>Anti-Cheat: %1</b><br>").arg(YesNo(m_GameDesc.antiCheat)));
    // The column may have widened with the settings.
    ShowTitle();
}

void CGameRoom::SendStoredDefaults()
{
    if (!m_pLobby)
        return;
    CLobby* pLobby = m_pLobby;
    IPlatform* pPlatform = Platform();
    auto key = [pLobby](const char* pField) { return pLobby->RoomSettingKey(QLatin1String(pField)).toLocal8Bit(); };
    if (!pPlatform->GetBool("Room", key("GameSettings").constData(), false))
        return;
    CGUI* pGUI = CGUI::Instance();
    GameDesc desc = m_GameDesc;
    FieldText::Write(desc.title, pGUI->GetSetting("Room", key("GameTitle").constData()));
    FieldText::Write(desc.description, pGUI->GetSetting("Room", key("GameDescription").constData()));
    desc.maxPlayers = pPlatform->GetInt("Room", key("GamePop").constData(), 0);
    FieldText::Write(desc.password, pGUI->GetSetting("Room", key("GamePassword").constData()));
    const QString sPassword = FieldText::Read(desc.password);
    desc.hasPassword = sPassword.isEmpty() ? 0 : 1;
    desc.rated = pPlatform->GetBool("Room", key("GameRated").constData(), false) ? 1 : 0;
    desc.clanOnly = pPlatform->GetBool("Room", key("GameClanOnly").constData(), false) ? 1 : 0;
    desc.antiCheat = pPlatform->GetBool("Room", key("GameAntiCheat").constData(), false) ? 1 : 0;
    m_Password = sPassword;
    if (ILobbyNetwork* pNetwork = pLobby->GetLobbyNetwork())
        pNetwork->UpdateGame(m_nGame, &desc);
}
