#pragma once
#include <QSplitter>

// The splitter between a window's main area and its player list: the list starts at
// its preferred width and keeps the width the user gives it; the main area takes
// every change of the window's size. A window too narrow for both takes from the list
// down to its minimum, and gives it back as it grows; no pane collapses to nothing.
class CSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CSplitter(QWidget* pParent = nullptr);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    bool m_bFirstResize = true;
    // The list's width as given: its preferred one, then the user's.
    int m_iListWidth = 0;
    // The width the last resize gave it, which a narrow window may have cut.
    int m_iListSet = 0;
};
