#pragma once
#include <QSize>
#include <QObject>
#include <QString>

class CListTitleItem;
class CLobby;
class QButtonGroup;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// One room's row of the list view. The table owns the items and buttons; the row
// keeps pointers to them, so it finds them wherever sorting has moved the row.
class CListViewItem : public QObject {
    Q_OBJECT
public:
    CListViewItem(int iGame, CLobby* pLobby, QTableWidget* pTable, QButtonGroup* pHostGroup,
                  QButtonGroup* pInfoGroup);

    // Brings the row up to date with the lobby's game (or shows the room free).
    void Update();

    // The room a row's host button, and its info button, takes to show any of its texts
    // whole in the table's skin and font.
    static QSize HostButtonRoom(QTableWidget* pTable);
    static QSize InfoButtonRoom(QTableWidget* pTable);

    int GetGame() const { return m_iGame; }
    QPushButton* GetHostButton() const { return m_pHostButton; }
    QPushButton* GetInfoButton() const { return m_pInfoButton; }
    QString GetSortKey() const;
    int GetRow() const;

private:
    enum { ICON_LOCK, ICON_RATED, ICON_CLAN_ONLY, ICON_ANTI_CHEAT, ICON_COUNT };
    void SetIcons(const bool (&abShown)[ICON_COUNT]);

    int m_iGame;
    CLobby* m_pLobby;
    QString m_sNumber;
    QTableWidgetItem* m_pNumberItem;
    CListTitleItem* m_pTitleItem;
    QTableWidgetItem* m_pPlayersItem;
    QTableWidgetItem* m_pSortItem;
    QPushButton* m_pHostButton;
    QPushButton* m_pInfoButton;
    QTableWidgetItem* m_apIconItems[ICON_COUNT];
    // An icon is set only when it comes or goes: every set repaints and re-sorts.
    bool m_abIconShown[ICON_COUNT] = {};
};
