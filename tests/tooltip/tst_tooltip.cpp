// The program's own tool tip, driven by synthetic events: it shows at once, keeps one label,
// follows the pointer, hides on the events that end a tip, and shows its text as given.
#include "CTestEnvironment.h"
#include "FatalChild.h"
#include "qtooltip2.h"
#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

// Qt Test runs each private slot as a case, with init before and cleanup after every one, so each
// case starts with a freshly shown widget and, as cleanup checks, with no current label.
class TestToolTip : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void position_data();
    void position();
    void showsTextAsGiven();
    void wordWrapFixedByFirstText();
    void sameTextChangesNothingButMovesFollow();
    void newTextReusesLabel();
    void emptyTextHides();
    void endingEvents_data();
    void endingEvents();
    void tipRectangle();
    void nullWidgetWithRectangle();
    void movesOverTheLabel();
    void oneLabelAtATime();
    void paletteAndFont();
    void timerIsFatal();
    void screenshot();

private:
    static void Move(QWidget* pWidget, const QPoint& local);
    static void Flush();
    QPoint Screen(const QPoint& offset) const;
    CTestEnvironment m_env;
    // The widget the tips are shown for; made in init and deleted in cleanup.
    QWidget* m_pList = nullptr;
};

void TestToolTip::init()
{
    // The window is shown and exposed before any case, so tips are placed next to a window that is
    // really on screen.
    m_pList = new QWidget;
    m_pList->setMouseTracking(true);
    m_pList->setGeometry(QRect(Screen({50, 50}), QSize(200, 300)));
    m_pList->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pList));
}

void TestToolTip::cleanup()
{
    // Hiding only schedules the label's deletion; Flush then delivers it, and the check shows that
    // a deleted label leaves no current pointer behind for the next case.
    QToolTip2::showText(QPoint(), QString());
    delete m_pList;
    Flush();
    QCOMPARE(QTipLabel2::current, nullptr);
}

QPoint TestToolTip::Screen(const QPoint& offset) const
{
    // Offsets are taken from the primary screen's corner, so the points land on that screen even
    // when the virtual desktop does not start at 0,0.
    return QGuiApplication::primaryScreen()->geometry().topLeft() + offset;
}

