#pragma once
#include "CIMPlayerInfo.h"
#include "IIMNetwork.h"
#include "IPlInstantMessenger.h"
#include "QTreeItems.h"
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <QVector>

class CTrayIcon;
class PrivateChatDlg;
class QAction;
class QActionGroup;
class QMenu;
class QMimeData;
class QTimer;

// The friends tree: groups and friends of the friends window, the messenger
// connection's callback interface and the interface handed to messenger plug-ins.
// The friend list lives on the service: user commands only send requests, and the
// rows change when the connection reports back.
class MyTreeView : public QTreeWidget, public IIMGUI, public IPlInstantMessenger, public IFriendLookup {
    Q_OBJECT
public:
    explicit MyTreeView(QWidget* pParent);
    ~MyTreeView() override;

    void init();

    // IIMGUI: called only from inside IIMNetwork::Poll.
    void NetworkEvent(unsigned int uCode, const char* pPlayer) override;
    void NetworkError(int iCode) override;
    void ReceiveMessage(const char* pSender, const char16_t* pText, CIMPlayerInfo info) override;
    void AddFriend(const char* pPlayer, CIMPlayerInfo info) override;
    void RemoveFriend(const char* pPlayer) override;
    void FriendField(const char* pPlayer, int iField, int iValue) override;

    // IPlInstantMessenger
    void OpenPrivateChat(const char16_t* pName, const char16_t* pText) override;
    void Log(const char* pText) override;

    // Private chats (MyTreeViewChats.cpp): one window per partner name, case-sensitive.
    void OpenPrivateChat(const QString& sName, const QString& sText, bool bActivate);
    void UnregisterChatDlg(PrivateChatDlg* pWindow);
    PrivateChatDlg* GetChatWindow(const QString& sName) const { return m_chatWindows.value(sName); }
    int GetChatWindowCount() const { return int(m_chatWindows.size()); }
    // A picture of the theme (presence, group state, the chat windows' own) as rows, tray,
    // window and chats show it, loaded from its file once for the tree's life.
    QIcon ThemeIcon(const char* pFile);

    // Friend-map queries.
    bool HasFriend(const QString& sName) const;
    bool IsFriend(const QString& sName) const;
    CIMPlayerInfo FindFriend(const QString& sName) const override;
    CIMPlayerInfo GetMyInfo() const;
    bool IsReachable(const QString& sName) const;
    bool IsOnline() const { return m_bOnline; }
    bool GetShowOffline() const { return m_bShowOffline; }
    IIMNetwork* GetNetwork() const { return m_pNetwork; }
    CTrayIcon* GetTrayIcon() const { return m_pTrayIcon; }
    QVector<IIMPlugin*> GetPlugins() const { return m_aPlugins; }
    CIMPlayerInfo GetSelectedFriend() const { return m_selectedFriend; }
    void SetUsername(const QString& sName) { m_sUsername = sName; }
    void SetPassword(const QString& sPassword) { m_sPassword = sPassword; }
    QString GetUsername() const { return m_sUsername; }
    QString GetPassword() const { return m_sPassword; }
    bool IsExiting() const { return m_bExiting; }
    void SetExiting() { m_bExiting = true; }
    QMenu* GetStatusMenu() const { return m_pStatusMenu; }
    QMenu* GetTrayMenu() const { return m_pTrayMenu; }

    // Game-time presence: Do Not Disturb while a launched game runs.
    void EnterGameStatus();
    void RestoreStatus();

    void ShowFriendToolTip(const QString& sName, const QPoint& globalPos);

    // Rows and groups (MyTreeViewRows.cpp).
    void addGroup(const QString& sGroup);
    void addFriend(const QString& sName, const QString& sGroup);
    void deleteFriend(QTreeWidgetItem* pRow);
    void deleteGroup(QTreeWidgetItem* pRow);
    void setStatus(const QString& sName);
    void SetShowOffline(bool bShow);
    void DeleteItem(QTreeWidgetItem* pRow);
    void UpdateGroupIcon(QTreeWidgetItem* pRow);
    bool GetSelectedFriendName(QString& sName) const;
    // The group whose row the last context menu was opened for, while that row is there.
    bool GetMenuGroupName(QString& sName) const;
    QTreeWidgetItem* GetGroupRow(const QString& sGroup) const { return m_groupRows.value(sGroup); }
    QTreeWidgetItem* GetFriendRow(const QString& sName) const { return m_friendRows.value(sName); }
    QStringList GetGroupNames() const { return m_aGroupNames; }
    QString GetFriendGroup(const QString& sName) const { return m_friendGroup.value(sName); }
    int GetDeleteQueueSize() const { return int(m_deleteQueue.size()); }

    // Menus (MyTreeViewMenus.cpp).
    void CreateActions();
    void InitSysTray();
    // The context menu and the friend menu, built but not run (contextMenuEvent and
    // ShowFriendMenu run them); the caller owns the menu.
    QMenu* BuildContextMenu(const QPoint& pos);
    QMenu* BuildFriendMenu(const CIMPlayerInfo& info, QWidget* pParent);
    void ShowFriendMenu(const CIMPlayerInfo& info, QWidget* pParent);

