#include "PrivateChatDlg.h"
#include "ChatTextColor.h"
#include "ApplySkinLabelColors.h"
#include "CChatWindow.h"
#include "CClock.h"
#include "CChatLineDrops.h"
#include "CFieldValidator.h"
#include "CGUI.h"
#include "CNetText.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "KeepOnScreen.h"
#include "MyTreeView.h"
#include "PickSmiley.h"
#include "Platform.h"
#include "ServiceCodes.h"
#include "Settings.h"
#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <cstring>

namespace {

// How long after a message's window shows the window manager may still be mapping it.
constexpr int REFUSE_FOCUS_MS = 1000;

QString ChatColor(const char* pKey)
{
    return ChatTextColor(QLatin1String(pKey));
}

const char16_t* Utf16(const QString& sText)
{
    return reinterpret_cast<const char16_t*>(sText.utf16());
}

} // namespace

PrivateChatDlg::PrivateChatDlg(const QString& sPartner, MyTreeView* pTree)
    : QDialog(nullptr, Qt::WindowFlags()), m_pTree(pTree)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    send_pushButton->setEnabled(false);
    m_sPartner = sPartner;
    setAttribute(Qt::WA_DeleteOnClose);
    m_bClosing = false;
    setWindowTitle(CNetText(GetDisplayName(m_sPartner)).Title() + QStringLiteral(" - ") + tr("Conversation"));
    // Made without a friends tree, the window reads its pictures from their files.
    const auto themeIcon = [pTree](const char* pFile) {
        return pTree ? pTree->ThemeIcon(pFile) : QIcon(CGUI::Instance()->GetThemeFolder() + QLatin1String(pFile));
    };
    setWindowIcon(themeIcon("Icons/online.png"));
    pushButton->setIcon(themeIcon("Icons/SmileyTest.png"));
    connect(pushButton, &QPushButton::clicked, this, &PrivateChatDlg::SmileyPopup);
    SetupChatView(conversation_textBrowser, nullptr, this);
    connect(conversation_textBrowser, &CChatWindow::privateNameClicked, this, &PrivateChatDlg::NameLinkClicked);
    message_lineEdit->setFocus(Qt::OtherFocusReason);
    CFieldValidator::Limit(message_lineEdit, CFieldValidator::Utf16, IM_MessageUnits);
    CChatLineDrops::Give(message_lineEdit);
    // The line left unsent when the partner's last window closed.
    message_lineEdit->setText(CGUI::Instance()->ChatDraft(m_sPartner));
    RestoreGeometry(this, Platform(), "PVTDLG", size(), false);
    ApplySkinLabelColors(this);
}

void PrivateChatDlg::ShowWithoutFocus()
{
    // A window manager that focuses every new window asks the window first; giving the
    // keyboard back after it took it would raise the user's window over this one.
    m_pKeepActive = QApplication::activeWindow();
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PrivateChatDlg::slot_focusWindowChanged,
            Qt::UniqueConnection);
    show();
    raise();
    QTimer::singleShot(REFUSE_FOCUS_MS, this, [this] {
        AcceptFocus();
        // Marked once the window manager has taken the window in; gone as it is activated.
        if (!isActiveWindow())
            QApplication::alert(this, 0);
    });
}

void PrivateChatDlg::setVisible(bool bVisible)
{
    QDialog::setVisible(bVisible);
    // A dialog that shows hands its line the focus as Tab would, which marks the whole
    // line: the user's next key would replace the line he left, not go on with it.
    if (bVisible) {
        message_lineEdit->deselect();
        message_lineEdit->end(false);
    }
}

bool PrivateChatDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonPress && pWatched->isWidgetType()
        && static_cast<QWidget*>(pWatched)->window() == this) {
        // The user's click takes the window at once.
        AcceptFocus();
        activateWindow();
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void PrivateChatDlg::slot_focusWindowChanged(QWindow* pWindow)
{
    // Only a platform that hands the keyboard even to a window that refuses it gets here.
    if (pWindow && pWindow == windowHandle() && windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) && m_pKeepActive
        && m_pKeepActive->isVisible() && !m_pKeepActive->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        m_pKeepActive->activateWindow();
        raise();
    }
}

