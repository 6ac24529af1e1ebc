#include "CChatWindow.h"
#include "CUrlRecorder.h"
#include "CGUI.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

// The chat view: whole-line history bound in shown and never-shown panes, scrolling
// and the routing of clicked links.
class TestChatView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstLineHasNoBreak();
    void trimsWholeLines_data();
    void trimsWholeLines();
    void readerPlaceIsKept_data();
    void readerPlaceIsKept();
    void repaintsAfterAppend();
    void hiddenTabThenShown();
    void burstLaidOutOnce_data();
    void burstLaidOutOnce();
    void imagesAsTheImportPlacesThem_data();
    void imagesAsTheImportPlacesThem();
    void oneLineTwoPanes_data();
    void oneLineTwoPanes();
    void heightHint();
    void setup();
    void linksInTheSkinColour();
    void linkRouting_data();
    void linkRouting();
    void playerLinks();
    void clickedPlayerLinksKeepTheName_data();
    void clickedPlayerLinksKeepTheName();
    void clickedProgramLinksKeepTheirText_data();
    void clickedProgramLinksKeepTheirText();
    void returnOnASelectedLink_data();
    void returnOnASelectedLink();
    void linksWalkedInOrder();
    void tabLeavesTheView_data();
    void tabLeavesTheView();

private:
    CTestEnvironment m_env;
    CTestEnvironment* m_pEnv = &m_env;
    CUrlRecorder m_recorder;
};

static const char* const SCHEMES[] = {"http", "https", "file", "ftp", "mailto", "javascript", "kavo", "smb"};

void TestChatView::initTestCase()
{
    for (const char* pScheme : SCHEMES)
        QDesktopServices::setUrlHandler(QString::fromLatin1(pScheme), &m_recorder, "open");
}

void TestChatView::cleanupTestCase()
{
    for (const char* pScheme : SCHEMES)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(pScheme));
}

void TestChatView::firstLineHasNoBreak()
{
    CChatWindow view;
    SetupChatView(&view, nullptr, nullptr);
    AppendChat(&view, QStringLiteral("<b>one</b>"));
    QCOMPARE(view.toPlainText(), QStringLiteral("one"));
    AppendChat(&view, QStringLiteral("two"));
    QCOMPARE(view.toPlainText(), QStringLiteral("one\ntwo"));
}

void TestChatView::trimsWholeLines_data()
{
    QTest::addColumn<QStringList>("aLines");
    QTest::addColumn<bool>("bShown");
    QTest::addColumn<int>("iBound");

    QStringList aShort;
    for (int i = 0; i < 400; ++i)
        aShort << QStringLiteral("<font color=\"#ff0000\">player%1:</font> hello there :) line %1").arg(i);
    // Long lines wrap many times on screen; wrapping must not change what is dropped.
    QStringList aLong;
    for (int i = 0; i < 60; ++i)
        aLong << QStringLiteral("%1 ").arg(i) + QString(430, QLatin1Char('w')) + QStringLiteral(" word word word word");
    QStringList aMixed;
    for (int i = 0; i < 80; ++i) {
        if (i % 7 == 0)
            aMixed << QStringLiteral("multi %1<br>second part<br>third part").arg(i);
        else if (i % 11 == 0)
            aMixed << QStringLiteral("<p>para %1</p><p>more</p>").arg(i);
        else if (i % 13 == 0)
            aMixed << QString(3200, QLatin1Char('x')) + QString::number(i);
        else
            aMixed << QStringLiteral("line %1 ").arg(i) + QString(i * 7, QLatin1Char('y'));
    }
    for (bool bShown : {true, false}) {
        const char* pView = bShown ? "shown" : "never shown";
        QTest::addRow("short lines, %s", pView) << aShort << bShown << CHAT_HISTORY_CHARS;
        QTest::addRow("long wrapped lines, %s", pView) << aLong << bShown << CHAT_HISTORY_CHARS;
        QTest::addRow("breaks, paragraphs and huge lines, %s", pView) << aMixed << bShown << CHAT_HISTORY_CHARS;
    }
    // The bound the settings give.
    QTest::newRow("short lines, 200 kept") << aShort << true << 200;
    QTest::newRow("breaks, paragraphs and huge lines, 200 kept") << aMixed << true << 200;
    QTest::newRow("short lines, 10000 kept") << aShort << true << 10000;
    QTest::newRow("long wrapped lines, 1 kept") << aLong << false << 1;
}

