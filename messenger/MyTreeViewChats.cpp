// The friends tree's private chat windows: one per partner name, opened by the user,
// by an incoming message or by a plug-in; and the interface handed to messenger plug-ins.
#include "Assert.h"
#include "CGUI.h"
#include "CTrayIcon.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "KeepOnScreen.h"
#include "MyTreeView.h"
#include "Platform.h"
#include "PrivateChatDlg.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

namespace {

const char* const SOURCE = "messenger/MyTreeViewChats";

// A message that carries a link to a room, in any letter case.
bool IsInvitation(const QString& sText)
{
    return sText.contains(QLatin1String("kavo://"), Qt::CaseInsensitive);
}

} // namespace

void MyTreeView::ReceiveMessage(const char* pSender, const char16_t* pText, CIMPlayerInfo info)
{
    const QString sSender = FieldText::FromLocal(pSender);
    Platform()->Log("ReceiveMessage(sender=%s)", sSender.toLocal8Bit().constData());
    // "Friends invites only" keeps a stranger's link from joining the user to a room; what
    // he wrote is shown all the same, the room's address as text.
    const bool bRoomLinks = HasFriend(sSender) || !Settings::FriendInvites.Bool(Platform())
                         || !pText || !IsInvitation(FieldText::Read(pText, IM_MessageUnits));
    if (!bRoomLinks)
        Platform()->Log("Invitation from %s, who is no friend: shown without its link", sSender.toLocal8Bit().constData());
    OpenPrivateChat(sSender, QString(), false);
    // The window was made or found just now; a plug-in may have closed it meanwhile.
    if (PrivateChatDlg* pWindow = m_chatWindows.value(sSender)) {
        const QByteArray aSender = sSender.toLocal8Bit();
        pWindow->AppendMessage(aSender.constData(), pText, &info, bRoomLinks);
    }
}

void MyTreeView::OpenPrivateChat(const char16_t* pName, const char16_t* pText)
{
    const QString sName = pName ? FieldText::Read(pName, sizeof(CIMPlayerInfo::name)) : QString();
    if (sName.isEmpty())
        return;
    OpenPrivateChat(sName, pText ? FieldText::Read(pText, IM_MessageUnits) : QString(), true);
}

void MyTreeView::Log(const char* pText)
{
    // Plug-in text is data: percent signs and all reach the log as written.
    Platform()->Log("%s", pText ? pText : "");
}

void MyTreeView::OpenPrivateChat(const QString& sName, const QString& sText, bool bActivate)
{
    IPlatform* pPlatform = Platform();
    pPlatform->Log("Private Msg Window Open");
    PrivateChatDlg* pWindow = m_chatWindows.value(sName);
    bool bSound = false;
    if (!pWindow) {
        pPlatform->Log("Private Msg Window Open - new");
        pWindow = new PrivateChatDlg(sName, this);
        // Windows opened in a row (four messages at once) stand side by side, each clear of
        // the program's windows where the screen has room: none covers the message.
        const QList<const QWidget*> aOthers = ShownWindows(pWindow);
        const QWidget* pActive = QApplication::activeWindow();
        const QWidget* pPrevious = m_pLastChat && m_pLastChat->isVisible() ? m_pLastChat.data()
            : aOthers.contains(pActive)                                  ? pActive
            : aOthers.isEmpty()                                          ? nullptr
                                                                         : aOthers.last();
        PlaceClearOf(pWindow, pPrevious, aOthers);
        m_pLastChat = pWindow;
        m_chatWindows.insert(sName, pWindow);
        // A message opens its window without taking the keyboard from the user.
        if (bActivate) {
            pWindow->show();
            pWindow->activateWindow();
        } else {
            pWindow->ShowWithoutFocus();
        }
        if (!sText.isEmpty())
            pWindow->SendText(sText);
        if (!bActivate)
            bSound = true;
    } else {
        pPlatform->Log("Private Msg Window Open - old");
        if (bActivate) {
            if (pWindow->isMinimized())
                pWindow->showNormal();
            pWindow->AcceptFocus();
            pWindow->activateWindow();
            pWindow->raise();
        } else if (!CGUI::Instance()->IsForeground(pWindow)) {
            if (Settings::FlashIM.Bool(pPlatform))
                pWindow->Flash();
            bSound = true;
        }
        if (!sText.isEmpty())
            pWindow->SendText(sText);
    }
    if (bSound && Settings::SoundIM.Bool(pPlatform) && m_pTrayIcon)
        m_pTrayIcon->PlaySound(CGUI::Instance()->m_pSoundIM, QStringLiteral("soundim.wav"));
}

void MyTreeView::UnregisterChatDlg(PrivateChatDlg* pWindow)
{
    Platform()->Log("UnregisterChatDlg");
    for (auto it = m_chatWindows.begin(); it != m_chatWindows.end(); ++it) {
        if (it.value() == pWindow) {
            m_chatWindows.erase(it);
            return;
        }
    }
    FatalAssert(__LINE__, SOURCE);
}

void MyTreeView::CloseChatWindows()
{
    // Each window leaves the map before it closes.
    while (!m_chatWindows.isEmpty()) {
        PrivateChatDlg* pWindow = m_chatWindows.first();
        pWindow->IMClose();
        if (!m_chatWindows.isEmpty() && m_chatWindows.first() == pWindow)
            m_chatWindows.erase(m_chatWindows.begin());
    }
}

void MyTreeView::slot_startPrivateChat(const QModelIndex& index)
{
    Q_UNUSED(index);
    Platform()->Log("IMTV::s_startprivatechat;");
    QString sName;
    if (GetSelectedFriendName(sName) && IsReachable(sName))
        OpenPrivateChat(sName, QString(), true);
}

void MyTreeView::keyPressEvent(QKeyEvent* pEvent)
{
    // Return on a row does what a double-click does: a friend's private chat opens; a
    // group opens or closes, as a click does.
    const bool bReturn = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    if (bReturn && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentItem()) {
        if (m_rowGroups.contains(currentItem()))
            slot_clicked(currentIndex());
        else
            slot_startPrivateChat(currentIndex());
        return;
    }
    QTreeWidget::keyPressEvent(pEvent);
}

void MyTreeView::slot_startPrivateChat()
{
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (!sName.isEmpty())
        OpenPrivateChat(sName, QString(), true);
}
