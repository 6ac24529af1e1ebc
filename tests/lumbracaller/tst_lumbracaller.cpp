// lumbra for an outside caller: its window and boxes on the display, closed by the user.
#include "AxLogSink.h"
#include "WinAxTest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <clocale>
#include <cstdarg>
#include <cstdio>

namespace {

int TestLog(uint32_t, const char* pszFormat, ...)
{
    char sz[1024];
    va_list ap;
    va_start(ap, pszFormat);
    std::vsnprintf(sz, sizeof sz, pszFormat, ap);
    va_end(ap);
    winax::Note(std::string("log: ") + sz);
    return 0;
}

// Set for a second run of the suite as a test that forgot winax::Reset(): what it waits on.
const char* const kForgetful = "TST_WINAX_FORGETS_RESET";

// The forgetful test: it waits, as a caller would, for a message or on a box.
int RunForgetfulTest(const QByteArray& wait)
{
    if (wait == "box")
        return MessageBoxA(nullptr, "Is anybody there?", "Forgetful", MB_OK);
    MSG msg{};
    return GetMessageA(&msg, nullptr, 0, 0);
}

const QString kTitle = QStringLiteral("WoW THIS WAS COMPLEX AS SHIT");
const QString kNoPlayer = QStringLiteral("No Flash player is installed on this system.\n"
                                         "The movie \u201cC:\\temp\\testMovie.swf\u201d cannot be played.");

// Where the window opens on this screen, centred as the system centres it.
QPoint Centred()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    return {(screen.width() - 400) / 2, (screen.height() - 340) / 2};
}

// The user at the display: he reads each window as it shows, presses OK on each box, makes
// the movie window larger, then closes it.
class CUser : public QObject
{
public:
    CUser() { qApp->installEventFilter(this); }
    ~CUser() override { qApp->removeEventFilter(this); }

    QStringList m_seen;
    QList<QRect> m_hostAfterResize; // the movie's area and the window's client area
    QSize m_resizeTo{520, 410};
    QMargins m_frame;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        auto* pWidget = qobject_cast<QWidget*>(pObject);
        if (pEvent->type() == QEvent::Show && pWidget && pWidget->isWindow()) {
            QPointer<QWidget> pShown = pWidget;
            QTimer::singleShot(0, this, [this, pShown] {
                if (pShown)
                    Act(pShown);
            });
        }
        return false;
    }

private:
    void Act(QWidget* pWindow)
    {
        if (auto* pBox = qobject_cast<QMessageBox*>(pWindow)) {
            m_seen << QStringLiteral("box \"%1\" | %2 | %3 | %4")
                          .arg(pBox->windowTitle(), pBox->text(),
                               pBox->icon() == QMessageBox::Critical ? "error icon" : "no icon",
                               pBox->textFormat() == Qt::PlainText ? "plain" : "rich");
            QCOMPARE(pBox->buttons().size(), 1);
            QTest::mouseClick(pBox->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        const auto* pHost = pWindow->findChild<QLabel*>();
        const QRect frame = pWindow->frameGeometry();
        m_seen << QStringLiteral("window \"%1\" at %2,%3 size %4x%5 showing %6")
                      .arg(pWindow->windowTitle(), QString::number(frame.x()), QString::number(frame.y()),
                           QString::number(frame.width()), QString::number(frame.height()),
                           pHost ? pHost->text() : QStringLiteral("nothing"));
        m_frame = pWindow->windowHandle()->frameMargins();
        m_seen << QStringLiteral("client area %1").arg(frame.marginsRemoved(m_frame) == pWindow->geometry()
                                                            ? "inside the frame" : "elsewhere");
        if (pHost)
            m_seen << QStringLiteral("movie area %1").arg(pHost->geometry() == pWindow->rect() ? "fills" : "short");
        pWindow->resize(m_resizeTo);
        if (pHost)
            m_hostAfterResize << pHost->geometry() << pWindow->rect();
        pWindow->close();
    }
};

} // namespace

class CTestLumbraCaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(std::setlocale(LC_CTYPE, "C.UTF-8")); }

    void init()
    {
        winax::Reset(winax::Input::Display);
        winax::ForgetClasses();
    }

    void cleanupTestCase() { winax::Reset(); }

    // The program a caller writes, run as he runs it: it returns once the user has closed the window.
    void callerProgramReturnsWhenClosed()
    {
        const QString sCaller = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/../examples/bin/lumbracaller";
        QVERIFY2(QFileInfo(sCaller).isExecutable(), qPrintable(sCaller));
        QProcess caller;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("WINAX_AUTO_USER", "1");
        caller.setProcessEnvironment(env);
        // Named by its path: the sanitizer's loader would not search the caller's own run path.
        caller.start(sCaller, {qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + "/liblumbra.so"});
        QVERIFY(caller.waitForFinished(60000));
        QCOMPARE(caller.exitStatus(), QProcess::NormalExit);
        QCOMPARE(caller.exitCode(), 0);
        const QStringList out = QString::fromUtf8(caller.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        const QStringList err = QString::fromUtf8(caller.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(out.size() == 6, qPrintable(out.join('\n')));
        QVERIFY(out.at(0).startsWith("lumbra: thread IN, g_hInst = "));
        QCOMPARE(out.mid(1), QStringList({"lumbra: WM_CREATE", "lumbra: v1 C:\\temp\\testMovie.swf",
                                          "lumbra: v1 C:\\temp\\testMovie.swf   - C:\\temp\\testMovie.swf",
                                          "lumbra: thread OUT", "CreateAxWindow returned 0"}));
        const QPoint at = Centred();
        const QString sShowing = QString(kNoPlayer).replace('\n', ' ');
        const QStringList steps = err.filter("winax user: ");
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.at(0), "winax user: OK on \"C:\\temp\\testMovie.swf\" | Error");
        const QString sClose = QStringLiteral("winax user: closes \"%1\" at %2,%3 size 400x340 client ")
                                   .arg(kTitle, QString::number(at.x()), QString::number(at.y()));
        QVERIFY2(steps.at(1).startsWith(sClose), qPrintable(steps.at(1)));
        QVERIFY2(steps.at(1).endsWith(QStringLiteral(" showing \"%1\"").arg(sShowing)), qPrintable(steps.at(1)));
        QCOMPARE(steps.at(2), "winax user: OK on \"WM_DESTROY\" | WM_DESTROY");
    }

    // A test that never reset the layer finds nobody at the display: rather than wait until its
    // time runs out, it ends at once, naming the reset it forgot.
    void forgottenResetEndsAtOnce_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("for a message") << "message";
        QTest::newRow("on a box") << "box";
    }

    void forgottenResetEndsAtOnce()
    {
        QFETCH(QString, wait);
        const QString sSuite = qEnvironmentVariable("KAVORIA_SUITE");
        QVERIFY2(!sSuite.isEmpty(), "CTest names the suite in KAVORIA_SUITE");
        QProcess test;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kForgetful, wait);
        test.setProcessEnvironment(env);
        test.start(QCoreApplication::applicationFilePath(), {});
        const bool bEnded = test.waitForFinished(30000);
        if (!bEnded) {
            test.kill();
            test.waitForFinished();
        }
        QVERIFY2(bEnded, "the test waited for a user");
        QCOMPARE(test.exitStatus(), QProcess::CrashExit);
        const QString sError = QString::fromLocal8Bit(test.readAllStandardError());
        QVERIFY2(sError.contains(QStringLiteral("in a test (%1) nobody comes: it never called winax::Reset()").arg(sSuite)),
                 qPrintable(sError));
    }

    void windowAndBoxesOnTheDisplay_data()
    {
        QTest::addColumn<QString>("readBack");
        QTest::newRow("the movie as given") << QString();
        QTest::newRow("non-ASCII path read back") << QStringLiteral("D:\\Filme\\Z\u00fcrich \u20ac\U0001D11E.swf");
        QTest::newRow("hostile path read back") << QStringLiteral("<b>%1</b> & \"q\" \u202e.swf");
    }

    // In the caller's own process: each box with its text, caption and OK, the window titled,
    // placed and sized as the system makes it, the movie's area saying why nothing plays and
    // following the window's size; the run returns when the user closes it.
    void windowAndBoxesOnTheDisplay()
    {
        QFETCH(QString, readBack);
        if (!readBack.isEmpty())
            winax::SetMovieReadBack(readBack.toStdU16String());
        const QString sPath = readBack.isEmpty() ? QStringLiteral("C:\\temp\\testMovie.swf") : readBack;
        CUser user;
        AxLogSink sink{1, TestLog};
        QCOMPARE(CreateAxWindow(&sink), 0);

        const QPoint at = Centred();
        QCOMPARE(user.m_seen,
                 QStringList({QStringLiteral("box \"Error\" | %1 | no icon | plain").arg(sPath),
                              QStringLiteral("window \"%1\" at %2,%3 size 400x340 showing %4")
                                  .arg(kTitle, QString::number(at.x()), QString::number(at.y()), kNoPlayer),
                              "client area inside the frame", "movie area fills", "box \"WM_DESTROY\" | WM_DESTROY | no icon | plain"}));
        QCOMPARE(user.m_hostAfterResize.size(), 2);
        QCOMPARE(user.m_hostAfterResize.at(0), user.m_hostAfterResize.at(1));
        QCOMPARE(user.m_hostAfterResize.at(1).size(), user.m_resizeTo);

        QStringList journal;
        for (const std::string& s : winax::Journal())
            journal << QString::fromStdString(s);
        const QSize outer = user.m_resizeTo.grownBy(user.m_frame);
        QVERIFY2(journal.contains(QStringLiteral("user: resize SWFWin %1x%2").arg(outer.width()).arg(outer.height())),
                 qPrintable(journal.join('\n')));
        QVERIFY(journal.contains("move: AtlAxWin71 0,0 size 520x410 repaint"));
        QVERIFY(journal.contains("user: close SWFWin"));
        QVERIFY(!journal.filter("getmessage").size());
        QCOMPARE(journal.filter("log: lumbra: thread OUT").size(), 1);
        QCOMPARE(winax::LiveWindows(), 0);
        QCOMPARE(winax::LiveControls(), 0);
        QVERIFY(!winax::QuitPending());
        for (const QWidget* pWidget : QApplication::topLevelWidgets())
            QVERIFY(!pWidget->isVisible());
    }

    void boxesWithTheirIcon()
    {
        CUser user;
        QCOMPARE(MessageBoxA(nullptr, "Could not register class!", "Error", MB_ICONERROR), IDOK);
        QCOMPARE(user.m_seen, QStringList{"box \"Error\" | Could not register class! | error icon | plain"});
    }

    void movieNamedInTheHost_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::newRow("plain") << QStringLiteral("C:\\movies\\intro.swf");
        QTest::newRow("non-ASCII") << QStringLiteral("D:\\Filme\\Z\u00fcrich \u20ac\U0001D11E.swf");
        QTest::newRow("hostile") << QStringLiteral("<b>%1</b> & \"q\" \u202e.swf");
    }

    // The host shows that no player is here until it has a movie, then names it as given.
    void movieNamedInTheHost()
    {
        QFETCH(QString, movie);
        QVERIFY(AtlAxWinInit());
        QVERIFY(SUCCEEDED(CoInitialize(nullptr)));
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Owner";
        QVERIFY(RegisterClassExA(&wc));
        HWND hTop = CreateWindowExA(0, "Owner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                    nullptr, nullptr);
        HWND hHost = CreateWindowExA(0, "AtlAxWin71", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 284, 161, hTop, nullptr,
                                     nullptr, nullptr);
        QVERIFY(hTop && hHost);
        void* pv = nullptr;
        QVERIFY(SUCCEEDED(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IShockwaveFlash,
                                           &pv)));
        auto* pFlash = static_cast<IShockwaveFlash*>(pv);
        QVERIFY(SUCCEEDED(AtlAxAttachControl(pFlash, hHost, nullptr)));
        const auto label = []() -> QLabel* {
            for (QWidget* pWidget : QApplication::topLevelWidgets())
                if (pWidget->windowTitle() == QLatin1String("Owner"))
                    return pWidget->findChild<QLabel*>();
            return nullptr;
        };
        QVERIFY(label());
        QCOMPARE(label()->text(), QStringLiteral("No Flash player is installed on this system."));
        const std::u16string sMovie = movie.toStdU16String();
        BSTR bs = SysAllocString(sMovie.c_str());
        QVERIFY(SUCCEEDED(pFlash->put_Movie(bs)));
        SysFreeString(bs);
        QCOMPARE(label()->text(), QStringLiteral("No Flash player is installed on this system.\n"
                                                 "The movie \u201c%1\u201d cannot be played.")
                                      .arg(movie));
        QCOMPARE(label()->textFormat(), Qt::PlainText);
        pFlash->Release();
        QVERIFY(DestroyWindow(hTop));
        CoUninitialize();
        QCOMPARE(winax::LiveControls(), 0);
    }
};

int main(int argc, char** argv)
{
    // Without an application of the test's own: the layer makes one, as for a caller.
    if (qEnvironmentVariableIsSet(kForgetful))
        return RunForgetfulTest(qgetenv(kForgetful));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    CTestLumbraCaller test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lumbracaller.moc"