// Checks every append against a model of the stored text: lines as plain text,
// whole lines dropped from the top before a new one until at most the bound were left.
void TestChatView::trimsWholeLines()
{
    QFETCH(QStringList, aLines);
    QFETCH(bool, bShown);
    QFETCH(int, iBound);
    CGUI::Instance()->SetChatHistory(iBound);
    const auto restore = qScopeGuard([] { CGUI::Instance()->SetChatHistory(CHAT_HISTORY_CHARS); });
    QWidget window;
    CChatWindow* pView = new CChatWindow(&window);
    pView->setGeometry(0, 0, 160, 120);
    SetupChatView(pView, nullptr, nullptr);
    if (bShown) {
        window.resize(170, 130);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QStringList aModel;
    auto modelLength = [&aModel]() {
        int n = 0;
        for (const QString& sLine : aModel)
            n += int(sLine.size());
        return aModel.isEmpty() ? 0 : n + int(aModel.size()) - 1;
    };
    for (const QString& sLine : aLines) {
        const int iEnd = modelLength();
        if (iEnd > iBound) {
            int iGone = 0;
            while (!aModel.isEmpty() && iGone < iEnd - iBound)
                iGone += int(aModel.takeFirst().size()) + 1;
        }
        aModel << QTextDocumentFragment::fromHtml(sLine).toPlainText();
        AppendChat(pView, sLine);
        QCOMPARE(pView->toPlainText(), aModel.join(QLatin1Char('\n')));
        QVERIFY(modelLength() - int(aModel.last().size()) <= iBound + 1);
    }
    QVERIFY(pView->document()->characterCount() < iBound + 3300);
    QVERIFY(!pView->document()->isUndoRedoEnabled());
}

// Sizes the window takes before the next line comes: a resize moves the bottom, and
// only the reader's own scrolling takes the view away from following the lines.
void TestChatView::readerPlaceIsKept_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::newRow("as it is") << QList<QSize>();
    QTest::newRow("grown and restored") << QList<QSize>({QSize(400, 300), QSize(200, 80)});
    QTest::newRow("lower") << QList<QSize>({QSize(200, 50)});
    QTest::newRow("narrower, more lines wrap") << QList<QSize>({QSize(60, 80)});
    QTest::newRow("wider, fewer lines wrap") << QList<QSize>({QSize(60, 80), QSize(300, 80)});
}

void TestChatView::readerPlaceIsKept()
{
    QFETCH(QList<QSize>, sizes);
    CChatWindow view;
    SetupChatView(&view, nullptr, nullptr);
    view.resize(200, 80);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar* pBar = view.verticalScrollBar();
    auto resizes = [&] {
        for (const QSize& size : sizes) {
            view.resize(size);
            QCoreApplication::processEvents();
        }
    };
    for (int i = 0; i < 30; ++i)
        AppendChat(&view, QStringLiteral("line %1 ").arg(i) + QString(i % 3 * 4, QLatin1Char('w')));
    QVERIFY(pBar->maximum() > 0);
    QCOMPARE(pBar->value(), pBar->maximum());
    // At the bottom: follows the newest line.
    resizes();
    QCOMPARE(pBar->value(), pBar->maximum());
    AppendChat(&view, QStringLiteral("newest"));
    QCOMPARE(pBar->value(), pBar->maximum());
    QVERIFY(view.textCursor().atEnd());
    // Scrolled up: keeps the place and the cursor.
    view.resize(200, 80);
    QCoreApplication::processEvents();
    pBar->setValue(5);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(3);
    view.setTextCursor(cursor);
    pBar->setValue(5);
    resizes();
    const int iPlace = pBar->value();
    QVERIFY(iPlace < pBar->maximum());
    AppendChat(&view, QStringLiteral("another"));
    QCOMPARE(pBar->value(), iPlace);
    QCOMPARE(view.textCursor().position(), 3);
    // Scrolled back down by the reader: follows again.
    pBar->setValue(pBar->maximum());
    resizes();
    AppendChat(&view, QStringLiteral("last"));
    QCOMPARE(pBar->value(), pBar->maximum());
}

