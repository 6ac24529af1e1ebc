/*
 * Tests CGUI's macro functions against a folder tree that initTestCase writes under
 * "Resources/Macros" in the working directory. The listing, menu and reading tests all depend on
 * that tree, so initTestCase must run first. readFile writes its own "macro.txt" beside the tree.
 * Each test goes through the one shared CGUI::Instance(). ListMacroFolder, BuildMacroMenu and
 * ReadMacroFile are given paths relative to the macro root that start with "/", or an empty string
 * for the root itself.
 */
#include "CGUI.h"
#include "CTestEnvironment.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

// Macro menus mirror the folder "Resources/Macros"; macro files read as Latin-1 lines.
class TestMacros : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listIsSortedCaseSensitively();
    void menuMirrorsFolder();
    void missingFolderGivesEmptyMenu();
    void readFile_data();
    void readFile();

private:
    // Creates any missing parent folders first, then truncates or creates the file. A QVERIFY
    // failure here returns only from this helper, so the calling test goes on running.
    static void Write(const QString& sPath, const QByteArray& aBytes);
    static QStringList Describe(QMenu* pMenu, const QMap<QAction*, QString>& actions, const QString& sIndent = {});
    CTestEnvironment m_env;
};

void TestMacros::Write(const QString& sPath, const QByteArray& aBytes)
{
    QDir().mkpath(QFileInfo(sPath).path());
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
}

void TestMacros::initTestCase()
{
    // A folder of our own in place of the program's resources.
    QFile::remove(QStringLiteral("Resources"));
    const QString sRoot = QStringLiteral("Resources/Macros/");
    Write(sRoot + "Hello.txt", "Hello %nick%!\r\n");
    Write(sRoot + "Greetings/Hi.txt", "hi");
    Write(sRoot + "Greetings/Deeper/Bye.txt", "bye");
    // A file with no extension: menuMirrorsFolder expects it to appear as a submenu "[NoExt]"
    // rather than as a macro.
    Write(sRoot + "NoExt", "not a folder");
    Write(sRoot + "a.txt.bak", "a");
    // A name that is only an extension. It appears in neither the listing nor the menu the tests
    // expect.
    Write(sRoot + ".txt", "hidden, no title");
    Write(sRoot + "Zed.txt", "z");
    Write(sRoot + "abc.txt", "abc");
    Write(sRoot + "Rock & Roll.txt", "r");
    // A link back up the tree must not make the menu endless.
    QVERIFY(QFile::link(QDir(sRoot).absolutePath(), sRoot + "Greetings/Loop"));
}

void TestMacros::listIsSortedCaseSensitively()
{
    const QStringList aNames = CGUI::Instance()->ListMacroFolder(QString());
    // Sorted by code unit, so capitals come before lower case ("Zed.txt" before "a.txt.bak"). "."
    // and ".." are kept, and ".txt" is left out.
    QCOMPARE(aNames, QStringList({".", "..", "Greetings", "Hello.txt", "NoExt", "Rock & Roll.txt", "Zed.txt", "a.txt.bak",
                                  "abc.txt"}));
    QCOMPARE(CGUI::Instance()->ListMacroFolder(QStringLiteral("/Greetings")), QStringList({".", "..", "Deeper", "Hi.txt", "Loop"}));
    // A folder that does not exist gives an empty list, not the "." and ".." entries.
    QVERIFY(CGUI::Instance()->ListMacroFolder(QStringLiteral("/Nowhere")).isEmpty());
}

// Walks the menu depth first. A submenu becomes "[text]", with its entries indented two more
// spaces. A leaf becomes "text = path", taking its path from the action map, or "?" when the
// action is not in the map.
QStringList TestMacros::Describe(QMenu* pMenu, const QMap<QAction*, QString>& actions, const QString& sIndent)
{
    QStringList aLines;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->menu()) {
            aLines << sIndent + "[" + pAction->text() + "]";
            aLines << Describe(pAction->menu(), actions, sIndent + "  ");
        } else {
            aLines << sIndent + pAction->text() + " = " + actions.value(pAction, QStringLiteral("?"));
        }
    }
    return aLines;
}

void TestMacros::menuMirrorsFolder()
{
    QMenu menu;
    QMap<QAction*, QString> actions;
    CGUI::Instance()->BuildMacroMenu(&menu, QString(), &actions);
    // The text after the first dot is dropped ("a.txt.bak" gives "a"). "&" is doubled so the menu
    // shows it instead of making a shortcut. The link "Loop" appears as a submenu with nothing
    // under it, so the walk ends there.
    const QStringList aExpected{
        "[Greetings]",
        "  [Deeper]",
        "    Bye = /Greetings/Deeper/Bye.txt",
        "  Hi = /Greetings/Hi.txt",
        "  [Loop]",
        "Hello = /Hello.txt",
        "[NoExt]",
        "Rock && Roll = /Rock & Roll.txt",
        "Zed = /Zed.txt",
        "a = /a.txt.bak",
        "abc = /abc.txt",
    };
    QCOMPARE(Describe(&menu, actions), aExpected);
    // Only the seven leaf macros are in the map; submenus add no entry.
    QCOMPARE(actions.size(), 7);
    // The macro path read back gives the file's lines.
    QAction* pHello = actions.key(QStringLiteral("/Hello.txt"));
    // The trailing "\r\n" of Hello.txt yields a last empty line, so two lines come back.
    QCOMPARE(CGUI::Instance()->ReadMacroFile("Resources/Macros" + actions.value(pHello)),
             QStringList({"Hello %nick%!", ""}));
}

void TestMacros::missingFolderGivesEmptyMenu()
{
    QMenu menu;
    QMap<QAction*, QString> actions;
    CGUI::Instance()->BuildMacroMenu(&menu, QStringLiteral("/Nowhere"), &actions);
    QVERIFY(menu.actions().isEmpty());
    QVERIFY(actions.isEmpty());
}

void TestMacros::readFile_data()
{
    QTest::addColumn<QByteArray>("aBytes");
    QTest::addColumn<QStringList>("aLines");
    QTest::newRow("lines") << QByteArray("one\r\ntwo %nick%\n\nthree") << QStringList({"one", "two %nick%", "", "three"});
    QTest::newRow("ends with break") << QByteArray("gg\r\n") << QStringList({"gg", ""});
    // Bytes 0xE9 and 0xBF are read as Latin-1, giving é and ¿.
    QTest::newRow("latin-1") << QByteArray("caf\xe9 \xbf") << QStringList({QStringLiteral("caf\u00e9 \u00bf")});
    // The length 8 is passed so the zero byte stays in the data; reading stops at that byte,
    // leaving only "ab".
    QTest::newRow("stops at zero byte") << QByteArray("ab\0cd\nef", 8) << QStringList({"ab"});
    // An empty file gives one empty line. A missing file gives the same result, as the next check
    // shows.
    QTest::newRow("empty") << QByteArray() << QStringList({""});
}

void TestMacros::readFile()
{
    QFETCH(QByteArray, aBytes);
    QFETCH(QStringList, aLines);
    Write(QStringLiteral("macro.txt"), aBytes);
    QCOMPARE(CGUI::Instance()->ReadMacroFile(QStringLiteral("macro.txt")), aLines);
    QCOMPARE(CGUI::Instance()->ReadMacroFile(QStringLiteral("no such file.txt")), QStringList({""}));
}

QTEST_MAIN(TestMacros)
#include "tst_macros.moc"
