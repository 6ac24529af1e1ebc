#pragma once
#include <QTextBrowser>

class CLobby;
class CPlayerList;
class PrivateChatDlg;
class QTextEdit;

// The read-only chat view of every chat pane: a bounded history of formatted lines
// and the routing of clicked links. Forms create it as a promoted QTextBrowser.
class CChatWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit CChatWindow(QWidget* pParent = nullptr);

    // From now on both size hints report this height (the game room asks for 60).
    void SetHeightHint(int iHeight);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    CLobby* GetOwnerLobby() const { return m_pOwnerLobby; }
    void SetOwnerLobby(CLobby* pLobby) { m_pOwnerLobby = pLobby; }
    CPlayerList* GetPlayerList() const { return m_pPlayerList; }
    PrivateChatDlg* GetPrivateChat() const { return m_pPrivateChat; }

signals:
    // A player link clicked in a private chat window's view; the window shows its
    // menu for that person (PrivateChatDlg::NameClicked).
    void privateNameClicked(const QString& sName);
    // A player link clicked in a view that has a player list, with the Control and
    // Shift keys as they were held at the click. The owner finds the player and opens
    // the player menu (no Control), a private chat (Control) or the player's game
    // (Control and Shift).
    void playerNameClicked(const QString& sName, bool bControl, bool bShift);

public slots:
    // A click on a link of the view; the link's own text is routed (RouteLink).
    void anchorClicked(const QUrl& url);

public:
    // Program links go to the GUI manager, player links (see PlayerLinkTarget) to the
    // owners, web pages to the browser; anything else is only logged.
    void RouteLink(const QString& sLink);

    // AppendChat's hooks: before a line goes in, and the characters it brought.
    // Lines that nobody can see yet are not laid out one by one: in a hidden view,
    // and once one pass of the event loop has brought more than a history's worth
    // (each line would be laid out, soon to be trimmed away unseen), the document
    // keeps no layout; it is laid out once when the view shows or the pass ends,
    // before anything is painted.
    void BeforeAppend();
    void AfterAppend(int iChars);
    bool IsLayoutSuspended() const;
    // The reader is at the bottom, where the lines go on showing; only his own
    // scrolling takes the view away from it or back.
    bool IsFollowing() const { return m_bFollowing; }

protected:
    bool event(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    // Return opens the link the keys selected (CLinkKeys walks them).
    void keyPressEvent(QKeyEvent* pEvent) override;
    // Every copy (keys, menu, drag, the selection) holds the lines as they came: the
    // marks the view added for showing stay in it (CopiedAsItCame).
    QMimeData* createMimeDataFromSelection() const override;

private:
    friend void SetupChatView(CChatWindow* pView, CPlayerList* pList, PrivateChatDlg* pDialog);

    bool m_bHintOverride = false;
    int m_iHintHeight = 0;
    CLobby* m_pOwnerLobby = nullptr;
    CPlayerList* m_pPlayerList = nullptr;
    PrivateChatDlg* m_pPrivateChat = nullptr;
    void NoteScroll(int iValue);
    void FollowRange(int iMinimum, int iMaximum);
    bool m_bFollowing = true;
    // The target text of the anchor under the last press, and of the one being
    // activated: the URL the view hands on has lost what QUrl normalises (a host's
    // capitals, a player name's percent signs).
    QString m_sPressedAnchor;
    QString m_sActivatedAnchor;

    void SuspendLayout();
    void ResumeLayout();
    bool m_bLayoutSuspended = false;
    QSizeF m_suspendedPageSize;
    // Where the reader was when the layout was suspended: following the newest line,
    // or at this scroll value.
    bool m_bFollowAtResume = true;
    int m_iValueAtResume = 0;
    // Characters appended in this pass of the event loop; the pass ends with an event
    // posted at its first line.
    int m_iPassChars = 0;
    bool m_bPassEndPosted = false;
};

// The target of a link to a player: "?" and the name's UTF-8 percent-encoded, so any
// name reaches the click whole (and the target is plain ASCII inside the markup).
QString PlayerLinkTarget(const QString& sName);
// The player name of such a target, every percent escape decoded once; a percent sign
// that starts no escape stays as it is.
QString PlayerNameOf(const QString& sTarget);

// Common set-up of a chat view once its form is built: no horizontal scrolling, no
// link following of its own, no rich-text input; the player list and the private
// chat window it belongs to, either may be none.
void SetupChatView(CChatWindow* pView, CPlayerList* pList, PrivateChatDlg* pDialog);

// Appends one formatted line. Before it, whole chat lines are dropped from the top
// until the view holds at most the history bound (CGUI::GetChatHistory). A reader who
// scrolled up keeps the place; one at the bottom follows the new line.
void AppendChat(QTextEdit* pView, QString sHtml);

// Drops whole lines from the top of a view that holds more than the history bound.
void TrimChat(QTextEdit* pView);

// The history bound of a chat view, in characters, when the settings give none.
constexpr int CHAT_HISTORY_CHARS = 3000;
// The highest bound the settings dialog takes.
constexpr int CHAT_HISTORY_MAX_CHARS = 10000;
