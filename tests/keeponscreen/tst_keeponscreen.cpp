// A window's placing as the desktop's events come in one turn of the event loop.
#include "CFakeWindowManager.h"
#include "CTestEnvironment.h"
#include "KeepOnScreen.h"
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <functional>

namespace {

// The user's own step, taken just before the first call queued to the watched object is
// delivered: both in one turn of the event loop.
class CUserFirst : public QObject {
public:
    explicit CUserFirst(std::function<void()> fnUser) : m_fnUser(std::move(fnUser)) {}
    bool IsDone() const { return !m_fnUser; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::MetaCall && m_fnUser)
            std::exchange(m_fnUser, nullptr)();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void()> m_fnUser;
};

} // namespace

class tst_keeponscreen : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    // The user moves or resizes the window in the turn that ends the wait for its frame,
    // before that end is delivered: it stays where the user put it, as large as he made it.
    void userAndEndOfWaitInOneTurn_data()
    {
        QTest::addColumn<QRect>("put"); // an empty size leaves the size
        QTest::newRow("moved") << QRect(123, 45, 0, 0);
        QTest::newRow("resized") << QRect(0, 0, 345, 234);
    }
    void userAndEndOfWaitInOneTurn()
    {
        QFETCH(QRect, put);
        // No frame ever, and the wait for it ends at the next turn.
        CFakeWindowManager manager(0);
        QWidget window;
        window.resize(300, 200);
        KeepOnScreen(&window);
        window.show();
        const QRect client(put.isEmpty() ? put.topLeft() : window.geometry().topLeft(),
                           put.isEmpty() ? window.size() : put.size());
        QVERIFY(client != window.geometry());
        CUserFirst user([&window, client] { CFakeWindowManager::Drag(&window, client); });
        for (QObject* pChild : window.children())
            pChild->installEventFilter(&user);
        QCoreApplication::processEvents();
        QVERIFY(user.IsDone());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(window.geometry(), client);
    }
};

QTEST_MAIN(tst_keeponscreen)
#include "tst_keeponscreen.moc"
