// News items in the lobby launcher: smileys as images in place, markup from the network
// as text, items bounded, and a long item with many smileys shown at once.
#include "BidiOrder.h"
#include "CGUI.h"
#include "CLobbyLauncher.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "KeepLinksWhole.h"
#include "CUrlRecorder.h"
#include "LinkKeys.h"
#include "NaviroControl.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>
#include <QFontMetricsF>
#include <memory>

namespace {

struct SShown {
    QString sText;          // images as U+FFFC
    QStringList aImages;    // image names in order
    QStringList aAnchors;   // anchor of every image, empty when none
};

SShown Shown(const QTextDocument* pDoc)
{
    SShown shown;
    shown.sText = pDoc->toPlainText();
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            for (int i = 0; i < fragment.length(); ++i) {
                shown.aImages << format.toImageFormat().name();
                shown.aAnchors << format.anchorHref();
            }
        }
    }
    return shown;
}

// The first link of a document: its block, where it starts in it and its text as shown.
struct SLink {
    QTextBlock block;
    int iStart = -1;
    QString sShown;
    QString sAddress;
};

SLink FirstLink(const QTextDocument* pDoc)
{
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                return {block, it.fragment().position() - block.position(), it.fragment().text(), format.anchorHref()};
        }
    }
    return {};
}

// The lines of its block a link is laid out on, from its first to its last.
QPair<int, int> LinkLines(const SLink& link)
{
    const QTextLayout* pLayout = link.block.layout();
    return {pLayout->lineForTextPosition(link.iStart).lineNumber(),
            pLayout->lineForTextPosition(link.iStart + int(link.sShown.size()) - 1).lineNumber()};
}

const QString SMILE = QStringLiteral("Resources/smileys/smile.png");
const QString SAD = QStringLiteral("Resources/smileys/sad.png");
const QChar IMAGE(QChar::ObjectReplacementCharacter);

} // namespace

class tst_launchernews : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;
    QPointer<CLobbyLauncher> m_pLauncher;