// The view holds its repaints back while a line goes in, and only then: afterwards it
// repaints as before, and a caller that had held them back keeps them held.
void TestChatView::repaintsAfterAppend()
{
    CChatWindow view;
    SetupChatView(&view, nullptr, nullptr);
    view.resize(200, 80);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 200; ++i)
        AppendChat(&view, QStringLiteral("line %1 ").arg(i) + QString(i % 40, QLatin1Char('z')));
    QVERIFY(view.updatesEnabled());
    QVERIFY(view.viewport()->updatesEnabled());
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    view.viewport()->setUpdatesEnabled(false);
    AppendChat(&view, QStringLiteral("held"));
    QVERIFY(!view.viewport()->updatesEnabled());
    view.viewport()->setUpdatesEnabled(true);
    QVERIFY(view.toPlainText().endsWith(QLatin1String("\nheld")));
}

// A pane on a tab that is not the current one (never shown, or shown and left) takes
// the same lines as the shown pane, and once its tab comes up it shows the newest.
void TestChatView::hiddenTabThenShown()
{
    QTabWidget tabs;
    tabs.resize(300, 150);
    auto* pShown = new CChatWindow;
    auto* pHidden = new CChatWindow;
    SetupChatView(pShown, nullptr, nullptr);
    SetupChatView(pHidden, nullptr, nullptr);
    tabs.addTab(pShown, QStringLiteral("All"));
    tabs.addTab(pHidden, QStringLiteral("Lobby"));
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QVERIFY(!pHidden->isVisible());
    const QString sImg = QStringLiteral("<img src=\"Resources/smileys/smile.png\">");
    auto feed = [&](int iFrom, int iTo) {
        for (int i = iFrom; i < iTo; ++i) {
            const QString sLine = i % 9 == 0 ? QStringLiteral("<p>para %1</p><p>more</p>").arg(i)
                                             : QStringLiteral("<a href=\"?p%1\">p%1</a>: hi ").arg(i) + sImg + QString(i % 50, QLatin1Char('q'));
            AppendChat(pShown, sLine);
            AppendChat(pHidden, sLine);
        }
    };
    for (int iRound = 0; iRound < 2; ++iRound) {
        feed(iRound * 150, iRound * 150 + 150);
        QCOMPARE(pHidden->toPlainText(), pShown->toPlainText());
        QCOMPARE(pHidden->document()->toHtml(), pShown->document()->toHtml());
        tabs.setCurrentIndex(1);
        QVERIFY(pHidden->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QCoreApplication::processEvents();
        QScrollBar* pBar = pHidden->verticalScrollBar();
        QVERIFY(pBar->maximum() > 0);
        QCOMPARE(pBar->value(), pBar->maximum());
        QVERIFY(pHidden->textCursor().atEnd());
        // Shown, it follows new lines as the other pane did.
        AppendChat(pHidden, QStringLiteral("while shown"));
        AppendChat(pShown, QStringLiteral("while shown"));
        QCOMPARE(pBar->value(), pBar->maximum());
        tabs.setCurrentIndex(0);
        QVERIFY(!pHidden->isVisible());
    }
    // A reader who scrolled up before leaving the tab finds the place again.
    tabs.setCurrentIndex(1);
    pHidden->verticalScrollBar()->setValue(5);
    tabs.setCurrentIndex(0);
    feed(300, 320);
    tabs.setCurrentIndex(1);
    QCoreApplication::processEvents();
    QCOMPARE(pHidden->verticalScrollBar()->value(), 5);
}

// A pass of the event loop that brings more than a history's worth of lines lays the
// view out once, when the pass ends: the text, the layout, the reader's place and the
// cursor then are those of the same lines given one pass each.
void TestChatView::burstLaidOutOnce_data()
{
    QTest::addColumn<bool>("bScrolledAway");
    QTest::newRow("following") << false;
    QTest::newRow("scrolled away") << true;
}

void TestChatView::burstLaidOutOnce()
{
    QFETCH(bool, bScrolledAway);
    QWidget window;
    window.resize(500, 200);
    auto* pBurst = new CChatWindow(&window);
    auto* pSteady = new CChatWindow(&window);
    for (CChatWindow* pView : {pBurst, pSteady}) {
        SetupChatView(pView, nullptr, nullptr);
        pView->resize(240, 160);
    }
    pSteady->move(250, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString sImg = QStringLiteral("<img src=\"Resources/smileys/smile.png\">");
    auto line = [&](int i) {
        return i % 9 == 0 ? QStringLiteral("<p>para %1</p><p>more \u00e4\u540d &lt;b&gt;</p>").arg(i)
                          : QStringLiteral("<a href=\"?p%1\">p%1</a>: hi ").arg(i) + sImg + QString(i % 70, QLatin1Char('q'));
    };
    for (int i = 0; i < 60; ++i) {
        AppendChat(pBurst, line(i));
        AppendChat(pSteady, line(i));
        QCoreApplication::processEvents();
    }
    QTextCursor selection(pBurst->document());
    // Well down, where a range still short would cut the place.
    const int iPlace = pSteady->verticalScrollBar()->maximum() - 20;
    QVERIFY(iPlace > 100);
    if (bScrolledAway) {
        // A reader up in the history, with a selection.
        for (CChatWindow* pView : {pBurst, pSteady}) {
            selection = QTextCursor(pView->document());
            selection.setPosition(2);
            selection.setPosition(5, QTextCursor::KeepAnchor);
            pView->setTextCursor(selection);
            pView->verticalScrollBar()->setValue(iPlace);
        }
    }
    for (int i = 60; i < 260; ++i)
        AppendChat(pBurst, line(i));
    // Not laid out line by line: the newest line has no layout until the pass ends.
    QCOMPARE(pBurst->document()->lastBlock().layout()->lineCount(), 0);
    for (int i = 60; i < 260; ++i) {
        AppendChat(pSteady, line(i));
        QCoreApplication::processEvents();
    }
    QCOMPARE(pBurst->document()->toHtml(), pSteady->document()->toHtml());
    QCoreApplication::processEvents();
    QVERIFY(pBurst->document()->lastBlock().layout()->lineCount() > 0);
    QCOMPARE(pBurst->document()->size(), pSteady->document()->size());
    QScrollBar* pBar = pBurst->verticalScrollBar();
    QVERIFY(pBar->maximum() > 0);
    QCOMPARE(pBar->maximum(), pSteady->verticalScrollBar()->maximum());
    QCOMPARE(pBar->value(), bScrolledAway ? iPlace : pBar->maximum());
    QCOMPARE(pBar->value(), pSteady->verticalScrollBar()->value());
    QCOMPARE(pBurst->textCursor().position(), pSteady->textCursor().position());
    QCOMPARE(pBurst->textCursor().anchor(), pSteady->textCursor().anchor());
    QCOMPARE(pBurst->textCursor().atEnd(), !bScrolledAway);
    // The next line, in a pass of its own, is laid out at once.
    AppendChat(pBurst, QStringLiteral("single"));
    QVERIFY(pBurst->document()->lastBlock().layout()->lineCount() > 0);
    QCOMPARE(pBar->value(), bScrolledAway ? iPlace : pBar->maximum());
}

void TestChatView::imagesAsTheImportPlacesThem_data()
{
    QTest::addColumn<QString>("sHtml");
    const QString sImg = QStringLiteral("<img src=\"Resources/smileys/smile.png\">");
    QTest::newRow("coloured") << "<font color=\"#ff0000\">a " + sImg + " b " + sImg + "</font> c";
    QTest::newRow("in a link") << "<a href=\"?bob\">bob " + sImg + "</a>: hi";
    QTest::newRow("many") << QString("<b>" + sImg + " </b>").repeated(300);
    QTest::newRow("other image form") << QStringLiteral("x <img src=\"a.png\" width=\"5\"> ") + sImg;
    QTest::newRow("escaped path") << QStringLiteral("<img src=\"Resources/a&amp;b.png\"> y");
    QTest::newRow("user's own mark") << QStringLiteral("\ue000 ") + sImg;
    QTest::newRow("no images") << QStringLiteral("<i>plain</i>");
}

// Lines with the pipeline's images end up exactly as the HTML import alone makes them.
void TestChatView::imagesAsTheImportPlacesThem()
{
    QFETCH(QString, sHtml);
    CChatWindow view;
    SetupChatView(&view, nullptr, nullptr);
    CChatWindow reference;
    SetupChatView(&reference, nullptr, nullptr);
    AppendChat(&view, QStringLiteral("first"));
    AppendChat(&view, sHtml);
    QTextCursor cursor(reference.document());
    cursor.insertHtml(QStringLiteral("first"));
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertHtml(sHtml);
    QCOMPARE(view.document()->toHtml(), reference.document()->toHtml());
}

void TestChatView::oneLineTwoPanes_data()
{
    QTest::addColumn<QString>("sStyleSheet");
    QTest::addColumn<int>("iPointSize");
    QTest::newRow("alike") << QString() << 0;
    QTest::newRow("style sheet of its own") << QStringLiteral("b { color: #ff0000; } p { margin-left: 30px; }") << 0;
    QTest::newRow("font of its own") << QString() << 23;
}

// The same line handed to two panes ends up in each as that pane alone would import
// it, whichever pane takes it first, though their documents are set up apart.
void TestChatView::oneLineTwoPanes()
{
    QFETCH(QString, sStyleSheet);
    QFETCH(int, iPointSize);
    const QStringList aLines = {QStringLiteral("<b>bold</b> <a href=\"?bob\">bob</a>: hi"),
                                QStringLiteral("<p>para</p><p><b>more</b></p>"),
                                QStringLiteral("<font color=\"#00ff00\">x</font> <img src=\"Resources/smileys/smile.png\"> y"),
                                QStringLiteral("<big>big</big> <small>small</small>")};
    auto setUp = [&](CChatWindow& view, bool bOwn) {
        SetupChatView(&view, nullptr, nullptr);
        if (bOwn && !sStyleSheet.isEmpty())
            view.document()->setDefaultStyleSheet(sStyleSheet);
        if (bOwn && iPointSize) {
            QFont font = view.document()->defaultFont();
            font.setPointSize(iPointSize);
            view.document()->setDefaultFont(font);
        }
    };
    for (bool bOwnFirst : {false, true}) {
        CChatWindow plain, own, plainReference, ownReference;
        setUp(plain, false);
        setUp(own, true);
        setUp(plainReference, false);
        setUp(ownReference, true);
        for (const QString& sLine : aLines) {
            AppendChat(bOwnFirst ? &own : &plain, sLine);
            AppendChat(bOwnFirst ? &plain : &own, sLine);
            for (CChatWindow* pReference : {&plainReference, &ownReference}) {
                QTextCursor cursor(pReference->document());
                cursor.movePosition(QTextCursor::End);
                if (!pReference->document()->isEmpty())
                    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
                cursor.insertHtml(sLine);
            }
        }
        // The view marks the blocks that continue a line; the import alone does not.
        auto html = [](CChatWindow& view) {
            return view.document()->toHtml().remove(QRegularExpression(QStringLiteral(" -qt-user-state:\\d+;")));
        };
        QCOMPARE(html(plain), html(plainReference));
        QCOMPARE(html(own), html(ownReference));
        if (!sStyleSheet.isEmpty() || iPointSize)
            QVERIFY(html(plain) != html(own));
    }
}

void TestChatView::heightHint()
{
    CChatWindow view;
    const QSize hint = view.sizeHint();
    const QSize minimum = view.minimumSizeHint();
    view.SetHeightHint(60);
    QCOMPARE(view.sizeHint(), QSize(hint.width(), 60));
    QCOMPARE(view.minimumSizeHint(), QSize(minimum.width(), 60));
}

void TestChatView::setup()
{
    CChatWindow view;
    view.setOpenLinks(true);
    view.setOpenExternalLinks(true);
    SetupChatView(&view, nullptr, nullptr);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!view.openLinks());
    QVERIFY(!view.openExternalLinks());
    QVERIFY(!view.acceptRichText());
    QVERIFY(!view.GetPlayerList());
    QVERIFY(!view.GetPrivateChat());
}

// Qt's HTML import colours anchors from the application palette, not the view's: the skin's
// colour must reach the document, also under an application style sheet.
void TestChatView::linksInTheSkinColour()
{
    CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color")); // the skin, as before any window
    const QColor skin = QColor::fromString(
        CGUI::Instance()->GetStyle(QStringLiteral("ChatMessages"), QStringLiteral("link-color"), false));
    QVERIFY(skin.isValid());
    qApp->setStyleSheet(QStringLiteral("QTextBrowser { color: #dbeaf0; background: #0b1c2c; }"));
    CChatWindow view;
    SetupChatView(&view, nullptr, nullptr);
    view.show();
    AppendChat(&view, QStringLiteral("<a href=\"http://kavo.example/\">http://kavo.example/</a>"));
    qApp->setStyleSheet(QString());
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::NextCharacter);
    QVERIFY(cursor.charFormat().isAnchor());
    QCOMPARE(cursor.charFormat().foreground().color(), skin);
}