void TestToolTip::Flush()
{
    // Hidden labels go away through deferred deletion; delivering only those posted events lets a
    // QPointer to the label turn null at a known point in a case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestToolTip::Move(QWidget* pWidget, const QPoint& local)
{
    // Sent through QApplication, so anything watching the application's events sees the move; the
    // global position is worked out from the widget's place on screen.
    QMouseEvent event(QEvent::MouseMove, local, pWidget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

void TestToolTip::position_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QSize>("tip");
    QTest::addColumn<QRect>("screen");
    // The rows follow one rule: the tip goes 2 right of and 21 below the pointer, and where that
    // would leave the screen it goes to the left (pointer x - 2 - width) or above (pointer y - 3 -
    // height).
    QTest::addColumn<QPoint>("expected");
    const QRect xga(0, 0, 1024, 768);
    // 10 + 2 = 12 and 10 + 21 = 31; the tip ends at 162, 71, well inside the screen.
    QTest::newRow("below right of the pointer") << QPoint(10, 10) << QSize(150, 40) << xga << QPoint(12, 31);
    // 1020 + 2 + 150 passes 1024, so x = 1020 - 2 - 150 = 868; 760 + 21 + 40 passes 768, so y =
    // 760 - 3 - 40 = 717.
    QTest::newRow("bottom-right corner: above and left")
        << QPoint(1020, 760) << QSize(150, 40) << xga << QPoint(868, 717);
    QTest::newRow("right edge only") << QPoint(1000, 100) << QSize(150, 40) << xga << QPoint(848, 121);
    QTest::newRow("bottom edge only") << QPoint(100, 740) << QSize(150, 40) << xga << QPoint(102, 697);
    // 872 + 2 + 150 = 1024 and 707 + 21 + 40 = 768 end exactly on the far edges, which still
    // counts as fitting.
    QTest::newRow("exactly fits") << QPoint(872, 707) << QSize(150, 40) << xga << QPoint(874, 728);
    // Above would give 100 - 3 - 900 = -803; pulled down to the top at 0, the tip then passes the
    // bottom and is pushed up to 768 - 900 = -132, so the bottom edge wins.
    QTest::newRow("taller than the screen: top and bottom clamp")
        << QPoint(100, 100) << QSize(150, 900) << xga << QPoint(102, -132);
    // Left of the pointer would give 500 - 2 - 1500 = -1002, which is clamped to the left edge at
    // 0; here the left edge wins and the tip runs off the right.
    QTest::newRow("wider than the screen: left edge")
        << QPoint(500, 100) << QSize(1500, 40) << xga << QPoint(0, 121);
    // The screen rectangle passed in decides the edges: 1030 + 2 = 1032 fits inside 1024..1823.
    QTest::newRow("second screen to the right")
        << QPoint(1030, 5) << QSize(150, 40) << QRect(1024, 0, 800, 600) << QPoint(1032, 26);
    // 1820 + 152 passes 1824, so x = 1820 - 152 = 1668; 595 + 61 passes 600, so y = 595 - 43 =
    // 552.
    QTest::newRow("second screen, its bottom-right corner")
        << QPoint(1820, 595) << QSize(150, 40) << QRect(1024, 0, 800, 600) << QPoint(1668, 552);
}

void TestToolTip::position()
{
    QFETCH(QPoint, pointer);
    QFETCH(QSize, tip);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    // tipPosition is checked as a plain function of pointer, tip size and screen, with no label
    // shown.
    QCOMPARE(QTipLabel2::tipPosition(pointer, tip, screen), expected);
}

void TestToolTip::showsTextAsGiven()
{
    // Escaping is the caller's: the tip adds no markup and undoes none.
    const QString sTip = QStringLiteral("<qt><big>&lt;b&gt;Bob&amp;Co</big><br>[ABC]</qt>");
    const QPoint pointer = Screen({100, 120});
    QToolTip2::showText(pointer, sTip, m_pList);
    QTipLabel2* pLabel = QTipLabel2::current;
    QVERIFY(pLabel);
    // The string, entities and all, is stored unchanged, and AutoText leaves it to the label to
    // decide whether the text is rich.
    QCOMPARE(pLabel->text(), sTip);
    QCOMPARE(pLabel->textFormat(), Qt::AutoText);
    QCOMPARE(pLabel->objectName(), QStringLiteral("QToolTip_label"));
    QVERIFY(pLabel->isVisible());
    QVERIFY(pLabel->windowFlags().testFlag(Qt::ToolTip));
    QVERIFY(pLabel->hasMouseTracking());
    // The label is placed by the same tipPosition rule, using its own final size and the primary
    // screen.
    QCOMPARE(pLabel->pos(), QTipLabel2::tipPosition(pointer, pLabel->size(),
                                                    QGuiApplication::primaryScreen()->geometry()));
    // The label is at least as wide as it asks to be, so no text is cut off.
    QVERIFY(pLabel->width() >= pLabel->sizeHint().width());
}

void TestToolTip::wordWrapFixedByFirstText()
{
    // Word wrap is set when a label is made, from that first text: plain text leaves it off.
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("plain words"), m_pList);
    QTipLabel2* pLabel = QTipLabel2::current;
    QVERIFY(pLabel);
    QVERIFY(!pLabel->wordWrap());
    // The same label is reused for the rich text, and the wrap chosen at creation stays.
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt><b>rich</b></qt>"), m_pList);
    QCOMPARE(QTipLabel2::current, pLabel);
    QVERIFY(!pLabel->wordWrap());

    // Hiding and flushing make the next call build a new label, which this time starts from rich
    // text and wraps.
    QToolTip2::showText(QPoint(), QString(), m_pList);
    Flush();
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt><b>rich</b></qt>"), m_pList);
    QVERIFY(QTipLabel2::current);
    QVERIFY(QTipLabel2::current->wordWrap());
}

void TestToolTip::sameTextChangesNothingButMovesFollow()
{
    const QString sTip = QStringLiteral("<qt>amy</qt>");
    QToolTip2::showText(Screen({100, 120}), sTip, m_pList);
    QPointer<QTipLabel2> pLabel = QTipLabel2::current;
    // With equal text and widget, showText leaves the label alone, so the new pointer position
    // does not move it.
    const QPoint first = pLabel->pos();
    QToolTip2::showText(Screen({140, 150}), sTip, m_pList);
    QCOMPARE(QTipLabel2::current, pLabel.data());
    QCOMPARE(pLabel->pos(), first);

    // Any mouse move in the application takes the tip along with the pointer.
    Move(m_pList, {90, 100});
    // 2 right of and 21 below the pointer, the unclamped placement, because the pointer is near
    // the top-left of the screen.
    const QPoint pointer = m_pList->mapToGlobal(QPoint(90, 100));
    QCOMPARE(pLabel->pos(), pointer + QPoint(2, 21));
    // Never shown and unrelated to the list; a move sent to it still carries the tip along.
    QWidget other;
    other.setGeometry(QRect(Screen({300, 40}), QSize(100, 100)));
    Move(&other, {5, 5});
    QCOMPARE(pLabel->pos(), other.mapToGlobal(QPoint(5, 5)) + QPoint(2, 21));
    QVERIFY(pLabel->isVisible());
}

void TestToolTip::newTextReusesLabel()
{
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt>a</qt>"), m_pList);
    QPointer<QTipLabel2> pLabel = QTipLabel2::current;
    // The size before the longer text, to show that the reused label grows to fit its new text.
    const QSize small = pLabel->size();
    const QPoint pointer = Screen({130, 160});
    const QString sLonger = QStringLiteral("<qt><big>a much longer name</big><br>second line<br>third</qt>");
    QToolTip2::showText(pointer, sLonger, m_pList);
    QCOMPARE(QTipLabel2::current, pLabel.data());
    QCOMPARE(pLabel->text(), sLonger);
    QVERIFY(pLabel->width() > small.width());
    QVERIFY(pLabel->height() > small.height());
    // The reused label is also placed again for the new pointer and its new size.
    QCOMPARE(pLabel->pos(), QTipLabel2::tipPosition(pointer, pLabel->size(),
                                                    QGuiApplication::primaryScreen()->geometry()));
    // Another widget with the same text also counts as a change.
    QWidget other;
    // differsFrom decides whether showText must redo the label: a different widget counts as a
    // difference even with equal text and position.
    QVERIFY(pLabel->differsFrom(pointer, sLonger, &other));
    QVERIFY(!pLabel->differsFrom(pointer, sLonger, m_pList));
}

void TestToolTip::emptyTextHides()
{
    // Empty text with no tip showing creates no label.
    QToolTip2::showText(Screen({100, 120}), QString(), m_pList);
    QCOMPARE(QTipLabel2::current, nullptr);

    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt>x</qt>"), m_pList);
    QPointer<QTipLabel2> pLabel = QTipLabel2::current;
    QToolTip2::showText(Screen({100, 120}), QString(), m_pList);
    QCOMPARE(QTipLabel2::current, nullptr);
    // Empty text hides the label at once and clears current, but the object lives on until its
    // deferred deletion is delivered.
    QVERIFY(!pLabel->isVisible());
    Flush();
    QVERIFY(pLabel.isNull());
}

void TestToolTip::endingEvents_data()
{
    // The rows hold QEvent::Type values cast to int; hides says whether the tip should end.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hides");
    QTest::newRow("button press") << int(QEvent::MouseButtonPress) << true;
    QTest::newRow("button release") << int(QEvent::MouseButtonRelease) << true;
    QTest::newRow("double click") << int(QEvent::MouseButtonDblClick) << true;
    QTest::newRow("focus in") << int(QEvent::FocusIn) << true;
    QTest::newRow("focus out") << int(QEvent::FocusOut) << true;
    QTest::newRow("leave") << int(QEvent::Leave) << true;
    QTest::newRow("window activate") << int(QEvent::WindowActivate) << true;
    QTest::newRow("window deactivate") << int(QEvent::WindowDeactivate) << true;
    QTest::newRow("wheel") << int(QEvent::Wheel) << true;
    // Key events and Enter leave the tip up.
    QTest::newRow("key press") << int(QEvent::KeyPress) << false;
    QTest::newRow("key release") << int(QEvent::KeyRelease) << false;
    QTest::newRow("enter") << int(QEvent::Enter) << false;
}

void TestToolTip::endingEvents()
{
    QFETCH(int, type);
    QFETCH(bool, hides);
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt>tip</qt>"), m_pList);
    QPointer<QTipLabel2> pLabel = QTipLabel2::current;
    QVERIFY(pLabel);

    // Delivered to some other widget: the tip watches the whole application.
    QWidget other;
    const QPoint local(5, 5);
    // Mouse, focus, wheel and key types are built as their own event classes; Leave, Enter and the
    // window activation types take the default branch as a bare QEvent.
    const QEvent::Type eventType = QEvent::Type(type);
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        QMouseEvent event(eventType, local, other.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&other, &event);
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        QFocusEvent event(eventType, Qt::OtherFocusReason);
        QApplication::sendEvent(&other, &event);
        break;
    }
    case QEvent::Wheel: {
        // One vertical wheel notch of 120 eighths of a degree, with no pixel delta, no scroll
        // phase and no inversion.
        QWheelEvent event(local, other.mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&other, &event);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        QKeyEvent event(eventType, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(&other, &event);
        break;
    }
    default: {
        QEvent event(eventType);
        QApplication::sendEvent(&other, &event);
        break;
    }
    }
    // Ending a tip deletes its label by deferred deletion, so the label is gone only after the
    // flush.
    Flush();
    QCOMPARE(pLabel.isNull(), hides);
    QCOMPARE(QTipLabel2::current == nullptr, hides);
}