void PrivateChatDlg::AcceptFocus()
{
    if (!windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    qApp->removeEventFilter(this);
    disconnect(qApp, &QGuiApplication::focusWindowChanged, this, &PrivateChatDlg::slot_focusWindowChanged);
    // Told to the window system alone: a widget's new flags would hide the window.
    overrideWindowFlags(windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    if (QWindow* pHandle = windowHandle())
        pHandle->setFlags(pHandle->flags() & ~Qt::WindowDoesNotAcceptFocus);
}

PrivateChatDlg::~PrivateChatDlg()
{
    IPlatform* pPlatform = Platform();
    pPlatform->Log("~PrivateChatDlg");
    StoreGeometry(this, Platform(), "PVTDLG", false);
    // Whichever way the window goes, what was typed and not sent waits for the next one.
    CGUI::Instance()->KeepChatDraft(m_sPartner, message_lineEdit->text());
    // A tree that is gone has no map to leave.
    if (!m_bClosing && m_pTree)
        m_pTree->UnregisterChatDlg(this);
}

QString PrivateChatDlg::GetDisplayName(const QString& sName) const
{
    if (m_pTree && m_pTree->HasFriend(sName))
        return m_pTree->FindFriend(sName).GetDisplayName();
    return sName;
}

bool PrivateChatDlg::SendText(const QString& sText)
{
    QString sMessage = sText;
    if (sMessage.startsWith(QLatin1Char('*')))
        sMessage.remove(0, 1);
    if (sMessage.startsWith(QLatin1Char('!')))
        sMessage.remove(0, 1);
    // What goes out is what the echo shows: bounded, whole characters, terminated.
    char16_t aBuffer[IM_MessageUnits];
    FieldText::Write(aBuffer, sMessage);
    IIMNetwork* pNetwork = m_pTree ? m_pTree->GetNetwork() : nullptr;
    if (!pNetwork) {
        Platform()->Log("PrivateChatDlg: no messenger connection, nothing sent");
        AppendChat(conversation_textBrowser,
                   QStringLiteral("<span style=\"color: %1;\">&lt;%2&gt;</span>")
                       .arg(ChatColor("sys-text-color"),
                            tr("Not connected to Kavo Friends: your message was not sent").toHtmlEscaped()));
        return false;
    }
    pNetwork->SendMessage(m_sPartner.toLocal8Bit().constData(), aBuffer);
    // The tree may have gone inside the call (a log-off from a nested loop): m_pTree says.
    QScrollBar* pBar = conversation_textBrowser->verticalScrollBar();
    pBar->setValue(pBar->maximum());
    const QString sUser = m_pTree ? m_pTree->GetUsername() : CGUI::Instance()->GetUsername();
    // Until the user's own record has arrived the echo shows the bare name.
    const bool bMyInfo = m_pTree && m_pTree->HasFriend(sUser);
    const CIMPlayerInfo myInfo = bMyInfo ? m_pTree->GetMyInfo() : CIMPlayerInfo{};
    AppendMessage(sUser.toLocal8Bit().constData(), aBuffer, bMyInfo ? &myInfo : nullptr);
    if (m_pTree && m_pTree->HasFriend(sUser) && m_pTree->GetMyInfo().presence == IMP_DoNotDisturb)
        AppendChat(conversation_textBrowser,
                   QStringLiteral("<span style=\"color: %1;\">&lt;The recipient will be unable to respond while your "
                                  "status is set to do-not-disturb&gt;</span>")
                       .arg(ChatColor("sys-text-color")));
    return true;
}

void PrivateChatDlg::AppendMessage(const char* pSender, const char16_t* pText, const CIMPlayerInfo* pRecord,
                                   bool bRoomLinks)
{
    const QString sSender = pSender ? FieldText::Read(pSender, sizeof(CIMPlayerInfo::name)) : QString();
    QString sText = pText ? FieldText::Read(pText, IM_MessageUnits) : QString();
    // A text cut at the bound ends on whole characters.
    if (!sText.isEmpty() && sText.back().isHighSurrogate())
        sText.chop(1);
    const QString sUser = m_pTree ? m_pTree->GetUsername() : CGUI::Instance()->GetUsername();
    if (pRecord && sSender != sUser) {
        m_partnerInfo = *pRecord;
        m_bPartnerInfo = true;
    }
    AppendChat(conversation_textBrowser, FormatLine(sSender, sText, pRecord, bRoomLinks));
    if (!m_pTree)
        return;
    // A copy: a plug-in's call back into the messenger must not move the list under us.
    const QVector<IIMPlugin*> aPlugins = m_pTree->GetPlugins();
    for (IIMPlugin* pPlugin : aPlugins)
        pPlugin->ChatMessage(Utf16(sSender), Utf16(sText));
}

QString PrivateChatDlg::FormatLine(const QString& sSender, const QString& sText, const CIMPlayerInfo* pRecord,
                                   bool bRoomLinks)
{
    // One line, as every chat line: a line break it carries is a blank.
    QString sBody = CNetText(sText).ChatHtml(
        [bRoomLinks](const QString& sCame) { return CGUI::Instance()->FormatMessage(sCame, bRoomLinks); });
    if (pRecord && pRecord->IsAdmin())
        sBody = QStringLiteral("<span style=\"color: %2;\">%1</span>").arg(sBody, ChatColor("admin-text-color"));
    else if (pRecord && pRecord->IsModerator())
        sBody = QStringLiteral("<span style=\"color: %2;\">%1</span>").arg(sBody, ChatColor("mod-text-color"));
    QString sStamp;
    if (Settings::TimeStampsIM.Bool(Platform()))
        sStamp = QStringLiteral("[%1]").arg(
            QDateTime::fromMSecsSinceEpoch(CClock::TickMs()).toLocalTime().toString(QStringLiteral("hh:mm")));
    const QString sShown = pRecord ? pRecord->GetShownNameHtml() : CNetText(sSender).LineHtml();
    // Names are network text: escaped for the line, percent-encoded for the link. One
    // pass of arg(), so a percent sign in a value is never taken for a placeholder.
    return QStringLiteral("<a href=\"%5\"><span style=\"color: %4;text-decoration: none\"><b>%2&lt;%1&gt;</b></span></a> "
                          "<span style=\"color: %4;\">%3</span>")
        .arg(sShown, sStamp, sBody, ChatColor("normal-text-color"),
             PlayerLinkTarget(sSender).toHtmlEscaped());
}

void PrivateChatDlg::IMClose()
{
    Platform()->Log("IMClose");
    m_bClosing = true;
    if (m_pTree)
        m_pTree->UnregisterChatDlg(this);
    close();
}

void PrivateChatDlg::NameLinkClicked(const QString& sName)
{
    if (!m_pTree)
        return;
    const QString sUser = m_pTree->GetUsername();
    CIMPlayerInfo info{};
    if (sName != sUser && m_bPartnerInfo) {
        info = m_partnerInfo;
    } else if (m_pTree->HasFriend(sName == sUser ? sUser : m_sPartner)) {
        // No message from the partner yet, or the user's own record.
        info = m_pTree->FindFriend(sName == sUser ? sUser : m_sPartner);
    } else {
        FieldText::Write(info.name, sName == sUser ? sUser : m_sPartner);
        info.presence = IMP_Online;
    }
    m_pTree->ShowFriendMenu(info, this);
}

void PrivateChatDlg::Flash()
{
    ++m_iFlashCount;
    // Until the window comes to the front.
    QApplication::alert(this, 0);
}

void PrivateChatDlg::SmileyPopup()
{
    PickSmiley(message_lineEdit, pushButton);
}

void PrivateChatDlg::on_message_lineEdit_textChanged(const QString& sText)
{
    send_pushButton->setEnabled(!sText.isEmpty());
}

void PrivateChatDlg::on_send_pushButton_clicked()
{
    if (message_lineEdit->text().isEmpty())
        return;
    // A line that could not go out stays for another try.
    if (SendText(message_lineEdit->text()))
        message_lineEdit->clear();
}
