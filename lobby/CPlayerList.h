#pragma once
#include "CPlayerRowLook.h"
#include <QMap>
#include <QTreeWidget>
#include <memory>
#include <vector>

class CGameRoom;
class CLobby;
class CPlayerInfo;
class QAction;
class QMenu;
class QTreeWidgetItem;

// The player list of the lobby window, the game room and the game-information popup:
// players under fixed group rows, with their tool tip, context menu and the add-friend
// drag. The lobby's list collects its updates and redraws at most once per interval.
class CPlayerList : public QTreeWidget {
    Q_OBJECT
public:
    explicit CPlayerList(QWidget* pParent = nullptr);
    ~CPlayerList() override;

    // The form sets the number of columns; the owners then set the list up once.
    using QTreeWidget::setColumnCount;
    void setColumnCount(bool bShowCounts, bool bHideEmptyGroups, bool bBuffered);

    void AddGroup(const QString& sName);
    void UpdatePlayer(int iPlayerId, const QString& sGroup);
    void RemovePlayer(int iPlayerId);
    // The lobby hands over a departed player's record: a row that still shows it until
    // the next flush keeps it readable; it is freed then (at once in an unbuffered list).
    void ReleaseRecord(CPlayerInfo* pRecord);
    void FlushUpdateBuffer();
    void UpdateTotals();

    int PlayerIdOfItem(QTreeWidgetItem* pRow) const;
    int CurrentPlayerId() const;
    // The player's menu at the mouse pointer, or at the given place.
    void ContextMenu(int iPlayerId);
    void ContextMenu(int iPlayerId, const QPoint& globalPos);
    void ShowToolTip(int iPlayerId, const QPoint& globalPos);

    int GetMenuPlayer() const { return m_iMenuPlayer; }
    void SetHeightHint(int iHeight);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void LockSize();
    void UnLockSize();

    CLobby* GetLobby() const;
    bool HasRow(int iPlayerId) const { return m_rows.contains(iPlayerId); }
    QTreeWidgetItem* GetRow(int iPlayerId) const { return m_rows.value(iPlayerId); }
    QTreeWidgetItem* GetGroup(const QString& sName) const { return m_groups.value(sName); }
    unsigned int GetRedrawInterval() const { return m_uRedrawInterval; }
    int GetBufferSize() const { return int(m_updateBuffer.size()); }
    // The rows stand in ping order: a changed ping must move its row, whatever its icon.
    bool OrdersByPing() const;
    // The player's context menu, built but not run (ContextMenu runs it); null for a player gone.
    QMenu* BuildContextMenu(int iPlayerId);

public slots:
    void UserMenuLeft(const QModelIndex& index);
    // The menu of the player under the pointer (pos in the viewport); none off a player.
    void UserMenuRight(const QPoint& pos);
    void ulKick();
    void ulBan();
    void ulMute();
    void ulProfile();
    void ulIgnore();
    void SendPM();
    void SendInvite();
    void AddFriend();
    void JoinPlayerGame();
    void slot_Macro(QAction* pAction);

protected:
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    CPlayerInfo* MenuPlayer() const;
    bool IsFlat() const;
    QTreeWidgetItem* MakeRow(int iPlayerId, const QString& sSuffix);
    void TakeRows(QTreeWidgetItem* pParent, const QList<QTreeWidgetItem*>& aRows);
    void PlaceRows(QTreeWidgetItem* pParent, QList<QTreeWidgetItem*> aRows);
    // What a player's row that goes to be made anew keeps: current and selected, and the
    // place the view was scrolled to.
    struct SMarks {
        explicit SMarks(int iScrolledTo) : iScrolled(iScrolledTo) {}
        int iScrolled;
        int iCurrent = -1;
        QList<int> aSelected;
    };
    void LetGo(int iPlayerId, QTreeWidgetItem* pRow, SMarks& marks);
    void Restore(const SMarks& marks);

    bool m_bHeightHintSet = false;
    int m_iHeightHint = 0;
    CLobby* m_pLobby = nullptr;
    CGameRoom* m_pRoom = nullptr;
    bool m_bHideEmptyGroups = false;
    bool m_bShowCounts = false;
    QTreeWidgetItem* m_pLastGroup = nullptr;
    QMap<QString, QTreeWidgetItem*> m_groups;
    QMap<int, QTreeWidgetItem*> m_rows;
    QMap<QAction*, QString> m_macros;
    int m_iMenuPlayer = -1;
    bool m_bBuffered = false;
    QMap<int, QString> m_updateBuffer;
    qint64 m_iLastFlush = 0;
    unsigned int m_uRedrawInterval = 1200;
    std::vector<std::unique_ptr<CPlayerInfo>> m_aDepartedRecords;
    CPlayerRowLook m_rowLook;
};