void TestChatView::linkRouting_data()
{
    QTest::addColumn<QString>("sLink");
    QTest::addColumn<QString>("sOpened");
    QTest::addColumn<bool>("bProgramLink");
    QTest::newRow("http") << "http://kavoria.net/a?b=1" << "http://kavoria.net/a?b=1" << false;
    QTest::newRow("https") << "https://kavoria.net/" << "https://kavoria.net/" << false;
    QTest::newRow("upper-case scheme") << "HTTP://kavoria.net/" << "http://kavoria.net/" << false;
    QTest::newRow("kavo") << "kavo://h:99/?game=3" << "" << true;
    QTest::newRow("file") << "file:///etc/passwd" << "" << false;
    QTest::newRow("ftp") << "ftp://a.b/c" << "" << false;
    QTest::newRow("javascript") << "javascript://x/%0aalert(1)" << "" << false;
    QTest::newRow("smb") << "smb://host/share" << "" << false;
    QTest::newRow("relative") << "foo/bar" << "" << false;
    QTest::newRow("player without list") << "?bob" << "" << false;
}

void TestChatView::linkRouting()
{
    QFETCH(QString, sLink);
    QFETCH(QString, sOpened);
    QFETCH(bool, bProgramLink);
    CChatWindow view;
    SetupChatView(&view, nullptr, nullptr);
    m_recorder.m_aOpened.clear();
    view.anchorClicked(QUrl(sLink));
    QCOMPARE(m_recorder.m_aOpened.size(), sOpened.isEmpty() ? 0 : 1);
    if (!sOpened.isEmpty())
        QCOMPARE(QUrl(m_recorder.m_aOpened.first()).toString(), sOpened);
    const QString sLog = m_pEnv->ReadLog();
    QVERIFY(sLog.contains(QStringLiteral("Link to %1 clicked").arg(QUrl(sLink).toString())));
    QCOMPARE(sLog.contains(QStringLiteral("Clicked Link: %1").arg(sLink)), bProgramLink);
}

