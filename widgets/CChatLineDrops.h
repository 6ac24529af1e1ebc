#pragma once
#include <QObject>

class QLineEdit;
class QMimeData;

// The line where the user types a chat line takes dropped text, never a file: dropped
// there, a file put its local path in the line ("file:///home/..."), ready to be sent
// to strangers. As on the chat view, a drop that carries anything but web addresses is
// refused whole; text, and a web address dragged from a browser, still land.
class CChatLineDrops : public QObject {
    Q_OBJECT
public:
    // Given to the line for as long as it lives.
    static void Give(QLineEdit* pLine);
    static bool Refuses(const QMimeData* pData);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CChatLineDrops(QLineEdit* pLine);
};
