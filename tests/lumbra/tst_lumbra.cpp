// Whole runs of the movie window, driven through the platform layer without a display.
#include "AxLogSink.h"
#include "WinAxTest.h"

#include <QLibrary>
#include <QtTest>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

namespace {

// The value handed to the code under test in the sink; every log call is expected to pass it back
// unchanged.
constexpr uint32_t kUser = 0xC0FFEE42;
int g_iForeignUser = 0; // log calls that did not hand back the caller's value

int TestLog(uint32_t uUser, const char* pszFormat, ...)
{
    if (uUser != kUser)
        ++g_iForeignUser;
    char sz[1024];
    va_list ap;
    va_start(ap, pszFormat);
    // Longer lines are cut to fit the 1024-byte buffer; a negative n means formatting failed, and
    // then the raw format string is logged instead.
    const int n = std::vsnprintf(sz, sizeof sz, pszFormat, ap);
    va_end(ap);
    // Each log call becomes one "log: ..." journal entry, so log lines and box entries interleave
    // in the order they happened.
    winax::Note(n < 0 ? std::string("log: <unformatted> ") + pszFormat : std::string("log: ") + sz);
    return n;
}

// The journal entries of the given kinds ("log", "box", "window"...), in order.
QStringList Journal(const QStringList& kinds = {})
{
    QStringList list;
    // An entry's kind is everything before its first ':', so "class exists: SWFWin" has the kind
    // "class exists" and is not picked up by a "class" filter.
    for (const std::string& s : winax::Journal()) {
        const QString sEntry = QString::fromStdString(s);
        if (kinds.isEmpty() || kinds.contains(sEntry.section(QLatin1Char(':'), 0, 0)))
            list << sEntry;
    }
    return list;
}

// Only the log lines and message boxes, which make up the visible story of a run.
QStringList Events() { return Journal({"log", "box"}); }

QString InLine()
{
    Dl_info info{};
    // dladdr gives the load base of the object that holds CreateAxWindow; the thread's first log
    // line prints that base.
    dladdr(reinterpret_cast<const void*>(&CreateAxWindow), &info);
    // Cast to 32 bits, so only the low half of the base is printed, in hex without a prefix.
    const auto uBase = unsigned(reinterpret_cast<uintptr_t>(info.dli_fbase));
    return QStringLiteral("log: lumbra: thread IN, g_hInst = %1").arg(uBase, 0, 16);
}

const QString kCreate = "log: lumbra: WM_CREATE";
const QString kPathBox = "box: C:\\temp\\testMovie.swf | <default> | 0x0";
const QString kV1 = "log: lumbra: v1 C:\\temp\\testMovie.swf";
const QString kV1Wide = "log: lumbra: v1 C:\\temp\\testMovie.swf   - C:\\temp\\testMovie.swf";
const QString kDestroyBox = "box: WM_DESTROY | WM_DESTROY | 0x0";
const QString kOut = "log: lumbra: thread OUT";
const QString kNoWindowBox = "box: Could not create window! | Error | 0x10";
const QString kNoClassBox = "box: Could not register class! | Error | 0x10";

// The events of a run that starts up fully, shows the movie and is then closed by the user.
QStringList NormalRun() { return {InLine(), kCreate, kPathBox, kV1, kV1Wide, kDestroyBox, kOut}; }

} // namespace

class CTestLumbra : public QObject
{
    Q_OBJECT

private:
    // One sink shared by every test, carrying kUser and TestLog.
    AxLogSink m_sink{kUser, TestLog};

    // What every run leaves behind: nothing open, held, queued or initialised.
    void VerifyClean(int iComDepth = 0)
    {
        QCOMPARE(winax::LiveWindows(), 0);
        QCOMPARE(winax::LiveControls(), 0);
        QCOMPARE(winax::LiveStrings(), 0);
        // Tests that initialised COM themselves pass their own depth, since a run may only undo
        // what it did.
        QCOMPARE(winax::ComDepth(), iComDepth);
        QVERIFY(!winax::QuitPending());
        QCOMPARE(winax::QueuedMessages(), 0);
    }

private slots:
    void initTestCase()
    {
        // The sink formats "%S" through the C library, which needs a locale that can write any character.
        QVERIFY(std::setlocale(LC_CTYPE, "C.UTF-8"));
    }