void TestChatView::playerLinks()
{
    // The owners are only remembered by the view, never used by it: markers will do.
    int aMarkers[2] = {};
    auto* pList = reinterpret_cast<CPlayerList*>(&aMarkers[0]);
    auto* pDialog = reinterpret_cast<PrivateChatDlg*>(&aMarkers[1]);

    CChatWindow lobbyView;
    SetupChatView(&lobbyView, pList, nullptr);
    QCOMPARE(lobbyView.GetPlayerList(), pList);
    QSignalSpy lobbySpy(&lobbyView, &CChatWindow::playerNameClicked);
    QSignalSpy lobbyPrivateSpy(&lobbyView, &CChatWindow::privateNameClicked);
    lobbyView.anchorClicked(QUrl(QStringLiteral("?Some Player")));
    QCOMPARE(lobbySpy.size(), 1);
    QCOMPARE(lobbySpy.first().at(0).toString(), QStringLiteral("Some Player"));
    QCOMPARE(lobbySpy.first().at(1).toBool(), false);
    QCOMPARE(lobbySpy.first().at(2).toBool(), false);
    QCOMPARE(lobbyPrivateSpy.size(), 0);

    // The keys held at the click decide what the owner does with the name.
    lobbyView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lobbyView));
    QTest::keyPress(&lobbyView, Qt::Key_Control, Qt::ControlModifier);
    lobbyView.anchorClicked(QUrl(QStringLiteral("?bob")));
    QTest::keyPress(&lobbyView, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    lobbyView.anchorClicked(QUrl(QStringLiteral("?bob")));
    QTest::keyRelease(&lobbyView, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(&lobbyView, Qt::Key_Control, Qt::NoModifier);
    lobbyView.anchorClicked(QUrl(QStringLiteral("?bob")));
    QCOMPARE(lobbySpy.size(), 4);
    QCOMPARE(lobbySpy.at(1).mid(1), QVariantList({true, false}));
    QCOMPARE(lobbySpy.at(2).mid(1), QVariantList({true, true}));
    QCOMPARE(lobbySpy.at(3).mid(1), QVariantList({false, false}));

    // A private chat's view never reaches a player list, even when it has one.
    CChatWindow privateView;
    SetupChatView(&privateView, pList, pDialog);
    QSignalSpy privateSpy(&privateView, &CChatWindow::privateNameClicked);
    QSignalSpy privateListSpy(&privateView, &CChatWindow::playerNameClicked);
    privateView.anchorClicked(QUrl(QStringLiteral("?bob")));
    QCOMPARE(privateSpy.size(), 1);
    QCOMPARE(privateSpy.first().at(0).toString(), QStringLiteral("bob"));
    QCOMPARE(privateListSpy.size(), 0);
    QCOMPARE(m_recorder.m_aOpened.size(), 0);
}

// The point of the view's viewport over the first anchor with the target.
static QPoint AnchorPoint(CChatWindow& view, const QString& sTarget)
{
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != sTarget || fragment.length() < 2)
                continue;
            QTextCursor cursor(view.document());
            cursor.setPosition(fragment.position() + 1);
            return view.cursorRect(cursor).center() + QPoint(1, 0);
        }
    }
    return QPoint(-1, -1);
}

