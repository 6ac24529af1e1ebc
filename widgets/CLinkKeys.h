#pragma once
#include <QObject>

class QLabel;
class QTextEdit;
class QWidget;

// The keys of a read-only text that holds links (a chat view, the news, a room's
// description, a label): Tab and Shift+Tab leave it in one press, as they leave every
// list, however many links it holds; Ctrl+Down and Ctrl+Up select the next and the
// previous link, and Return opens the one selected the way a click opens it, through
// the view's own handler of its links.
class CLinkKeys : public QObject {
    Q_OBJECT
public:
    // Given to the view for as long as it lives.
    static void Give(QTextEdit* pView);
    // A label's links are let to the keys too, so Tab stops at it once.
    static void Give(QLabel* pLabel);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CLinkKeys(QWidget* pView);
    void PassFocusOn(QWidget* pView, QEvent* pEvent);
    // From the selected link, or else from the lines in view: the first link below (or
    // the last above) is selected and scrolled into view. None further: nothing changes.
    void SelectLink(QWidget* pView, bool bNext);
};