    void init()
    {
        // Clears the simulated platform and forgets registered window classes, so each test starts
        // with an empty journal and registers the class afresh.
        winax::Reset();
        winax::ForgetClasses();
        g_iForeignUser = 0;
    }

    void runShowsMovieUntilClosed()
    {
        // Queues a user close so the run's message loop ends instead of waiting forever.
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(Events(), NormalRun());
        QCOMPARE(g_iForeignUser, 0);
        VerifyClean();
    }

    void runTakesPlatformStepsInOrder()
    {
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        // Start-up comes first, then the user's close, then the window, its host and the control
        // are torn down, with COM undone last.
        const QStringList expected = {
            "com: CoInitialize",
            "atl: AtlAxWinInit",
            "atl: module Init",
            "class: SWFWin style=0x0 extra=0,0 icon=application cursor=arrow brush=6 menu=- smallicon=-",
            "window: SWFWin \"WoW THIS WAS COMPLEX AS SHIT\" style=0xcf0000 at 312,214 size 400x340 parent=-",
            "window: AtlAxWin71 \"\" style=0x50000000 at 0,0 size 384x301 parent=SWFWin",
            "com: CoCreateInstance {D27CDB6E-AE6D-11CF-96B8-444553540000} ctx=7 "
            "iid={D27CDB6C-AE6D-11CF-96B8-444553540000}",
            "atl: attach control to AtlAxWin71",
            "flash: put_Movie C:\\temp\\testMovie.swf",
            "flash: Play",
            "flash: get_Movie",
            "flash: get_Movie",
            "flash: put_Menu 0",
            "move: AtlAxWin71 0,0 size 384x301 repaint",
            "show: SWFWin 1",
            "input: close",
            "destroy: SWFWin",
            "destroy: AtlAxWin71",
            "flash: released",
            "quit: 0",
            "atl: module Term",
            "com: CoUninitialize",
        };
        QCOMPARE(Journal({"com", "atl", "class", "window", "flash", "move", "show", "input", "destroy", "quit"}),
                 expected);
    }