static void Click(CChatWindow& view, const QString& sTarget)
{
    const QPoint point = AnchorPoint(view, sTarget);
    QVERIFY2(point.x() >= 0, qPrintable(sTarget));
    QCOMPARE(view.anchorAt(point), sTarget);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void TestChatView::clickedPlayerLinksKeepTheName_data()
{
    QTest::addColumn<QString>("sTarget");
    QTest::addColumn<QString>("sName");
    // Names as the line templates put them into links.
    const QStringList aNames = {QStringLiteral("50%off"), QStringLiteral("Some Player"), QStringLiteral("J\u00fcrgen"),
                                QStringLiteral("\u540d\u524d\U0001F600"), QStringLiteral("<b>\"x\"</b>&amp;"),
                                QStringLiteral("%1 %25 %zz"), QStringLiteral("a'b#c?d&e=f/g"), QStringLiteral("%")};
    for (const QString& sName : aNames)
        QTest::addRow("encoded: %s", qPrintable(sName)) << PlayerLinkTarget(sName) << sName;
    // Targets made before names were encoded, as lines of older peers may hold them.
    QTest::newRow("raw percent") << QStringLiteral("?50%off") << QStringLiteral("50%off");
    QTest::newRow("raw blank") << QStringLiteral("?Some Player") << QStringLiteral("Some Player");
    QTest::newRow("raw non-ASCII") << QStringLiteral("?J\u00fcrgen") << QStringLiteral("J\u00fcrgen");
}

// A click on the name reaches the owners with the name as it was put in, in a
// lobby's view and in a private chat's.
void TestChatView::clickedPlayerLinksKeepTheName()
{
    QFETCH(QString, sTarget);
    QFETCH(QString, sName);
    int aMarkers[2] = {};
    auto* pList = reinterpret_cast<CPlayerList*>(&aMarkers[0]);
    auto* pDialog = reinterpret_cast<PrivateChatDlg*>(&aMarkers[1]);
    for (PrivateChatDlg* pOwner : {static_cast<PrivateChatDlg*>(nullptr), pDialog}) {
        CChatWindow view;
        view.resize(400, 200);
        SetupChatView(&view, pList, pOwner);
        AppendChat(&view, QStringLiteral("<a href=\"%1\">player</a>: hi").arg(sTarget.toHtmlEscaped()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy lobbySpy(&view, &CChatWindow::playerNameClicked);
        QSignalSpy privateSpy(&view, &CChatWindow::privateNameClicked);
        Click(view, sTarget);
        QSignalSpy& spy = pOwner ? privateSpy : lobbySpy;
        QCOMPARE(lobbySpy.size() + privateSpy.size(), 1);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().at(0).toString(), sName);
    }
}

void TestChatView::clickedProgramLinksKeepTheirText_data()
{
    QTest::addColumn<QString>("sLink");
    QTest::newRow("capital host") << QStringLiteral("kavo://MyHost:99/?game=3");
    QTest::newRow("capitals only") << QStringLiteral("kavo://LOBBY.Example:8080");
    QTest::newRow("non-ASCII host") << QStringLiteral("kavo://M\u00fcnchen:99/?game=1");
    QTest::newRow("query with percent and amp") << QStringLiteral("kavo://Host:99/?a=50%off&game=2");
    QTest::newRow("markup and %1") << QStringLiteral("kavo://H<b>\"%1\":99/?x=&amp;");
}

// A program link typed into a line reaches the GUI manager as it was typed: the link
// grammar matches hosts case-sensitively.
void TestChatView::clickedProgramLinksKeepTheirText()
{
    QFETCH(QString, sLink);
    m_pEnv->GetPlatform()->SetBool("User", "Emoticons", false);
    m_pEnv->GetPlatform()->SetBool("User", "BadWords", false);
    const QString sHtml = CGUI::Instance()->FormatMessage(sLink);
    CChatWindow view;
    view.resize(600, 200);
    SetupChatView(&view, nullptr, nullptr);
    AppendChat(&view, sHtml);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The anchor covers the run of the link without blanks.
    const QString sTarget = sLink.section(QLatin1Char(' '), 0, 0);
    Click(view, sTarget);
    QVERIFY2(m_pEnv->ReadLog().contains(QStringLiteral("Clicked Link: %1\n").arg(sTarget)), qPrintable(m_pEnv->ReadLog().right(300)));
}

void TestChatView::returnOnASelectedLink_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("Ctrl+Down, a percent sign") << int(Qt::Key_Down) << QStringLiteral("50%off");
    QTest::newRow("Ctrl+Up, non-ASCII") << int(Qt::Key_Up) << QStringLiteral("Zo\u00eb \u00dcn\u00efcode");
    QTest::newRow("Ctrl+Down, hostile") << int(Qt::Key_Down) << QStringLiteral("<b>%1</b> & \"q\" \u202eevil");
}

// The keyboard's way to a link: Ctrl+Down or Ctrl+Up selects it, Return activates it.
void TestChatView::returnOnASelectedLink()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    int iMarker = 0;
    CChatWindow view;
    view.resize(400, 200);
    SetupChatView(&view, reinterpret_cast<CPlayerList*>(&iMarker), nullptr);
    AppendChat(&view, QStringLiteral("<a href=\"%1\">%2</a>: hi").arg(PlayerLinkTarget(name), name.toHtmlEscaped()));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QSignalSpy spy(&view, &CChatWindow::playerNameClicked);
    QTest::keyClick(&view, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(view.textCursor().hasSelection());
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toString(), name);
}