void TestToolTip::tipRectangle()
{
    // In the list's coordinates: x 0..199, y 40..59, a band the height of a row.
    const QRect row(0, 40, 200, 20);
    QToolTip2::showText(m_pList->mapToGlobal(QPoint(10, 45)), QStringLiteral("<qt>row</qt>"), m_pList, row);
    QPointer<QTipLabel2> pLabel = QTipLabel2::current;
    QVERIFY(pLabel);
    // The rectangle is in the widget's coordinates, the position global.
    // Same text and widget, but the pointer left the rectangle: redone and moved.
    const QPoint outside = m_pList->mapToGlobal(QPoint(10, 100));
    // y 100 is outside 40..59, so even with equal text and widget the label counts as changed.
    QVERIFY(pLabel->differsFrom(outside, QStringLiteral("<qt>row</qt>"), m_pList));
    // (150, 55) lies inside the band, so nothing differs and showText would keep the label.
    QVERIFY(!pLabel->differsFrom(m_pList->mapToGlobal(QPoint(150, 55)), QStringLiteral("<qt>row</qt>"), m_pList));

    Move(m_pList, {150, 55});
    // Inside the rectangle the tip follows the pointer as usual.
    QCOMPARE(pLabel->pos(), m_pList->mapToGlobal(QPoint(150, 55)) + QPoint(2, 21));
    // y 65 leaves the 40..59 band, which ends the tip.
    Move(m_pList, {150, 65});
    Flush();
    QVERIFY(pLabel.isNull());
}

