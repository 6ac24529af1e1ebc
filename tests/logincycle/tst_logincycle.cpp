// Log-out and log-in, over and over, inside one run of the GUI manager's main loop
// against the embedded service: once the first passes have filled Qt's own caches,
// a further cycle leaves no memory behind. The run ends as a session would end it, and
// a run asked to end while it starts up does not wait at its log-in dialog.
#include "CGUI.h"
#include "CLobbyLauncher.h"
#include "CLogin.h"
#include "CTestEnvironment.h"
#include "NaviroControl.h"
#include <QApplication>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own books: mallinfo2() does not see them.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Passes that may still fill caches (fonts, pixmaps, style sheets) before the figures count.
const int WARM_UP_CYCLES = 4;
const int MEASURED_CYCLES = 12;
// Far above what a cycle adds to Qt's own bounded caches (glyphs), far below a window left behind.
const qint64 GROWTH_LIMIT_PER_CYCLE = 8 * 1024;

qint64 HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

QList<qint64> g_aHeap;           // heap in use as each log-in came up
int g_iCycles = 0;               // passes that reached the launcher with the service's list
QPointer<CLogin> g_pAnswered;    // the log-in dialog the driver already filled in
bool g_bTimedOut = false;
bool g_bEndAtStart = false;      // the session asks the program to end before its log-in is up
bool g_bLoginShown = false;      // ... and a log-in dialog came up all the same

template <class T> T* Visible()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (T* p = qobject_cast<T*>(pWidget); p && p->isVisible())
            return p;
    return nullptr;
}

// One step of the user; the service's clock moves with the steps.
void Step(int iTick)
{
    NaviroControl::Advance(100);
    if (iTick > 3000) {
        g_bTimedOut = true;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (QDialog* pDialog = qobject_cast<QDialog*>(pWidget))
                pDialog->reject();
        CGUI::Instance()->Exit();
        return;
    }
    if (g_bEndAtStart) {
        if (CLogin* pLogin = Visible<CLogin>()) {
            g_bLoginShown = true;
            pLogin->reject();
        }
        return;
    }
    if (CLogin* pLogin = Visible<CLogin>(); pLogin && pLogin != g_pAnswered) {
        g_pAnswered = pLogin;
        // Measured as each pass's log-in comes up, when the windows of the last one are gone.
        // The service's journal of calls is the test's record, not the program's memory; Qt's
        // pixmap cache is bounded and drops what is unused after a while, which takes longer
        // than these cycles: the pixmaps still in use stay counted.
        NaviroControl::ClearJournal();
        QPixmapCache::clear();
        g_aHeap << HeapInUse();
        pLogin->Username->setText(QStringLiteral("bob"));
        pLogin->Password->setText(QStringLiteral("pw"));
        pLogin->Login->click();
        return;
    }
    CLobbyLauncher* pLauncher = Visible<CLobbyLauncher>();
    if (!pLauncher || pLauncher->treeWidget->topLevelItemCount() == 0 || pLauncher->property("seen").toBool())
        return;
    pLauncher->setProperty("seen", true);
    if (++g_iCycles < WARM_UP_CYCLES + MEASURED_CYCLES)
        CGUI::Instance()->Logout(false);
    else
        ::raise(SIGTERM); // the session ends the last one
}

void StartDriver()
{
    QMetaObject::invokeMethod(qApp, [] {
        // Runs at the first events of the splash screen.
        if (g_bEndAtStart)
            ::raise(SIGTERM);
        QTimer* pTimer = new QTimer(qApp);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer] {
            Step(pTimer->property("ticks").toInt());
            pTimer->setProperty("ticks", pTimer->property("ticks").toInt() + 1);
        });
        pTimer->start(5);
    }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CTestEnvironment env;
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
    NaviroControl::SetSimulation(false);
    static char sName[] = "kavoria";
    char* aArgs[] = {sName, nullptr};
    const int iCode = CGUI::Instance()->StartGUI(1, aArgs);

    int iFailures = 0;
    auto check = [&iFailures](bool bOk, const char* pWhat) {
        std::printf("%s: %s\n", bOk ? "PASS" : "FAIL", pWhat);
        iFailures += bOk ? 0 : 1;
    };
    check(!g_bTimedOut && iCode == 0, "every cycle reached the launcher; asked to end, the run ended with 0");
    check(g_iCycles == WARM_UP_CYCLES + MEASURED_CYCLES && g_aHeap.size() == g_iCycles,
          "every cycle measured, and none after the end was asked for");
    for (int i = 0; i < g_aHeap.size(); ++i)
        std::printf("cycle %2d: %lld bytes in use\n", i + 1, g_aHeap.at(i));
    if (g_aHeap.size() == WARM_UP_CYCLES + MEASURED_CYCLES) {
        // The least of the first and of the last four measured cycles: a timer or a queued event
        // that happens to be alive at one measurement does not count as growth.
        const QList<qint64> aMeasured = g_aHeap.mid(WARM_UP_CYCLES);
        const qint64 iFirst = *std::min_element(aMeasured.begin(), aMeasured.begin() + 4);
        const qint64 iLast = *std::min_element(aMeasured.end() - 4, aMeasured.end());
        const qint64 iGrowth = (iLast - iFirst) / (MEASURED_CYCLES - 4);
        std::printf("growth per cycle: %lld bytes (limit %lld)\n", iGrowth, GROWTH_LIMIT_PER_CYCLE);
        check(iGrowth < GROWTH_LIMIT_PER_CYCLE, "a log-out and log-in leaves no memory behind");
    }
    g_bEndAtStart = true;
    g_bTimedOut = false;
    const int iEndCode = CGUI::Instance()->StartGUI(1, aArgs);
    check(!g_bTimedOut && iEndCode == 1 && !g_bLoginShown,
          "asked to end while starting up, the run ends with 1 and shows no log-in dialog");
    check(NaviroControl::OpenConnections(QStringLiteral("login")) == 0
              && NaviroControl::OpenConnections(QStringLiteral("list")) == 0,
          "every connection released");
    std::printf("Totals: %d failed\n", iFailures);
    return iFailures == 0 ? 0 : 1;
}