// Ctrl+Up starts at the newest link, Ctrl+Down at the top of the lines in view; each
// goes on from the link selected and stops at the last one.
void TestChatView::linksWalkedInOrder()
{
    CChatWindow view;
    view.resize(400, 120);
    SetupChatView(&view, nullptr, nullptr);
    for (int i = 0; i < 30; ++i)
        AppendChat(&view, QStringLiteral("line %1 <a href=\"http://x.example/%1\">link %1</a> and "
                                         "<a href=\"http://x.example/%1b\">more</a>").arg(i));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    auto selected = [&view] {
        const QTextCursor cursor = view.textCursor();
        return cursor.selectedText();
    };
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(selected(), QStringLiteral("more"));
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(selected(), QStringLiteral("link 29"));
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(selected(), QStringLiteral("more"));
    QCOMPARE(view.textCursor().selectionEnd(), view.document()->characterCount() - 1);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(selected(), QStringLiteral("more"));
    QTest::keyClick(&view, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(selected(), QStringLiteral("link 23"));
    QVERIFY(view.viewport()->rect().contains(view.cursorRect()));
    // From the top of the view, once the reader has scrolled there.
    view.verticalScrollBar()->setValue(0);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(selected(), QStringLiteral("link 0"));
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

void TestChatView::tabLeavesTheView_data()
{
    QTest::addColumn<bool>("back");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// Tab leaves the view in one press, however many links it holds, as it leaves a list.
void TestChatView::tabLeavesTheView()
{
    QFETCH(bool, back);
    QWidget window;
    QLineEdit before(&window);
    CChatWindow view(&window);
    QLineEdit after(&window);
    before.setGeometry(0, 0, 400, 20);
    view.setGeometry(0, 20, 400, 200);
    after.setGeometry(0, 220, 400, 20);
    SetupChatView(&view, nullptr, nullptr);
    for (int i = 0; i < 20; ++i)
        AppendChat(&view, QStringLiteral("<a href=\"http://x.example/%1\">%1</a>").arg(i));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view.setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), &view);
    QTest::keyClick(&view, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), back ? &before : &after);
    // Coming back by the keys, the view takes them again.
    QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Tab : Qt::Key_Backtab,
                    back ? Qt::NoModifier : Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &view);
}

QTEST_MAIN(TestChatView)
#include "tst_chatview.moc"
