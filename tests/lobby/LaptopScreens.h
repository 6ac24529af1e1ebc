#pragma once
// What the suites that run on a laptop's screen share: the screens, the window manager's
// frame, and the run of the suite's own program again on each screen. Qt reads the screen
// and the resolution only as it starts, so each screen is a run of its own.
#include <QCoreApplication>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtMath>

namespace LaptopScreens {

// What a window manager puts round a window, in the screen's pixels (fluxbox's title bar,
// borders and handle).
inline const QMargins FRAME(1, 20, 1, 4);

// The frame in the window's own pixels.
inline QMargins FrameOf(const QWidget* pWindow)
{
    const qreal dRatio = pWindow->devicePixelRatioF();
    const auto logical = [dRatio](int iPixels) { return qCeil(iPixels / dRatio); };
    return QMargins(logical(FRAME.left()), logical(FRAME.top()), logical(FRAME.right()), logical(FRAME.bottom()));
}

// The rectangle of a child widget in its window, clipped by every parent on the way.
inline QRect ShownPart(const QWidget* pWidget)
{
    QRect shown = pWidget->rect();
    for (const QWidget* p = pWidget; p && !p->isWindow(); p = p->parentWidget()) {
        shown.translate(p->pos());
        shown &= p->parentWidget()->rect();
    }
    return shown;
}

// Whether this run is one on a laptop's screen, and which: "<width>x<height>" in the screen's pixels.
inline bool IsScreenRun()
{
    return qEnvironmentVariableIsSet("KAVORIA_SCREEN_RUN");
}

inline QSize NativeScreen()
{
    const QStringList aNative = qEnvironmentVariable("KAVORIA_SCREEN_RUN").split(QLatin1Char('x'));
    return QSize(aNative.value(0).toInt(), aNative.value(1).toInt());
}

// A laptop's screen, 1366 x 768 less fluxbox's toolbar, at the font settings a user with
// poor sight takes, and a netbook's, 1024 x 600 less the toolbar, at the usual ones.
inline void AddScreens()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QString>("scale");
    QTest::newRow("120 dpi scaled 1.25") << QSize(1366, 748) << "120" << "1.25";
    QTest::newRow("144 dpi") << QSize(1366, 748) << "144" << "1";
    QTest::newRow("a netbook's at 96 dpi") << QSize(1024, 580) << "96" << "1";
}

// Runs the suite's own program again on the screen of the current row of AddScreens, for
// the test functions named (every one when none): the lines of its failures, empty when it passed.
inline QString RunOnScreen(const QStringList& aFunctions)
{
    QFETCH(QSize, screen);
    QFETCH(QString, dpi);
    QFETCH(QString, scale);
    QTemporaryDir folder;
    if (!folder.isValid())
        return QStringLiteral("no temporary folder");
    // The screen in the offscreen platform's terms; the frames are the fake manager's only.
    QFile config(folder.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("no screen file");
    config.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                R"( "logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(screen.width()).arg(screen.height()).arg(dpi).toUtf8());
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    environment.insert(QStringLiteral("KAVORIA_SCREEN_RUN"), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
    environment.insert(QStringLiteral("QT_FONT_DPI"), dpi);
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), aFunctions);
    if (!child.waitForFinished(240000))
        return QStringLiteral("the run on the screen did not end");
    const QStringList aLines = QString::fromLocal8Bit(child.readAll()).split(QLatin1Char('\n'));
    const QStringList aFailed = aLines.filter(QRegularExpression(QStringLiteral("^FAIL!|^   Loc|^Totals")));
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return QString();
    // Past its own totals, what ended it otherwise (a sanitizer's report) is told whole.
    const qsizetype iTotals = aLines.indexOf(QRegularExpression(QStringLiteral("^Totals")));
    const QStringList aAfter = iTotals < 0 ? aLines.mid(qMax(0, aLines.size() - 40)) : aLines.mid(iTotals + 1);
    return (aFailed + aAfter).join(QLatin1Char('\n'));
}

} // namespace LaptopScreens
