#pragma once
#include <QSplitter>

// The splitter between a window's main area and its player list: the list starts at
// its preferred width and keeps the width the user gives it; the main area takes
// every change of the window's size.
class CSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit CSplitter(QWidget* pParent = nullptr);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    bool m_bFirstResize = true;
};