void TestToolTip::nullWidgetWithRectangle()
{
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt>a</qt>"), m_pList, QRect(0, 0, 50, 50));
    QTipLabel2* pLabel = QTipLabel2::current;
    // The case fails unless this warning is printed.
    QTest::ignoreMessage(QtWarningMsg, "QToolTip2::setTipRect: Cannot pass null widget if rect is set");
    // A null widget is refused with that warning while a rectangle is set.
    pLabel->setTipRect(nullptr, QRect());
    // Nothing stored: the old widget still counts.
    QVERIFY(!pLabel->differsFrom(m_pList->mapToGlobal(QPoint(10, 10)), QStringLiteral("<qt>a</qt>"), m_pList));
}

void TestToolTip::movesOverTheLabel()
{
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt>no rect</qt>"), m_pList);
    QPointer<QTipLabel2> pLabel = QTipLabel2::current;
    // Without a rectangle, a move over the label itself keeps the tip.
    QMouseEvent over(QEvent::MouseMove, QPointF(3, 3), pLabel->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pLabel, &over);
    Flush();
    QVERIFY(!pLabel.isNull());
    // Hidden explicitly, so that the next showText builds a fresh label with a rectangle.
    QToolTip2::showText(QPoint(), QString());
    Flush();

    // With a rectangle: a move over the label outside the widget's rectangle ends the tip.
    QToolTip2::showText(m_pList->mapToGlobal(QPoint(10, 10)), QStringLiteral("<qt>rect</qt>"), m_pList,
                        QRect(0, 0, 30, 30));
    pLabel = QTipLabel2::current;
    QVERIFY(pLabel);
    // The pointer is at list (10,10), so the label's top-left is at list (12,31) and its point
    // (3,3) at list (15,34), below the rectangle's last row 29; the tip ends.
    QMouseEvent away(QEvent::MouseMove, QPointF(3, 3), pLabel->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pLabel, &away);
    Flush();
    QVERIFY(pLabel.isNull());
}