    void failures_data()
    {
        // op is the platform call to fail, or -1 for an uninstalled control; nth picks which call
        // of that kind fails; thrown chooses an exception over a failure result.
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("nth");
        QTest::addColumn<bool>("thrown");
        QTest::addColumn<QStringList>("events");

        const QString sIn = InLine();
        const QStringList created = {sIn, kCreate};
        // The log of a run that got as far as reporting the movie path.
        const QStringList full = {sIn, kCreate, kPathBox, kV1, kV1Wide};
        const QStringList noControl = {"log: lumbra: WM_CREATE2", "box: WM_CREATE | WM_CREATE | 0x0", kDestroyBox,
                                       kNoWindowBox};
        const QStringList notAttached = {"box: WM_CREATE2 | WM_CREATE2 | 0x0", "log: lumbra: WM_CREATE3", kDestroyBox,
                                         kNoWindowBox};
        const auto failed = [](const char* pszCall, const char* pszHr) {
            return QStringLiteral("log: lumbra: %1 failed, hr = %2").arg(pszCall, pszHr);
        };
        using winax::Op;
        // A negative op marks the row that removes the control instead of failing a call.
        const int kUninstalled = -1;

        QTest::newRow("class not registered") << int(Op::RegisterClass) << 1 << false
                                              << QStringList{sIn, kNoClassBox};
        QTest::newRow("window not created") << int(Op::CreateWindow) << 1 << false << QStringList{sIn, kNoWindowBox};
        QTest::newRow("control not created") << int(Op::CoCreateInstance) << 1 << false << created + noControl;
        QTest::newRow("control not installed") << kUninstalled << 0 << false << created + noControl;
        QTest::newRow("COM refused") << int(Op::CoInitialize) << 1 << false
                                     << QStringList{sIn, "log: lumbra: CoInitialize failed, hr = 0x80010106",
                                                    kCreate} + noControl;
        QTest::newRow("control not attached") << int(Op::AttachControl) << 1 << false << created + notAttached;
        // The second CreateWindow is the host window; the first makes the movie window.
        QTest::newRow("host window not created") << int(Op::CreateWindow) << 2 << false << created + notAttached;
        QTest::newRow("host classes missing") << int(Op::AtlAxWinInit) << 1 << false << created + notAttached;
        QTest::newRow("movie refused") << int(Op::PutMovie) << 1 << false
                                       << created + QStringList{failed("put_Movie", "0x80004005"), kDestroyBox,
                                                                kNoWindowBox};
        QTest::newRow("movie refused by throwing") << int(Op::PutMovie) << 1 << true
                                                   << created + QStringList{failed("put_Movie", "0x8000ffff"),
                                                                            kDestroyBox, kNoWindowBox};
        QTest::newRow("play refused") << int(Op::Play) << 1 << false
                                      << created + QStringList{failed("Play", "0x80004005"), kDestroyBox,
                                                               kNoWindowBox};
        QTest::newRow("path not read") << int(Op::GetMovie) << 1 << false
                                       << created + QStringList{failed("get_Movie", "0x80004005"), kDestroyBox, kOut};
        QTest::newRow("path not read by throwing")
            << int(Op::GetMovie) << 1 << true
            << created + QStringList{failed("get_Movie", "0x8000ffff"), kDestroyBox, kOut};
        QTest::newRow("path not read for the box")
            << int(Op::GetMovie) << 2 << false
            << created + QStringList{failed("get_Movie", "0x80004005"), kV1, kV1Wide, kDestroyBox, kOut};
        QTest::newRow("menu refused") << int(Op::PutMenu) << 1 << false
                                      << full + QStringList{failed("put_Menu", "0x80004005"), kDestroyBox, kOut};
        QTest::newRow("menu refused by throwing")
            << int(Op::PutMenu) << 1 << true
            << full + QStringList{failed("put_Menu", "0x8000ffff"), kDestroyBox, kOut};
        QTest::newRow("message call fails")
            << int(Op::GetMessage) << 1 << false
            << full + QStringList{"log: lumbra: GetMessageA failed, error 87", kDestroyBox, kOut};
    }

    // Every failure is reported, nothing escapes, nothing is left held or queued, and 0 comes back.
    void failures()
    {
        QFETCH(int, op);
        QFETCH(int, nth);
        QFETCH(bool, thrown);
        QFETCH(QStringList, events);

        if (op < 0)
            winax::SetControlInstalled(false);
        else
            winax::FailCall(winax::Op(op), nth, thrown ? winax::FailMode::Throw : winax::FailMode::Result);
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(Events(), events);
        // However the run fails, the movie window is destroyed at most once.
        QVERIFY(Journal({"destroy"}).count("destroy: SWFWin") <= 1);
        VerifyClean();
    }