private slots:
    void initTestCase()
    {
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        CGUI::Instance()->SetPassword(QStringLiteral("secret"), false);
        CGUI::Instance()->LoadSmileys();
        QVERIFY(CGUI::Instance()->GetSmileyMap().contains(QStringLiteral(":)")));
    }
    void init()
    {
        m_env.ClearSettings();
        m_env.GetPlatform()->SetBool("User", "Emoticons", true);
        m_env.GetPlatform()->SetBool("User", "BadWords", false);
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        m_pLauncher = new CLobbyLauncher(false);
        m_pLauncher->show();
    }
    void cleanup()
    {
        delete m_pLauncher;
        QCOMPARE(NaviroControl::OpenConnections(QStringLiteral("list")), 0);
    }

    void itemShowsSmileysInPlace_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QStringList>("anchors");
        const QString sHead = QStringLiteral("Head (Src)\n");
        QTest::newRow("no smileys") << QByteArray("plain words") << sHead + "plain words"
                                    << QStringList() << QStringList();
        QTest::newRow("smileys between words") << QByteArray("a :) b :( c :)")
            << sHead + "a " + IMAGE + " b " + IMAGE + " c " + IMAGE << QStringList{SMILE, SAD, SMILE}
            << QStringList{QString(), QString(), QString()};
        QTest::newRow("two lines") << QByteArray(":)\n:(") << sHead + IMAGE + "\n" + IMAGE
                                   << QStringList{SMILE, SAD} << QStringList{QString(), QString()};
        QTest::newRow("non-ASCII") << QByteArray("gr\xc3\xbc\xc3\x9f :) \xe2\x98\xba")
            << sHead + QStringLiteral("gr\u00fc\u00df ") + IMAGE + QStringLiteral(" \u263a") << QStringList{SMILE}
            << QStringList{QString()};
        QTest::newRow("hostile") << QByteArray("<b>\"%1\" & 'x'</b> :) <img src=\"x.png\">")
            << sHead + "<b>\"%1\" & 'x'</b> " + IMAGE + " <img src=\"x.png\">" << QStringList{SMILE}
            << QStringList{QString()};
        QTest::newRow("smiley mark of the service's own") << QByteArray("\xee\x80\x80 :)")
            << sHead + QChar(0xE000) + " " + IMAGE << QStringList{SMILE} << QStringList{QString()};
    }
    void itemShowsSmileysInPlace()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QStringList, images);
        QFETCH(QStringList, anchors);
        m_pLauncher->News("Src", "Head", 0, body.constData());
        const SShown shown = Shown(m_pLauncher->lblNews->document());
        QCOMPARE(shown.sText.trimmed(), text);
        QCOMPARE(shown.aImages, images);
        QCOMPARE(shown.aAnchors, anchors);
        QVERIFY(m_pLauncher->lblNews->textCursor().atEnd());
    }

    // A bidirectional control that a headline, source or body opens reorders only that
    // text: the news after it keeps its order.
    void controlStaysInsideItsItem_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QByteArray>("control");
        for (const char* pPart : {"headline", "source", "body"})
            for (const auto& control : {std::pair{"RLO", "\xe2\x80\xae"}, std::pair{"LRO", "\xe2\x80\xad"},
                                        std::pair{"RLE", "\xe2\x80\xab"}, std::pair{"LRE", "\xe2\x80\xaa"},
                                        std::pair{"RLI", "\xe2\x81\xa7"}, std::pair{"LRI", "\xe2\x81\xa6"},
                                        std::pair{"Hebrew letter", "\xd7\xa9"}})
                QTest::addRow("%s in the %s", control.first, pPart) << QString::fromLatin1(pPart)
                                                                    << QByteArray(control.second);
    }
    void controlStaysInsideItsItem()
    {
        QFETCH(QString, part);
        QFETCH(QByteArray, control);
        const QByteArray aHostile = control + "Rlo" + control + "x :)";
        const QByteArray aPlain("plain");
        m_pLauncher->News(part == QLatin1String("source") ? aHostile.constData() : "Src",
                          part == QLatin1String("headline") ? aHostile.constData() : "Head", 0,
                          part == QLatin1String("body") ? aHostile.constData() : aPlain.constData());
        m_pLauncher->News("Later", "Next", 0, "after words");
        QString sWrong =
            BidiOrder::Check(m_pLauncher->lblNews->document()->toRawText(), false, QStringLiteral("after words"));
        if (sWrong.isEmpty())
            sWrong = BidiOrder::CheckDocument(m_pLauncher->lblNews->document(), QStringLiteral("after words"));
        QVERIFY2(sWrong.isEmpty(), qPrintable(sWrong));
    }

    // A link moves to the next line whole where the line it starts on cannot hold it,
    // at every width of the pane; the address and the text shown stay as they were.
    void linkIsNeverBrokenInside_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::newRow("after the scheme") << QByteArray("Sign up at http://www.kavoria.example/cup before Friday")
                                          << "http://www.kavoria.example/cup" << "http://www.kavoria.example/cup";
        QTest::newRow("without scheme") << QByteArray("results at www.kavoria.example/cup-2026/table?a=b&c=d now")
                                        << "http://www.kavoria.example/cup-2026/table?a=b&c=d"
                                        << "http://www.kavoria.example/cup-2026/table?a=b&c=d";
        QTest::newRow("non-ASCII") << QByteArray("f\xc3\xbcr http://www.kavoria.example/gr\xc3\xbc\xc3\x9f-e/\xe5\xbc\xa0 :)")
                                   << QStringLiteral("http://www.kavoria.example/gr\u00fc\u00df-e/\u5f20")
                                   << "http://www.kavoria.example/gr%C3%BC%C3%9F-e/%E5%BC%A0";
        QTest::newRow("hostile") << QByteArray("see http://x.example/a-b/%1/<b>&\"q\"/\xe2\x80\xae/c-d end")
                                 << QStringLiteral("http://x.example/a-b/%1/<b>&\"q\"/\u202E/c-d")
                                 << "http://x.example/a-b/%251/%3Cb%3E&%22q%22/%E2%80%AE/c-d";
    }
    void linkIsNeverBrokenInside()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, link);
        QFETCH(QString, address);
        m_pLauncher->News("Src", "Head", 0, body.constData());
        QTextDocument* pDoc = m_pLauncher->lblNews->document();
        const SLink shown = FirstLink(pDoc);
        QVERIFY(shown.iStart >= 0);
        QCOMPARE(QUrl(shown.sAddress).toString(QUrl::FullyEncoded), address);
        QCOMPARE(QString(shown.sShown).remove(QChar(0x2060)), link);
        const QFontMetricsF metrics(shown.block.charFormat().font());
        const qreal rLink = metrics.horizontalAdvance(link);
        int iWhole = 0;
        for (int iWidth = 60; iWidth <= 600; iWidth += 3) {
            pDoc->setTextWidth(iWidth);
            pDoc->documentLayout()->documentSize();
            const QPair<int, int> lines = LinkLines(shown);
            // Only a link longer than a whole line may go on over two.
            if (rLink + 8 < iWidth - 2 * pDoc->documentMargin()) {
                QVERIFY2(lines.first == lines.second, qPrintable(QStringLiteral("broken at width %1").arg(iWidth)));
                ++iWhole;
            }
        }
        QVERIFY(iWhole > 10);

        // A copy of it is the address as it reads, with nothing hidden inside.
        QApplication::setActiveWindow(m_pLauncher);
        QVERIFY(QTest::qWaitForWindowActive(m_pLauncher));
        m_pLauncher->lblNews->selectAll();
        m_pLauncher->lblNews->copy();
        QVERIFY2(QGuiApplication::clipboard()->text().contains(link), qPrintable(QGuiApplication::clipboard()->text()));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->html().contains(QChar(0x2060)));
    }

    // The news opens at its first headline however much follows, and at the launcher's
    // least size too the pane holds its words whole: a pane a few letters wide broke
    // "Welcome" inside, and each item scrolled the pane to its end.
    void newsOpensAtItsFirstHeadline_data()
    {
        QTest::addColumn<bool>("least");
        QTest::newRow("as it opens") << false;
        QTest::newRow("at its least size") << true;
    }
    void newsOpensAtItsFirstHeadline()
    {
        QFETCH(bool, least);
        if (least)
            m_pLauncher->resize(1, 1);
        QCoreApplication::processEvents();
        m_pLauncher->News("Dec 12", "Welcome to Kavoria", 0,
                          "Pick a lobby on the left and say hello :)\nRooms fill up fast.");
        for (int i = 0; i < 12; ++i)
            m_pLauncher->News("Dec 10", "Winter Cup", 0, "Sign up before Friday, the brackets close at noon.");
        QCoreApplication::processEvents();
        QTextBrowser* pPane = m_pLauncher->lblNews;
        QVERIFY(pPane->verticalScrollBar()->maximum() > 0);
        QCOMPARE(pPane->verticalScrollBar()->value(), 0);
        // Laid out where lines break between words only, no line is wider than the pane.
        std::unique_ptr<QTextDocument> pWords(pPane->document()->clone());
        QTextOption option = pWords->defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        pWords->setDefaultTextOption(option);
        const int iWidth = pPane->viewport()->width();
        pWords->setTextWidth(iWidth);
        QVERIFY2(pWords->idealWidth() <= iWidth,
                 qPrintable(QStringLiteral("words need %1 in a pane %2 wide").arg(pWords->idealWidth()).arg(iWidth)));
    }

    // A link that a line of the news holds whole as the launcher opens at the desktop's
    // font is held whole at a larger font too: the window opened at the form's size in
    // pixels, the lobby column's titles took more of it as the font grew, and the news
    // was left a line too short for the link, which broke inside.
    void linkHoldsItsLineAsTheLauncherOpens_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("link");
        for (const qreal dScale : {1.0, 1.5}) {
            const char* pFont = dScale == 1.0 ? "desktop font" : "larger font";
            QTest::addRow("%s", pFont) << dScale
                                       << QByteArray("Sign up at http://www.kavoria.example/cup before Friday ;)")
                                       << "http://www.kavoria.example/cup";
            QTest::addRow("%s, non-ASCII", pFont)
                << dScale << QByteArray("f\xc3\xbcr http://kavoria.example/gr\xc3\xbc\xc3\x9f-e/\xe5\xbc\xa0 :)")
                << QStringLiteral("http://kavoria.example/gr\u00fc\u00df-e/\u5f20");
            QTest::addRow("%s, hostile", pFont)
                << dScale << QByteArray("see http://x.example/%1/<b>&\"q\"/\xe2\x80\xae/c end")
                << QStringLiteral("http://x.example/%1/<b>&\"q\"/\u202E/c");
        }
    }
    void linkHoldsItsLineAsTheLauncherOpens()
    {
        QFETCH(qreal, scale);
        QFETCH(QByteArray, body);
        QFETCH(QString, link);
        const QFont desktop = QApplication::font();
        const auto restore = qScopeGuard([&desktop] { QApplication::setFont(desktop); });
        QFont font = desktop;
        font.setPointSizeF(desktop.pointSizeF() * scale);
        QApplication::setFont(font);
        delete m_pLauncher;
        m_pLauncher = new CLobbyLauncher(false);
        m_pLauncher->show();
        QCoreApplication::processEvents();
        m_pLauncher->News("Dec 10", "Winter Cup", 0, body.constData());
        QCoreApplication::processEvents();
        const SLink shown = FirstLink(m_pLauncher->lblNews->document());
        QVERIFY(shown.iStart >= 0);
        QCOMPARE(QString(shown.sShown).remove(QChar(0x2060)), link);
        const QPair<int, int> lines = LinkLines(shown);
        QVERIFY2(lines.first == lines.second,
                 qPrintable(QStringLiteral("broken over lines %1 to %2 of a pane %3 wide, in a window %4 wide")
                                .arg(lines.first).arg(lines.second).arg(m_pLauncher->lblNews->viewport()->width())
                                .arg(m_pLauncher->width())));
    }

    // A keyboard user passes over the news with one Tab either way, however many links
    // it holds; Ctrl+Down selects its first link and Return opens it where a click does.
    void newsByKeys_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("address");
        QTest::newRow("web page") << QByteArray("Sign up at http://www.kavoria.example/cup before Friday")
                                  << "http://www.kavoria.example/cup";
        QTest::newRow("non-ASCII") << QByteArray("f\xc3\xbcr http://www.kavoria.example/gr\xc3\xbc\xc3\x9f-e/\xe5\xbc\xa0 :)")
                                   << "http://www.kavoria.example/gr%C3%BC%C3%9F-e/%E5%BC%A0";
        QTest::newRow("hostile") << QByteArray("see http://x.example/a-b/%1/<b>&\"q\"/\xe2\x80\xae/c-d end")
                                 << "http://x.example/a-b/%251/%3Cb%3E&%22q%22/%E2%80%AE/c-d";
    }
    void newsByKeys()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, address);
        m_pLauncher->News("Src", "Head", 0, body.constData());
        m_pLauncher->News("Src", "More", 0, "http://www.kavoria.example/a and www.kavoria.example/b");
        QApplication::setActiveWindow(m_pLauncher);
        QVERIFY(QTest::qWaitForWindowActive(m_pLauncher));
        QTextBrowser* pNews = m_pLauncher->lblNews;
        const QString sWrong = LinkKeys::TabPassesOver(pNews);
        QVERIFY2(sWrong.isEmpty(), qPrintable(sWrong));
        CUrlRecorder recorder{"http", "https"};
        QStringList& aOpened = recorder.m_aOpened;
        QTest::keyClick(pNews, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(pNews->textCursor().selectionStart(), LinkKeys::FirstLink(pNews->document()));
        QTest::keyClick(pNews, Qt::Key_Return);
        // The link, not the Launch button whose shortcut Return is.
        QVERIFY(m_pLauncher->isVisible());
        QCOMPARE(aOpened, QStringList({address}));
        LinkKeys::ClickAt(pNews, LinkKeys::FirstLink(pNews->document()) + 1);
        QCOMPARE(aOpened, QStringList({address, address}));
    }

    void itemsFollowOneAnother()
    {
        m_pLauncher->News("1", "First", 0, "one :)");
        m_pLauncher->News("2", "Second", 0, "two :(");
        const SShown shown = Shown(m_pLauncher->lblNews->document());
        QVERIFY(shown.sText.indexOf(QLatin1String("First")) < shown.sText.indexOf(QLatin1String("Second")));
        QCOMPARE(shown.aImages, QStringList({SMILE, SAD}));
    }

    void selectionInThePaneIsKept()
    {
        m_pLauncher->News("1", "First", 0, "one :)");
        m_pLauncher->lblNews->selectAll();
        m_pLauncher->News("2", "Second", 0, "two");
        const QString sText = m_pLauncher->lblNews->toPlainText();
        QVERIFY2(sText.contains(QLatin1String("First")) && sText.contains(QLatin1String("Second")), qPrintable(sText));
        QCOMPARE(Shown(m_pLauncher->lblNews->document()).aImages, QStringList({SMILE}));
    }

    void longItemIsBounded()
    {
        // A two-byte character straddles the bound: it is left out whole.
        QByteArray aBody(128 * 1024 - 1, 'b');
        aBody += "\xc3\xbc" + QByteArray(50000, 'z');
        QByteArray aHead(1023, 'h');
        aHead += "\xc3\xa9tail";
        m_pLauncher->News("src", aHead.constData(), 0, aBody.constData());
        const QString sText = m_pLauncher->lblNews->toPlainText();
        QVERIFY(sText.contains(QString(1023, u'h') + QChar(0x2026) + QStringLiteral(" (src)")));
        QVERIFY(sText.contains(QString(128 * 1024 - 1, u'b') + QChar(0x2026)));
        QVERIFY(!sText.contains(QChar(0xFFFD)));
        QVERIFY(!sText.contains(u'z'));
    }

    void hundredKilobytesWithSmileysShowWhole()
    {
        // Every tenth character begins a smiley: about ten thousand images.
        QByteArray aBody;
        const char* const aCodes[] = {":) ", ":( ", ";) ", ":D "};
        for (int i = 0; aBody.size() < 100 * 1024; ++i)
            aBody += QByteArray("news text") + aCodes[i % 4] + (i % 50 == 49 ? "\n" : "");
        aBody.truncate(100 * 1024);
        const int iSmileys = int(aBody.count(":) ") + aBody.count(":( ") + aBody.count(";) ") + aBody.count(":D "));

        QElapsedTimer timer;
        timer.start();
        m_pLauncher->News("src", "Long", 0, aBody.constData());
        m_pLauncher->lblNews->document()->documentLayout()->documentSize();
        const qint64 iMs = timer.elapsed();
        qInfo("100 KB item with %d smileys shown in %lld ms", iSmileys, iMs);
        // Not a measurement (bench/newsbench is): a guard ten times the goal of a second,
        // far below what placing the images one by one in the import takes.
        QVERIFY2(iMs < 10000, qPrintable(QStringLiteral("%1 ms").arg(iMs)));

        const SShown shown = Shown(m_pLauncher->lblNews->document());
        QCOMPARE(shown.aImages.size(), iSmileys);
        QCOMPARE(shown.sText.count(IMAGE), iSmileys);
        QCOMPARE(shown.sText.count(QLatin1String("news text")), aBody.count("news text"));
    }
};

QTEST_MAIN(tst_launchernews)
#include "tst_launchernews.moc"