    // Drag and drop (MyTreeViewDrag.cpp): the two payloads, checked on reading.
    static QByteArray MoveFriendPayload(const QString& sName, const QString& sGroup);
    static QByteArray AddFriendPayload(const QString& sName);
    static bool ReadMoveFriend(const QByteArray& aBytes, QString& sName, QString& sGroup);
    static bool ReadAddFriend(const QByteArray& aBytes, QString& sName);
    QString TargetGroup(const QPoint& pos) const;
    // Whether a friend dragged from pSource may be filed under the group at pos.
    bool AcceptsMove(const QMimeData* pData, const QPoint& pos, const QObject* pSource) const;

public slots:
    void slot_exit();
    void slot_exitall();
    void slot_moveFriend();
    void slot_expandAll();
    void slot_collapseAll();
    void slot_expandGroup();
    void slot_renameGroup();
    void slot_newGroup();
    void slot_addNewFriend();
    void slot_addNewFriendToSelectedGroup();
    void slot_showOfflineUsers();
    void slot_AlwaysOnTop();
    void slot_Settings();
    void slot_LogOff();
    void slot_Launcher();
    void slot_clicked(const QModelIndex& index);
    void slot_Status(QAction* pAction);
    void slot_startPrivateChat(const QModelIndex& index);
    void slot_startPrivateChat();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void Timer();
    // Friend and group operations (MyTreeViewSlots.cpp) and macros (MyTreeViewDrag.cpp).
    void slot_deleteGroup();
    void slot_joinFriendLobby();
    void slot_joinFriendGame();
    void slot_deleteSelectedFriend();
    void slot_Invite(QAction* pAction);
    void slot_Profile();
    void slot_addFriend();
    void slot_Macro(QAction* pAction);

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override; // MyTreeViewChats.cpp
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    struct SQueuedRow {
        qint64 iTime;
        QTreeWidgetItem* pRow;
    };

    void MarkInLobbies(const QString& sName, bool bFriend);
    void ShowBox(const QString& sText);
    void ReFile(const QString& sName, const QString& sGroup);
    void CloseChatWindows();

    int m_iTick = 0;
    bool m_bExiting = false;
    QMenu* m_pTrayMenu = nullptr;
    QMenu* m_pStatusMenu = nullptr;
    QTimer* m_pTimer = nullptr;

    // Groups and friends, always found by name.
    QStringList m_aGroupNames;
    QStringList m_aFriendNames;
    QMap<QString, QString> m_friendGroup;
    QMap<QString, QTreeWidgetItem*> m_groupRows;
    QHash<QTreeWidgetItem*, QString> m_rowGroups;
    QMap<QString, QTreeWidgetItem*> m_friendRows;
    QHash<QTreeWidgetItem*, QString> m_rowFriends;
    QHash<QString, QIcon> m_themeIcons;

    QVector<SQueuedRow> m_deleteQueue;
    bool m_bOnline = false;
    bool m_bErrorShown = false;
    CIMPlayerInfo m_selectedFriend{};
    // The row the last context menu was opened for: its group entries act on that row, not
    // on the current one, which the focus coming back as the menu closes may move. Invalid
    // once the row has gone.
    QPersistentModelIndex m_menuRow;
    IIMNetwork* m_pNetwork = nullptr;
    QMap<QString, CIMPlayerInfo> m_records;
    CTrayIcon* m_pTrayIcon = nullptr;
    bool m_bShowOffline = true;
    QVector<IIMPlugin*> m_aPlugins;
    // The friend menu's macro entries and their files below the macro folder.
    QMap<QAction*, QString> m_macros;
    // The friend under the last left press and where it was: what a drag carries.
    QString m_sPressedFriend;
    QPoint m_pressedAt;
    // Not owned: each window deletes itself when it closes and leaves the map then.
    QMap<QString, PrivateChatDlg*> m_chatWindows;
    // The window opened last, beside which the next one goes.
    QPointer<PrivateChatDlg> m_pLastChat;

    QAction* m_pActAddNewFriend = nullptr;
    QAction* m_pActAddToGroup = nullptr;
    QAction* m_pActDeleteGroup = nullptr;
    QAction* m_pActRenameGroup = nullptr;
    QAction* m_pActNewGroup = nullptr;
    QAction* m_pActSendMessage = nullptr;
    QAction* m_pActMoveFriend = nullptr;
    QAction* m_pActDeleteFriend = nullptr;
    QAction* m_pActAddFriend = nullptr;
    QAction* m_pActShowOffline = nullptr;
    QAction* m_pActAlwaysOnTop = nullptr;
    QAction* m_pActExpandAll = nullptr;
    QAction* m_pActCollapseAll = nullptr;
    QAction* m_pActExpandGroup = nullptr;
    QAction* m_pActProfile = nullptr;
    QAction* m_pActSettings = nullptr;
    QAction* m_pActLauncher = nullptr;
    QAction* m_pActLogOff = nullptr;
    QAction* m_pActExit = nullptr;
    QAction* m_pActExitAll = nullptr;
    QAction* m_pActOnline = nullptr;
    QAction* m_pActAway = nullptr;
    QAction* m_pActDoNotDisturb = nullptr;
    QActionGroup* m_pStatusGroup = nullptr;

    QString m_sUsername;
    QString m_sPassword;
    bool m_bStatusSaved = false;
    bool m_bAlwaysOnTop = false;
    int m_iSavedPresence = 0;
};