    void loopEnds_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("user closes") << 0 << QStringList{kDestroyBox, kOut};
        QTest::newRow("quit posted from elsewhere") << 1 << QStringList{kDestroyBox, kOut};
        QTest::newRow("message call fails")
            << 2 << QStringList{"log: lumbra: GetMessageA failed, error 87", kDestroyBox, kOut};
        // Nothing is scripted, and the run still ends through the failed message call rather than
        // hanging.
        QTest::newRow("no input at all")
            << 3 << QStringList{"log: lumbra: GetMessageA failed, error 87", kDestroyBox, kOut};
    }

    // However the loop ends, the window goes once, the control with it, and no quit is left over.
    void loopEnds()
    {
        QFETCH(int, how);
        QFETCH(QStringList, tail);
        if (how == 0)
            winax::ScriptClose();
        else if (how == 1)
            winax::ScriptQuit(3);
        else if (how == 2)
            winax::ScriptMessageError();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(Events(), QStringList({InLine(), kCreate, kPathBox, kV1, kV1Wide}) + tail);
        // Exactly one destroy each, the movie window before its host.
        QCOMPARE(Journal({"destroy"}), QStringList({"destroy: SWFWin", "destroy: AtlAxWin71"}));
        VerifyClean();
    }

    void centring_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("1024x768") << 1024 << 768 << 312 << 214;
        QTest::newRow("odd sizes") << 1921 << 1081 << 760 << 370;
        // The position is (screen minus window) halved: 1024 by 768 gives (1024-400)/2 = 312 and
        // (768-340)/2 = 214; a screen smaller than the window gives negative positions.
        QTest::newRow("narrower than the window") << 300 << 200 << -50 << -70;
        // Halving truncates toward zero: (301-400)/2 is -49.5 and becomes -49, and (339-340)/2 is
        // -0.5 and becomes 0.
        QTest::newRow("halved toward zero") << 301 << 339 << -49 << 0;
    }

    void centring()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        QFETCH(int, x);
        QFETCH(int, y);
        winax::SetScreenSize(screenWidth, screenHeight);
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        const QStringList windows = Journal({"window"});
        QVERIFY(!windows.isEmpty());
        QVERIFY2(windows.first().endsWith(QStringLiteral(" at %1,%2 size 400x340 parent=-").arg(x).arg(y)),
                 qPrintable(windows.first()));
    }

    void resizeKeepsMovieFilling()
    {
        QList<RECT> clients;
        QList<winax::WindowInfo> hosts;
        // Records the host child's geometry and the movie window's client area; a missing window
        // adds nothing, which the count check below then catches.
        const auto look = [&] {
            HWND hWnd = FindWindowA("SWFWin", nullptr);
            const auto host = winax::Describe(GetWindow(hWnd, GW_CHILD));
            RECT rc{};
            if (!host || !GetClientRect(hWnd, &rc))
                return;
            clients << rc;
            hosts << *host;
        };
        // Scripted calls run inside the message loop, between the scripted resizes.
        winax::ScriptCall(look);
        winax::ScriptResize(640, 480);
        winax::ScriptCall(look);
        winax::ScriptResize(200, 100);
        winax::ScriptCall(look);
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);

        QCOMPARE(hosts.size(), 3);
        for (int i = 0; i < hosts.size(); ++i) {
            QCOMPARE(hosts[i].sClass, std::string("AtlAxWin71"));
            QCOMPARE(hosts[i].dwStyle, DWORD(WS_CHILD | WS_VISIBLE));
            QCOMPARE(QPoint(hosts[i].x, hosts[i].y), QPoint(0, 0));
            // A client rectangle starts at 0,0, so its right and bottom are its width and height,
            // which the host must match.
            QCOMPARE(QSize(hosts[i].cx, hosts[i].cy), QSize(clients[i].right, clients[i].bottom));
        }
        // Each resize must really change the host's size, so the equality above is not met by
        // chance.
        QVERIFY(QSize(hosts[1].cx, hosts[1].cy) != QSize(hosts[0].cx, hosts[0].cy));
        QVERIFY(QSize(hosts[2].cx, hosts[2].cy) != QSize(hosts[1].cx, hosts[1].cy));
        VerifyClean();
    }

    void secondCall_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("after a closed window") << false;
        QTest::newRow("after a window that could not be made") << true;
    }

    // The class stays registered for the process; a later call uses it and opens its window.
    void secondCall()
    {
        QFETCH(bool, firstFails);
        if (firstFails)
            winax::FailCall(winax::Op::CreateWindow, 1);
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        const QStringList first = Events();
        QCOMPARE(first, firstFails ? QStringList({InLine(), kNoWindowBox}) : NormalRun());
        VerifyClean();

        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        // The journal keeps both runs, so the second run's events follow the first run's.
        QCOMPARE(Events().mid(first.size()), NormalRun());
        // The class is registered once; the second run finds it already there.
        QCOMPARE(Journal({"class"}).size(), 1);
        QCOMPARE(Journal({"class exists"}), QStringList{"class exists: SWFWin"});
        // After a failed first run only the second run shows a window.
        QCOMPARE(Journal({"show"}), QStringList(firstFails ? 1 : 2, "show: SWFWin 1"));
        VerifyClean();
    }

    // A class of that name that leads elsewhere is not taken for ours.
    void foreignClassIsNotUsed()
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        // Same class name but a different window procedure, which the run refuses rather than
        // using.
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "SWFWin";
        QVERIFY(RegisterClassExA(&wc));
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(Events(), QStringList({InLine(), kNoClassBox}));
        QVERIFY(Journal({"window"}).isEmpty());
        VerifyClean();
    }

    void secondWindowWhileOpen()
    {
        int iInner = -1;
        // The nested call runs inside the first run's message loop, while its window is open.
        winax::ScriptCall([&] { iInner = CreateAxWindow(&m_sink); });
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(iInner, 0);
        QStringList expected = NormalRun();
        // The nested call's log line lands between the path lines and the destroy box.
        expected.insert(5, "log: lumbra: a window is already open");
        QCOMPARE(Events(), expected);
        // The nested call creates no windows of its own.
        QCOMPARE(Journal({"window"}).size(), 2); // the movie window and its host, once
        VerifyClean();
    }

    void missingSink_data()
    {
        QTest::addColumn<bool>("record");
        QTest::newRow("no record") << false;
        QTest::newRow("record without a function") << true;
    }

    void missingSink()
    {
        QFETCH(bool, record);
        AxLogSink sink{kUser, nullptr};
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(record ? &sink : nullptr), 0);
        // Without a usable log function no log lines appear, yet the boxes still show and the run
        // still ends cleanly.
        QCOMPARE(Events(), QStringList({kPathBox, kDestroyBox}));
        VerifyClean();
    }

    void comBalance_data()
    {
        QTest::addColumn<bool>("callerInitialised");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("uninitialisations");
        QTest::addColumn<int>("depthAfter");
        // Rows give whether the test set up COM first, whether the run's CoInitialize is refused,
        // how many CoUninitialize calls the run must make and the COM depth left afterwards.
        QTest::newRow("thread without COM") << false << false << 1 << 0;
        QTest::newRow("caller's apartment") << true << false << 1 << 1;
        QTest::newRow("COM refused") << false << true << 0 << 0;
    }

    // COM is undone exactly as far as this run did it, and never for the caller.
    void comBalance()
    {
        QFETCH(bool, callerInitialised);
        QFETCH(bool, refused);
        QFETCH(int, uninitialisations);
        QFETCH(int, depthAfter);
        if (callerInitialised)
            QCOMPARE(CoInitialize(nullptr), S_OK);
        if (refused)
            winax::FailCall(winax::Op::CoInitialize, callerInitialised ? 2 : 1);
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(Journal({"com"}).count("com: CoUninitialize"), uninitialisations);
        VerifyClean(depthAfter);
        if (callerInitialised)
            CoUninitialize();
    }

    void readBackText()
    {
        // The movie path read back differs from the one set, so the box and the first "v1" line
        // show the read-back text while the wide line also shows the path that was set.
        winax::SetMovieReadBack(u"D:\\Filme\\Zürich €𝄞.swf");
        winax::ScriptClose();
        QCOMPARE(CreateAxWindow(&m_sink), 0);
        QCOMPARE(Events(), QStringList({InLine(), kCreate, "box: D:\\Filme\\Zürich €𝄞.swf | <default> | 0x0",
                                        "log: lumbra: v1 D:\\Filme\\Zürich €𝄞.swf",
                                        "log: lumbra: v1 D:\\Filme\\Zürich €𝄞.swf   - C:\\temp\\testMovie.swf",
                                        kDestroyBox, kOut}));
        VerifyClean();
    }

    // An outside caller finds the one export by name in the program folder.
    void exportedByName()
    {
        // The library is loaded from the program folder named by the environment variable.
        QLibrary lib(qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/liblumbra.so");
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        // The symbol resolved by name is the same function the test is linked against.
        QCOMPARE(reinterpret_cast<void*>(lib.resolve("CreateAxWindow")), reinterpret_cast<void*>(&CreateAxWindow));
        // The window procedure and the thread procedure are not exported.
        QVERIFY(!lib.resolve("SWFWinProc"));
        QVERIFY(!lib.resolve("AxWindowThreadProc"));
    }
};

QTEST_GUILESS_MAIN(CTestLumbra)
#include "tst_lumbra.moc"