void TestToolTip::oneLabelAtATime()
{
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("<qt>first</qt>"), m_pList);
    QPointer<QTipLabel2> pFirst = QTipLabel2::current;
    // A label made while another is current replaces it.
    QPointer<QTipLabel2> pSecond = new QTipLabel2(Screen({10, 10}), QStringLiteral("second"), m_pList);
    QVERIFY(pFirst.isNull());
    QCOMPARE(QTipLabel2::current, pSecond.data());
    // Counting top-level QTipLabel2 windows shows that the old label was destroyed, not just
    // hidden.
    const QWidgetList aWindows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(aWindows.begin(), aWindows.end(),
                           [](QWidget* pWidget) { return qobject_cast<QTipLabel2*>(pWidget) != nullptr; }),
             1);
    // Deleted by other means, it leaves no dangling current label.
    delete pSecond;
    // The destructor clears current when the label being deleted is the current one.
    QCOMPARE(QTipLabel2::current, nullptr);
}

void TestToolTip::paletteAndFont()
{
    // Default tip colours: black text on a pale yellow window and base.
    const QPalette saved = QToolTip2::palette();
    QCOMPARE(saved.color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(saved.color(QPalette::Window), QColor(255, 255, 220));
    QCOMPARE(saved.color(QPalette::Base), QColor(255, 255, 220));
    QCOMPARE(saved.color(QPalette::Light), QColor(96, 96, 96));
    QCOMPARE(saved.color(QPalette::Text), QColor(Qt::black));

    QPalette changed = saved;
    changed.setColor(QPalette::Window, Qt::green);
    // The palette set here is used by labels made afterwards.
    QToolTip2::setPalette(changed);
    QToolTip2::showText(Screen({100, 120}), QStringLiteral("x"), m_pList);
    QCOMPARE(QTipLabel2::current->palette().color(QPalette::Window), QColor(Qt::green));
    // Put back so that later cases see the default palette.
    QToolTip2::setPalette(saved);

    QFont font = QToolTip2::font();
    font.setPointSize(font.pointSize() + 3);
    // The font is also registered as the application font for the QTipLabel2 class name, so new
    // labels take it up by class.
    QToolTip2::setFont(font);
    QCOMPARE(QToolTip2::font(), font);
    QCOMPARE(QApplication::font("QTipLabel2"), font);
}

void TestToolTip::timerIsFatal()
{
    // A tip has no timer; a timer event reaching the label is a broken invariant.
    const QString sLog = FatalChildLog();
    // The case passes only if the log holds the assertion message caused by the child's timer
    // event; on failure the log is printed.
    QVERIFY2(sLog.contains(QStringLiteral("Debug assert failed on line 241 of lobby/qtooltip2.")), qPrintable(sLog));
}

void TestToolTip::screenshot()
{
    // A picture of a player tip for a look by eye: KAVORIA_SCREENSHOT_DIR names the folder.
    const QString sFolder = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
    // Skipped unless the variable names a folder, so ordinary runs write no files.
    if (sFolder.isEmpty())
        QSKIP("KAVORIA_SCREENSHOT_DIR not set");
    const QString sTip = QStringLiteral(
        "<qt><span style='color: #000000;'><big>%[ABC]Bob&amp;Co</big></span>&nbsp;<br>"
        "<span style='color: #000000;'>Waiting in Game 3</span><br>"
        "<span style='color: #000000;'>48ms</span><br><span style='color: #000000;'>[ABC]&lt;Clan&gt;</span></qt>");
    QToolTip2::showText(Screen({100, 120}), sTip, m_pList);
    // Waiting for exposure means the label is laid out and shown before grab renders it.
    QVERIFY(QTest::qWaitForWindowExposed(QTipLabel2::current));
    // grab renders the label into a pixmap; save returns false if the file cannot be written,
    // which fails the case.
    QVERIFY(QTipLabel2::current->grab().save(sFolder + QStringLiteral("/tooltip.png")));
}

// The child of timerIsFatal: shows a tip and hands its label a timer event.
static int RunFatalChild()
{
    CTestEnvironment env;
    AnnounceChildFolder(env.Folder());
    // No widget is given: the tip is shown on its own, which is enough to make a current label.
    QToolTip2::showText(QPoint(10, 10), QStringLiteral("tip"));
    QTimerEvent event(1);
    // The timer event should trip the label's assertion and end this process before the return.
    QApplication::sendEvent(QTipLabel2::current, &event);
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The fatal child is checked before qExec, so a child run does only its one job and never runs
    // the test cases.
    if (IsFatalChild())
        return RunFatalChild();
    TestToolTip test;
    // Records this file's folder as the test source path for test data lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tooltip.moc"
