// A request from outside to end the process reaches the program on its event loop, once.
#include "CTerminationWatch.h"
#include <QTest>
#include <csignal>

class TestTermination : public QObject {
    Q_OBJECT
private slots:
    void signalRunsTheExit_data();
    void signalRunsTheExit();
    void previousHandlingComesBack();
};

void TestTermination::signalRunsTheExit_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("session end") << int(SIGTERM);
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("terminal gone") << int(SIGHUP);
}

void TestTermination::signalRunsTheExit()
{
    QFETCH(int, signalNumber);
    int iExits = 0;
    CTerminationWatch watch([&iExits] { ++iExits; });
    QCOMPARE(::raise(signalNumber), 0);
    // Not inside the handler: only once events are delivered.
    QCOMPARE(iExits, 0);
    QTRY_COMPARE(iExits, 1);
    QTest::qWait(50);
    QCOMPARE(iExits, 1);
    // Asked once, the program is not asked again: the next request is not caught.
    struct sigaction now = {};
    QCOMPARE(::sigaction(signalNumber, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_DFL);
}

void TestTermination::previousHandlingComesBack()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
    {
        CTerminationWatch watch([] {});
        struct sigaction during = {};
        QCOMPARE(::sigaction(SIGHUP, nullptr, &during), 0);
        QVERIFY(during.sa_handler != SIG_IGN);
    }
    struct sigaction after = {};
    QCOMPARE(::sigaction(SIGHUP, &before, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
}

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
