#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the keys with one window while another opens beside it: a window manager gives
// a newly shown window the focus, whatever the program asked for, some time after the
// show. Taken by the newcomer in its first moments, and not by a click, the keys go back
// to the keeper; afterwards the newcomer takes them as any window does.
class CKeysStay : public QObject {
    Q_OBJECT
public:
    // Shows pNewcomer; owned by it.
    static void ShowBeside(QWidget* pNewcomer, QWidget* pKeeper);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CKeysStay(QWidget* pNewcomer, QWidget* pKeeper);
    void GiveBack();

    QPointer<QWidget> m_pKeeper;
    QElapsedTimer m_shown;
};
