#pragma once
#include "CIMPlayerInfo.h"
#include "ui_PrivateChatDlg.h"
#include <QDialog>
#include <QPointer>

class MyTreeView;
class QWindow;

// The window of one private conversation. The friends tree makes it, keeps it under
// the partner's name and feeds it the partner's messages; the window deletes itself
// when it closes and leaves the tree's map exactly once, whichever way it closes.
class PrivateChatDlg : public QDialog, private Ui_PrivateChatDlg {
    Q_OBJECT
public:
    // The window belongs to the tree that makes it, whether or not the friends window
    // holding that tree is finished yet.
    PrivateChatDlg(const QString& sPartner, MyTreeView* pTree);
    ~PrivateChatDlg() override;

    // Sends one message to the partner and echoes it: the road of typed lines, of texts
    // handed over with an opened window and of macros. A leading "*" and then a leading
    // "!" are dropped, and at most 799 units go out, never half a character. False when
    // nothing could go out (no connection yet); the window then says so.
    bool SendText(const QString& sText);
    // One line of the conversation, own or partner's. The text is read up to the
    // message bound whether or not it ends within it. Without bRoomLinks the addresses
    // of rooms in it show as text.
    void AppendMessage(const char* pSender, const char16_t* pText, const CIMPlayerInfo* pRecord,
                       bool bRoomLinks = true);
    // The HTML of one line: the stamp and name in bold as a link to the sender, then the
    // text through the chat text road, coloured by the sender's access level.
    static QString FormatLine(const QString& sSender, const QString& sText, const CIMPlayerInfo* pRecord,
                              bool bRoomLinks = true);
    // Closes the window on behalf of the friends tree.
    void IMClose();
    // A name link of the conversation: the friend menu for that person.
    void NameLinkClicked(const QString& sName);
    void Flash();
    // Shows the window for a message that came in, above the program's other windows: the
    // window the user is typing in keeps the keyboard, also where the window manager hands
    // it to every new window, and the task bar marks this one until it is activated. The
    // user's click into it takes it at once.
    void ShowWithoutFocus();
    // The window takes the keyboard again when activated (as the user or a plug-in opens it).
    void AcceptFocus();
    QString GetDisplayName(const QString& sName) const;

    QString GetPartner() const { return m_sPartner; }
    int GetFlashCount() const { return m_iFlashCount; }

    void setVisible(bool bVisible) override;

public slots:
    void SmileyPopup();
    void on_message_lineEdit_textChanged(const QString& sText);
    void on_send_pushButton_clicked();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private slots:
    void slot_focusWindowChanged(QWindow* pWindow);

private:
    QPointer<QWidget> m_pKeepActive;
    QString m_sPartner;
    bool m_bClosing = false;
    QPointer<MyTreeView> m_pTree;
    CIMPlayerInfo m_partnerInfo{};
    bool m_bPartnerInfo = false;
    int m_iFlashCount = 0;
};
