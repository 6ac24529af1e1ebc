// The skin style sheet: loading, parsing, the lookups, and a missing required style.
#include "CGUI.h"
#include "../guisupport/CGUITestAccess.h"
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include "CTestEnvironment.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs these private slots in the order they are declared, feeding each one the rows of
// its _data slot. They all share the one CGUI instance, so state carries from one test to the
// next: the theme folder and the main style map that CGUITestAccess sets stay in place for the
// tests that follow.
class TestGUIStyle : public QObject {
    Q_OBJECT
private slots:
    // This slot must stay first: it relies on no earlier lookup in this process having set the
    // theme folder.
    void skinLoadsBeforeFirstPass();
    void parse_data();
    void parse();
    void parseMergesAndReplaces();
    void loadReplacesTemplateAndStopsAtNul();
    void lookups();
    void rect_data();
    void rect();
    void rectBlanksAroundNumbers();
    void vividSkinAnswersEveryLookup();
    void missingRequiredStyle_data();
    void missingRequiredStyle();

private:
    // This writes into the folder that the theme folder "Template/Test/" names under
    // m_env.Folder(), so LoadStyleSheet can read the file back.
    void WriteSkinFile(const QString& sName, const QByteArray& aData);
    CTestEnvironment m_env;
};

void TestGUIStyle::WriteSkinFile(const QString& sName, const QByteArray& aData)
{
    QDir(m_env.Folder()).mkpath(QStringLiteral("Template/Test"));
    QFile file(m_env.Folder() + QStringLiteral("/Template/Test/") + sName);
    // A QVERIFY in a void helper only returns from the helper; the calling test goes on and its
    // later checks report the failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(aData);
}

void TestGUIStyle::skinLoadsBeforeFirstPass()
{
    // No start-up pass has run in this process: a window's lookup still finds the user's skin.
    QCOMPARE(CGUI::Instance()->GetThemeFolder(), QString());
    // This lookup loads the skin itself. The theme folder, empty just above, is set by it and read
    // back on the next line.
    QVERIFY(CGUI::Instance()->GetStyleColor(QStringLiteral("QLabel"), QStringLiteral("color")).isValid());
    QCOMPARE(CGUI::Instance()->GetThemeFolder(), QStringLiteral("Template/Vivid/"));
}

void TestGUIStyle::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("property");
    // A null value in this column means the pair must be absent from the map, not present with an
    // empty text.
    QTest::addColumn<QString>("value"); // null: no entry

    QTest::newRow("plain") << "QLabel { color: #abcdef; }" << "QLabel" << "color" << "#abcdef";
    QTest::newRow("spans lines") << "Chat\n{\n  normal-text-color : red;\n}\n" << "Chat" << "normal-text-color" << "red";
    // Taken together, these rows pin the parser's rules. A declaration is kept only with a blank
    // after the opening brace and none before its semicolon, and only when its value holds no
    // blank. The selector is the last word before the brace. A block ends at its first closing
    // brace, and an unclosed block yields nothing.
    QTest::newRow("no blank after brace") << "A {color: red; }" << "A" << "color" << QString();
    QTest::newRow("blank after brace") << "A { color: red; }" << "A" << "color" << "red";
    QTest::newRow("blank before the semicolon") << "A { color: red ; }" << "A" << "color" << QString();
    QTest::newRow("value with a blank") << "A { border: 1px solid; }" << "A" << "border" << QString();
    QTest::newRow("selector is last word") << "QLabel, QPushButton { color: blue; }" << "QPushButton" << "color" << "blue";
    QTest::newRow("first word not a selector") << "QLabel, QPushButton { color: blue; }" << "QLabel," << "color" << QString();
    // The stray brace after A's block is skipped, and B's block after it still loads.
    QTest::newRow("body ends at first brace") << "A { x: 1; } } B { y: 2; }" << "B" << "y" << "2";
    QTest::newRow("selector with state") << "QPushButton:hover { color: #111; }" << "QPushButton:hover" << "color" << "#111";
    QTest::newRow("rect value") << "T { geometry: 8,41,86,23; }" << "T" << "geometry" << "8,41,86,23";
    QTest::newRow("url value") << "T { image: url(Template/x.png); }" << "T" << "image" << "url(Template/x.png)";
    QTest::newRow("unclosed block") << "A { color: red;" << "A" << "color" << QString();
    QTest::newRow("malformed line skipped, rest loads") << "A { ::: ; color: red; junk }" << "A" << "color" << "red";
    QTest::newRow("empty text") << "" << "A" << "color" << QString();
}

