// "kavo://" links from the command line and links clicked in a chat view: a link is
// read as its grammar says (the log line names host, port, rest and game); only web
// pages go to the browser; player names only reach a view that has someone to hand
// them to. No lobby is known, so no lobby window opens.
#include "FuzzChecks.h"
#include "CChatWindow.h"
#include "CFuzzFactory.h"
#include "CGUI.h"
#include <QUrl>
#include <memory>

namespace {

// As "%s" prints it: up to a zero the text may hold.
QByteArray Printed(const QString& s)
{
    QByteArray a = s.toLocal8Bit();
    const qsizetype iZero = a.indexOf('\0');
    if (iZero >= 0)
        a.truncate(iZero);
    return a;
}

// The log line of a link the grammar accepts, written out again from its description;
// empty for a link it ignores.
QByteArray ExpectedLine(const QString& sLink)
{
    if (!sLink.startsWith(QLatin1String("kavo://")))
        return {};
    const QString sRemainder = sLink.mid(7);
    const qsizetype iSlash = sRemainder.indexOf(u'/');
    const QString sAddress = sRemainder.left(iSlash < 0 ? sRemainder.size() : iSlash);
    QString sRest = iSlash < 0 ? QString() : sRemainder.mid(iSlash + 1);
    const qsizetype iColon = sAddress.indexOf(u':');
    if (iColon < 0)
        return {};
    int iGame = -1;
    if (sRest.startsWith(u'?')) {
        sRest = sRest.mid(1);
        for (const QString& sPair : sRest.split(u'&')) {
            const QStringList aParts = sPair.split(u'=');
            if (aParts.size() == 2 && aParts[0] == QLatin1String("game")) {
                bool bOk = false;
                const int iValue = aParts[1].toInt(&bOk);
                iGame = bOk && iValue >= 1 ? iValue - 1 : -1;
            }
        }
    }
    return "lobby=" + Printed(sAddress.left(iColon)) + "::" + QByteArray::number(sAddress.mid(iColon + 1).toInt())
        + " args=" + Printed(sRest) + " game=" + QByteArray::number(iGame);
}

std::string CheckLinkLog(const QString& sLink)
{
    const QList<QByteArray>& aLog = CFuzzFactory::Instance()->m_aLog;
    QByteArray aGot;
    for (const QByteArray& aLine : aLog) {
        if (aLine.startsWith("lobby="))
            aGot = aLine;
    }
    if (aGot != ExpectedLine(sLink))
        return "link read as \"" + aGot.toStdString() + "\", its grammar gives \"" + ExpectedLine(sLink).toStdString() + "\"";
    return {};
}

} // namespace

// Layout: one byte says where the link comes from (the command line, or a lobby pane, a
// private chat or a view of neither; a click's text, or a URL handed to the slot),
// the rest is the link as UTF-8.
std::string FuzzChecks::Links(const uint8_t* pData, size_t nSize)
{
    Setup();
    if (nSize < 1)
        return {};
    const int iSource = pData[0] % 4;
    const bool bUrl = (pData[0] / 4) % 2;
    const QString sLink = QString::fromUtf8(reinterpret_cast<const char*>(pData + 1), qsizetype(nSize - 1));
    // The same text as a player's name: its link target is plain ASCII that reads back as the name.
    const QString sTarget = PlayerLinkTarget(sLink);
    for (QChar c : sTarget) {
        if (c.unicode() > 127 || c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'&')
            return "a player link target that is not plain ASCII";
    }
    if (PlayerNameOf(sTarget) != sLink)
        return "a player link target does not read back as the name";
    CGUI* pGUI = CGUI::Instance();
    if (!pGUI->GetKnownLobbies().isEmpty())
        return "a lobby is known: a link would open a window";
    CFuzzFactory* pFactory = CFuzzFactory::Instance();
    pFactory->m_aLog.clear();
    pFactory->m_aOpened.clear();
    if (iSource == 0) {
        pGUI->SetPendingLink(sLink);
        pGUI->HandlePendingLink();
        if (!pGUI->GetPendingLink().isEmpty())
            return "the pending link stayed";
        return CheckLinkLog(sLink);
    }

    static std::unique_ptr<CChatWindow> s_apViews[3];
    std::unique_ptr<CChatWindow>& pView = s_apViews[iSource - 1];
    if (!pView) {
        pView = std::make_unique<CChatWindow>();
        // Only whether a list or a dialog is there matters to the routing.
        static char s_cStandIn;
        SetupChatView(pView.get(), iSource == 1 ? reinterpret_cast<CPlayerList*>(&s_cStandIn) : nullptr,
                      iSource == 2 ? reinterpret_cast<PrivateChatDlg*>(&s_cStandIn) : nullptr);
    }
    int nPrivate = 0, nPlayer = 0;
    const auto c1 = QObject::connect(pView.get(), &CChatWindow::privateNameClicked, [&](const QString&) { ++nPrivate; });
    const auto c2 = QObject::connect(pView.get(), &CChatWindow::playerNameClicked,
                                     [&](const QString&, bool, bool) { ++nPlayer; });
    const QUrl url(sLink);
    if (bUrl)
        pView->anchorClicked(url);
    else
        pView->RouteLink(sLink);
    QObject::disconnect(c1);
    QObject::disconnect(c2);

    const QString sText = bUrl ? url.toString() : sLink;
    if (nPrivate && iSource != 2)
        return "a player name reached a private chat the view does not belong to";
    if (nPlayer && iSource != 1)
        return "a player name reached a player list the view does not have";
    if ((nPrivate || nPlayer) && !sText.startsWith(u'?'))
        return "a link that is no player link was taken for a name";
    for (const QString& sOpened : std::as_const(pFactory->m_aOpened)) {
        // An empty target (what an address QUrl cannot read becomes) opens nothing.
        if (sOpened.isEmpty())
            continue;
        const QString sScheme = QUrl(sOpened).scheme().toLower();
        if (sScheme != QLatin1String("http") && sScheme != QLatin1String("https"))
            return "the browser was asked to open something other than a web page";
    }
    return CheckLinkLog(sText);
}
