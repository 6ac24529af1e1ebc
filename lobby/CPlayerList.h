#pragma once
#include <QMap>
#include <QTreeWidget>

class CLobby;
class QTreeWidgetItem;

// The player list of the lobby window, the game room and the game-information popup:
// players under fixed group rows. The least that the lobby window needs to open and
// close; the buffered redraw, counts, tool tips, menus and drags come with the list's
// own work.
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
    void FlushUpdateBuffer();

    int GetMenuPlayer() const { return m_iMenuPlayer; }
    void SetHeightHint(int iHeight);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    CLobby* GetLobby() const;
    bool HasRow(int iPlayerId) const { return m_rows.contains(iPlayerId); }
    QTreeWidgetItem* GetGroup(const QString& sName) const { return m_groups.value(sName); }

private:
    bool m_bHeightHintSet = false;
    int m_iHeightHint = 0;
    CLobby* m_pLobby = nullptr;
    QTreeWidgetItem* m_pLastGroup = nullptr;
    QMap<QString, QTreeWidgetItem*> m_groups;
    QMap<int, QTreeWidgetItem*> m_rows;
    int m_iMenuPlayer = -1;
};