void TestGUIStyle::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, selector);
    QFETCH(QString, property);
    QFETCH(QString, value);
    StyleMap map;
    // This entry is seeded beforehand, so the check below shows that ParseStyleSheet empties the
    // map before filling it.
    map[QStringLiteral("Old")][QStringLiteral("p")] = QStringLiteral("v");
    CGUI::ParseStyleSheet(text, map);
    QVERIFY(!map.contains(QStringLiteral("Old")));
    // QString compares a null string and an empty one as equal, so only the contains check tells a
    // missing entry from an empty value.
    QCOMPARE(map.value(selector).contains(property), !value.isNull());
    QCOMPARE(map.value(selector).value(property), value.isNull() ? QString() : value);
}

void TestGUIStyle::parseMergesAndReplaces()
{
    StyleMap map;
    // Blocks for the same selector merge key by key. A keeps x=1 from its first block, its second
    // block replaces y with 4 and adds z=5.
    CGUI::ParseStyleSheet(QStringLiteral("A { x: 1; y: 2; }\nB { x: 3; }\nA { y: 4; z: 5; }\nEmpty { }\n"), map);
    QCOMPARE(map.value(QStringLiteral("A")).value(QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(map.value(QStringLiteral("A")).value(QStringLiteral("y")), QStringLiteral("4"));
    QCOMPARE(map.value(QStringLiteral("A")).value(QStringLiteral("z")), QStringLiteral("5"));
    QCOMPARE(map.value(QStringLiteral("B")).value(QStringLiteral("x")), QStringLiteral("3"));
    // A block with no declarations leaves an earlier selector alone and adds nothing.
    CGUI::ParseStyleSheet(QStringLiteral("A { x: 1; }\nA { }\n"), map);
    QCOMPARE(map.value(QStringLiteral("A")).value(QStringLiteral("x")), QStringLiteral("1"));
    // Empty was absent after the first parse, and this second parse cleared the map anyway, so it
    // stays absent.
    QVERIFY(!map.contains(QStringLiteral("Empty")));
}

void TestGUIStyle::loadReplacesTemplateAndStopsAtNul()
{
    // $Template/ is replaced by the theme folder, and the NUL byte ends the text, so the After
    // block is never read.
    WriteSkinFile(QStringLiteral("main.xsx"),
        QByteArray("Pic { image: $Template/pic.png; }\nQLabel { background: url($Template/bg.png); }\n\xe9t\xe9 { a: b; }\n")
            + QByteArray(1, '\0') + QByteArray("After { lost: yes; }"));
    // The same folder that WriteSkinFile fills is also the text that stands in for $Template/, as
    // the bg.png and pic.png checks show.
    CGUITestAccess::SetThemeFolder(QStringLiteral("Template/Test/"));
    const QString sText = CGUI::Instance()->LoadStyleSheet(QStringLiteral("main.xsx"));
    QVERIFY(!sText.contains(QStringLiteral("$Template/")));
    QVERIFY(sText.contains(QStringLiteral("url(Template/Test/bg.png)")));
    QVERIFY(!sText.contains(QStringLiteral("After")));
    StyleMap map;
    CGUI::ParseStyleSheet(sText, map);
    QCOMPARE(map.value(QStringLiteral("Pic")).value(QStringLiteral("image")), QStringLiteral("Template/Test/pic.png"));
    // Latin-1, byte for byte.
    QCOMPARE(map.value(QString::fromUtf8("\xc3\xa9t\xc3\xa9")).value(QStringLiteral("a")), QStringLiteral("b"));

    // A style file that cannot be read yields empty text, not an error.
    QVERIFY(CGUI::Instance()->LoadStyleSheet(QStringLiteral("missing.xsx")).isEmpty());
}

void TestGUIStyle::lookups()
{
    CGUI* pGUI = CGUI::Instance();
    CGUITestAccess::SetThemeFolder(QStringLiteral("Template/Test/"));
    // The main map is filled directly, so no skin file is read for these lookups.
    CGUI::ParseStyleSheet(QStringLiteral("Chat { text-color: #10ff20; name: Kavo; bad-color: nocolour; }"),
        CGUITestAccess::MainStyleMap());
    StyleMap other;
    CGUI::ParseStyleSheet(QStringLiteral("text { hide-host-text: 1; }"), other);

    // With no map given, the lookup reads the main map; with a map given, it reads only that map.
    QCOMPARE(pGUI->GetStyle(QStringLiteral("Chat"), QStringLiteral("name"), true), QStringLiteral("Kavo"));
    QCOMPARE(pGUI->GetStyle(QStringLiteral("text"), QStringLiteral("hide-host-text"), true, &other), QStringLiteral("1"));
    // Missing and not required: empty, nothing shown, the program goes on.
    QCOMPARE(pGUI->GetStyle(QStringLiteral("text"), QStringLiteral("hide-host-text"), false), QString());
    // Chat::name is in the main map, but &other is searched alone, so the result is empty.
    QCOMPARE(pGUI->GetStyle(QStringLiteral("Chat"), QStringLiteral("name"), false, &other), QString());
    QCOMPARE(pGUI->GetStyle(QStringLiteral("Nope"), QStringLiteral("nope"), false), QString());
    // No top-level widget means no message box came up for any of these misses.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    QCOMPARE(pGUI->GetStyleColor(QStringLiteral("Chat"), QStringLiteral("text-color")), QColor(0x10, 0xff, 0x20));
    // A value that does not parse as a colour gives an invalid QColor rather than a fallback.
    QVERIFY(!pGUI->GetStyleColor(QStringLiteral("Chat"), QStringLiteral("bad-color")).isValid());
}

void TestGUIStyle::rect_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("four numbers") << "8,41,86,23" << QRect(8, 41, 86, 23);
    QTest::newRow("blanks and tabs are removed") << "1,\t2,3,4" << QRect(1, 2, 3, 4);
    // Only exactly four comma-separated parts make a rectangle; three or five give an all-zero
    // one.
    QTest::newRow("three numbers") << "1,2,3" << QRect(0, 0, 0, 0);
    QTest::newRow("five numbers") << "1,2,3,4,5" << QRect(0, 0, 0, 0);
    // A part that is no number becomes 0 and the other parts keep their values, so "1,x,3,4" gives
    // x=1, y=0, w=3, h=4.
    QTest::newRow("a part that is no number") << "1,x,3,4" << QRect(1, 0, 3, 4);
    QTest::newRow("empty parts") << ",,," << QRect(0, 0, 0, 0);
}

void TestGUIStyle::rect()
{
    QFETCH(QString, value);
    QFETCH(QRect, rect);
    StyleMap& map = CGUITestAccess::MainStyleMap();
    // The map is cleared so that entries left by earlier tests cannot answer this lookup.
    map.clear();
    map[QStringLiteral("T")][QStringLiteral("geometry")] = value;
    const QRect result = CGUI::Instance()->GetStyleRect(QStringLiteral("T"), QStringLiteral("geometry"));
    // The fields are compared one by one, so a failure names the coordinate that differs.
    QCOMPARE(result.x(), rect.x());
    QCOMPARE(result.y(), rect.y());
    QCOMPARE(result.width(), rect.width());
    QCOMPARE(result.height(), rect.height());
}

void TestGUIStyle::rectBlanksAroundNumbers()
{
    // A value holding blanks never reaches the map through the parser; a caller's map may hold one.
    StyleMap& map = CGUITestAccess::MainStyleMap();
    // The value " 5 , 6 ,\t7\t, 8 " splits into four parts. Each part is trimmed of blanks and
    // tabs before it is converted.
    map[QStringLiteral("T")][QStringLiteral("geometry")] = QStringLiteral(" 5 , 6 ,\t7\t, 8 ");
    QCOMPARE(CGUI::Instance()->GetStyleRect(QStringLiteral("T"), QStringLiteral("geometry")), QRect(5, 6, 7, 8));
}

void TestGUIStyle::vividSkinAnswersEveryLookup()
{
    CGUITestAccess::SetThemeFolder(QStringLiteral("Template/Vivid/"));
    CGUI* pGUI = CGUI::Instance();
    // The default skin's own style file is read from the Vivid folder set just above.
    const QString sText = pGUI->LoadStyleSheet(QStringLiteral("0xVexa.xsx"));
    QVERIFY(!sText.isEmpty());
    CGUI::ParseStyleSheet(sText, CGUITestAccess::MainStyleMap());
    // Every required lookup that the windows make of the default skin.
    const char* const aColors[][2] = {
        {"QLabel", "color"}, {"QTreeWidget", "background-color"},
        {"ChatMessages", "normal-text-color"}, {"ChatMessages", "admin-text-color"},
        {"ChatMessages", "mod-text-color"}, {"ChatMessages", "goldmember-text-color"},
        {"ChatMessages", "clan-text-color"}, {"ChatMessages", "sys-text-color"},
        {"ChatMessages", "launch-text-color"}, {"PlayerList", "top-level-color"},
        {"PlayerList", "admin-color"}, {"PlayerList", "mod-color"}, {"PlayerList", "looking-color"},
        {"PlayerList", "waiting-color"}, {"PlayerList", "playing-color"},
        {"PlayerToolTip", "name-color"}, {"PlayerToolTip", "status-color"},
        {"PlayerToolTip", "clan-color"}, {"PlayerToolTip", "rating-color"}};
    for (const auto& key : aColors)
        QVERIFY2(pGUI->GetStyleColor(QLatin1String(key[0]), QLatin1String(key[1])).isValid(), key[1]);
    QVERIFY(pGUI->GetStyleRect(QStringLiteral("TableView2"), QStringLiteral("host-button-geometry")).isValid());
    QVERIFY(pGUI->GetStyleRect(QStringLiteral("TableView2"), QStringLiteral("info-button-geometry")).isValid());
    // toInt() gives 0 for a missing or non-numeric value, so "> 0" also fails when the key is
    // absent.
    QVERIFY(pGUI->GetStyle(QStringLiteral("TableView2"), QStringLiteral("box-height")).toInt() > 0);
    // Whole, the sheet is also the application's style sheet: Qt takes it without complaint.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    qApp->setStyleSheet(sText);
    QLabel label(QStringLiteral("x"));
    // Polishing a widget makes Qt apply the application style sheet, so any parse warning comes up
    // here.
    label.ensurePolished();
    // The application style sheet is reset so that later tests see no skin styling.
    qApp->setStyleSheet(QString());
}

void TestGUIStyle::missingRequiredStyle_data()
{
    QTest::addColumn<QString>("skin");          // the user's stored skin; null: none stored
    QTest::addColumn<QString>("vivid");         // the default skin's folder: "shipped", "missing" or "empty"
    QTest::addColumn<bool>("answerYes");        // false: unattended, nothing shown
    QTest::addColumn<bool>("asked");            // the box offers the default skin
    QTest::addColumn<QString>("text");          // %1: the program's folder
    QTest::addColumn<QString>("skinAfter");
    // An empty place means the program's folder is the temporary folder itself.
    QTest::addColumn<QString>("place");         // the program's folder within the test's own
    // The lookup is the friends window's first while it is built, and the box stays up
    // for many of the window's poll intervals.
    QTest::addColumn<bool>("friends");
    // The expected box text is "Selector::property." after the lead. sOffer follows it only when
    // the default skin can be switched to. In sNoFolder and sNoFile, %1 becomes the program's
    // canonical folder.
    const QString sLead = QStringLiteral("Sorry, we could not find some specific styles in your style file. Style was ");
    const QString sStyle = sLead + QStringLiteral("ChatMessages::nope-color.");
    const QString sOffer = QStringLiteral("\n\nSwitch to the default skin?");
    const QString sSwitch = sStyle + sOffer;
    const QString sNoFolder = sStyle + QStringLiteral("\n\nThe default skin cannot be read: its folder "
                                                      "\"%1/Template/Vivid\" is missing.");
    const QString sNoFile = sStyle + QStringLiteral("\n\nThe default skin cannot be read: its style file "
                                                    "\"%1/Template/Vivid/0xVexa.xsx\" is missing.");
    const QString sHere;
    // Unattended, the box is never shown, so the stored skin stays Blue and nothing is restarted.
    QTest::newRow("refused (unattended)")
        << "Blue" << "shipped" << false << true << sSwitch << "Blue" << sHere << false;
    QTest::newRow("switch to the default skin")
        << "Blue" << "shipped" << true << true << sSwitch << "Vivid" << sHere << false;
    QTest::newRow("non-ASCII skin, switched")
        << QString::fromUtf8("Th\xc3\xa8me") << "shipped" << true << true << sSwitch << "Vivid" << sHere << false;
    // Nothing to switch to: the box says why and the program ends without starting anew.
    QTest::newRow("default skin missing too")
        << "Blue" << "missing" << true << false << sNoFolder << "Blue" << sHere << false;
    QTest::newRow("default skin missing, none stored")
        << QString() << "missing" << true << false << sNoFolder << QString() << sHere << false;
    QTest::newRow("default skin missing, unattended")
        << "Vivid" << "missing" << false << false << sNoFolder << "Vivid" << sHere << false;
    QTest::newRow("default skin without its style file")
        << "Blue" << "empty" << true << false << sNoFile << "Blue" << sHere << false;
    // The stored skin is already the default, so nothing is offered: the box shows only OK, and
    // the skin stays Vivid.
    QTest::newRow("default skin lacks the style")
        << "Vivid" << "shipped" << true << false << sStyle << "Vivid" << sHere << false;
    // The folder's name is shown as it stands, never as markup.
    QTest::newRow("program folder named like markup")
        << "Blue" << "missing" << true << false << sNoFolder << "Blue" << "<b>\"%1\" & x<i>" << false;
    // The window's poll must not run under the box before its menu is made.
    QTest::newRow("friends window built under the box")
        << "Blue" << "shipped" << true << true << sLead + QStringLiteral("PlayerList::top-level-color.") + sOffer
        << "Vivid" << sHere << true;
}

void TestGUIStyle::missingRequiredStyle()
{
    QFETCH(QString, skin);
    QFETCH(QString, vivid);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    QFETCH(QString, text);
    QFETCH(QString, skinAfter);
    QFETCH(QString, place);
    QFETCH(bool, friends);
    QTemporaryDir base;
    // mkpath(".") with an empty place keeps the temporary folder as the program's folder.
    QVERIFY(QDir(base.path()).mkpath(place.isEmpty() ? QStringLiteral(".") : place));
    const QDir folder(base.filePath(place));
    // The canonical path is what replaces %1 in the expected text.
    const QString sProgram = folder.canonicalPath();
    const QString sMarker = folder.filePath(QStringLiteral("restarted"));
    // Stands in for the program in its folder, to see that it is started anew.
    QFile script(folder.filePath(QStringLiteral("kavoria")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/restarted\"\n");
    script.close();
    // Only its owner may run the script. The marker is written next to the script, so it shows
    // that the program was started anew from its own folder.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(folder.mkdir(QStringLiteral("Template")));
    // "shipped" links the built program's real Vivid folder, "empty" makes the folder without its
    // style file, and "missing" makes neither.
    if (vivid == QLatin1String("shipped"))
        QVERIFY(QFile::link(qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Template/Vivid"),
                            folder.filePath(QStringLiteral("Template/Vivid"))));
    else if (vivid == QLatin1String("empty"))
        QVERIFY(folder.mkpath(QStringLiteral("Template/Vivid")));
    if (!skin.isNull()) {
        // The child's organisation and application are both "Kavoria" and XDG_CONFIG_HOME points
        // at folder/config, so the child reads this file. The settings object is written out when
        // the block ends, before the child starts.
        QSettings settings(folder.filePath(QStringLiteral("config/Kavoria/Kavoria.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("User/Skin"), skin);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    // An inherited KAVORIA_NONINTERACTIVE is removed, so only the unattended rows run without the
    // box.
    env.remove(QStringLiteral("KAVORIA_NONINTERACTIVE"));
    if (!answerYes)
        env.insert(QStringLiteral("KAVORIA_NONINTERACTIVE"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder.path());
    QStringList aArguments;
    if (answerYes)
        aArguments << QStringLiteral("yes");
    if (friends)
        aArguments << QStringLiteral("friends");
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/style_child"), aArguments);
    // In an unattended row, a box would never be answered, so the child would not end within this
    // wait.
    QVERIFY(child.waitForFinished(60000));
    // Standard error is read once here, so it can serve both as the text under test and as the
    // failure message.
    const QString sError = QString::fromLocal8Bit(child.readAllStandardError());
    // The assertion's own end, not a crash or a sanitizer's report.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 3, qPrintable(sError));
    const QString sText = text.contains(QLatin1String("%1")) ? text.arg(sProgram) : text;
    // The child reports the box's text on standard error as one "Style Error: " line.
    QVERIFY2(sError.contains(QStringLiteral("Style Error: ") + sText + QLatin1Char('\n')), qPrintable(sError));
    const QString sShown = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (answerYes) {
        // The child's timer writes " (not plain text)" right after the buttons, so markup
        // formatting breaks this prefix match.
        QVERIFY2(sShown.startsWith(QStringLiteral("Buttons: %1\nText: %2\n").arg(asked ? "Yes No" : "OK", sText)),
                 qPrintable(sShown));
    } else {
        // Without "yes" the child runs no timer, so any output at all would be unexpected.
        QCOMPARE(sShown, QString());
    }

    // The log keeps the reason, and the assertion ends the run.
    QFile log(folder.filePath(QStringLiteral("Vexa.log")));
    // The log is written in the child's working directory, which is the program's folder.
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString sLog = QString::fromLocal8Bit(log.readAll());
    QVERIFY2(sLog.contains(QStringLiteral("Debug assert failed on line 194 of lobby/CGUI.")), qPrintable(sLog));
    // Only the last line of the text is looked for: the offer question, or the whole reason when
    // nothing is offered.
    QVERIFY2(sLog.contains(sText.section(QLatin1Char('\n'), -1)), qPrintable(sLog));

    QSettings settings(folder.filePath(QStringLiteral("config/Kavoria/Kavoria.conf")), QSettings::IniFormat);
    // A refused or impossible switch leaves the stored skin as it was, and a null skin reads back
    // as empty.
    QCOMPARE(settings.value(QStringLiteral("User/Skin")).toString(), skinAfter);
    if (asked && answerYes)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sMarker), 10000);
    else
        QVERIFY(!QFile::exists(sMarker));
}

// QTEST_MAIN creates a QApplication, which the message boxes, widgets and application style sheet
// used here need.
QTEST_MAIN(TestGUIStyle)
#include "tst_guistyle.moc"
