// Start-up data: first-run defaults, the URL scheme entry, sounds, smileys, the word list and plug-ins.
#include "CGUI.h"
#include "../guisupport/CGUITestAccess.h"
#include "CSound.h"
#include "BrokenLibraries.h"
#include "CTestEnvironment.h"
#include "FileSizeLimit.h"
#include "IPlatform.h"
#include "TestBoxes.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// Runs the CGUI singleton's start-up loaders against the folder and settings of a
// CTestEnvironment. It then checks what they write to the settings, the desktop entry and the log,
// and what they keep in memory. Before each slot, init clears the settings and links the shipped
// folders back in, so no test sees another's files.
class TestGUIStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void firstRunWritesEveryDefault();
    void onlyMissingSetsAreWritten();
    void credentialsRoundTrip();
    void urlSchemeEntry();
    void urlSchemeEntryOnAFullDisk();
    void sounds();
    void smileys_data();
    void smileys();
    void smileyLongLineArrivesInPieces();
    void shippedSmileysAndWords();
    void wordList_data();
    void wordList();
    void plugins();
    void brokenPluginsAreSkipped_data();
    void brokenPluginsAreSkipped();
    void brokenPluginNames_data();
    void brokenPluginNames();
    void pluginsStartEmptyOnEveryPass();
    void missingPluginFolder();

private:
    // Every relative name resolves inside the test environment's folder, never inside the built
    // program's folder.
    QString Path(const QString& sName) const { return m_env.Folder() + QLatin1Char('/') + sName; }
    void OwnFolder(const QString& sName);
    void WriteFile(const QString& sName, const QByteArray& aData);
    IPlatform* Platform() { return m_env.GetPlatform(); }
    // Owns the folder, settings store, platform and log that CGUI reads and writes during these
    // tests.
    CTestEnvironment m_env;
};

// Resources is first a single entry in the test folder. Removing it and building a real folder
// whose entries link one by one to the shipped ones lets OwnFolder swap out smileys or WordList
// alone.
void TestGUIStartup::initTestCase()
{
    // The resources become a folder of the test's own whose entries link to the built
    // program's, so a test may replace one of them without touching the program folder.
    QVERIFY(QFile::remove(Path(QStringLiteral("Resources"))));
    QVERIFY(QDir().mkpath(Path(QStringLiteral("Resources"))));
    const QDir shipped(qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Resources"));
    for (const QString& sName : shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QVERIFY(QFile::link(shipped.filePath(sName), Path(QStringLiteral("Resources/") + sName)));
}

void TestGUIStartup::init()
{
    // Each test begins as a first run, with an empty settings store.
    m_env.ClearSettings();
    // Each test starts from the shipped files.
    const QString sProgram = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QLatin1Char('/');
    // Only these three paths are ever replaced by a test. A path that is still a link is left
    // alone. A folder the test made is deleted and its link put back, so every data row and every
    // later test reads the shipped files.
    for (const QString& sName : {QStringLiteral("Resources/smileys"), QStringLiteral("Resources/WordList"),
                                 QStringLiteral("Plugins")}) {
        if (QFileInfo(Path(sName)).isSymLink())
            continue;
        QDir(Path(sName)).removeRecursively();
        QVERIFY(QFile::link(sProgram + sName, Path(sName)));
    }
}

// Replaces the link to the built program's folder with a folder of the test's own.
void TestGUIStartup::OwnFolder(const QString& sName)
{
    // A link is removed as a file, so only the link goes and the shipped folder it points at keeps
    // its contents.
    if (QFileInfo(Path(sName)).isSymLink())
        QVERIFY(QFile::remove(Path(sName)));
    else
        QDir(Path(sName)).removeRecursively();
    // mkpath leaves an empty folder, so the caller decides every file the loader will see.
    QVERIFY(QDir().mkpath(Path(sName)));
}

void TestGUIStartup::WriteFile(const QString& sName, const QByteArray& aData)
{
    QFile file(Path(sName));
    // Truncate makes each data row's content replace what an earlier row wrote under the same
    // name.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aData);
}

void TestGUIStartup::firstRunWritesEveryDefault()
{
    // Runs right after init has cleared the store, so every key below can only have come from this
    // call.
    CGUI::Instance()->WriteFirstRunDefaults();
    QVERIFY(CTestEnvironment::SettingsWritten()); // in the file once the event loop turns
    QSettings settings;
    settings.beginGroup(QStringLiteral("User"));
    const QMap<QString, QString> expected = {
        {"AutoLogin", "0"}, {"Save", "0"}, {"username", ""}, {"password", ""}, {"View", "0"},
        {"Skin", "Vivid"}, {"FlashGame", "1"}, {"FlashIM", "1"}, {"FlashLobby", "0"}, {"SoundFull", "1"},
        {"SoundLaunch", "1"}, {"SoundIM", "1"}, {"EnterExit", "1"}, {"Emoticons", "1"}, {"LastLobby", "1"},
        {"BadWords", "1"}, {"TimeStamps", "0"}, {"TimeStampsIM", "1"}, {"DisableTV", "0"},
        {"FriendInvites", "0"}, {"ChatHistory", "3000"}, {"PerformanceMode", "1"},
        {"GameRoomSounds", "1"}, {"SoundFriendOnline", "1"}, {"VerboseLogging", "0"}};
    // A key written twice in the literal would collapse into one entry and fail this count.
    QCOMPARE(expected.size(), 25);
    QStringList aKeys = settings.childKeys();
    aKeys.sort();
    // QMap keys come back sorted, and the read keys are sorted the same way. Comparing whole lists
    // therefore catches both a missing key and an extra one.
    QCOMPARE(aKeys, expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(settings.value(it.key()).toString(), it.value());
}

void TestGUIStartup::onlyMissingSetsAreWritten()
{
    CGUI* pGUI = CGUI::Instance();
    pGUI->WriteFirstRunDefaults();
    // The user's own choices stay; only a set whose marker is gone comes back, whole.
    Platform()->SetString("User", "Skin", "Dark");
    Platform()->SetBool("User", "Emoticons", false);
    Platform()->SetInt("User", "PerformanceMode", 4);
    // The writes made through the platform reach the file first, so the direct removals below act
    // on a file that already holds them.
    QVERIFY(CTestEnvironment::SettingsWritten());
    QSettings settings;
    // Removing VerboseLogging takes away its set's marker, so the next pass writes that set again.
    // SoundFriendOnline's set keeps its marker and stays missing.
    settings.remove(QStringLiteral("User/VerboseLogging"));
    settings.remove(QStringLiteral("User/SoundFriendOnline"));
    settings.sync();
    pGUI->WriteFirstRunDefaults();
    // The fallback passed here is true, so reading false proves the default was written back.
    QCOMPARE(Platform()->GetBool("User", "VerboseLogging", true), false);
    QVERIFY(!Platform()->Contains("User", "SoundFriendOnline")); // its marker is still there
    // These three values were set by hand between the passes. They must survive the second
    // WriteFirstRunDefaults untouched.
    QCOMPARE(Platform()->GetInt("User", "PerformanceMode", 0), 4);
    QCOMPARE(Platform()->GetBool("User", "Emoticons", true), false);
    QString sSkin;
    Platform()->GetString("User", "Skin", &sSkin);
    QCOMPARE(sSkin, QStringLiteral("Dark"));
}

void TestGUIStartup::credentialsRoundTrip()
{
    CGUI* pGUI = CGUI::Instance();
    // A name with non-ASCII letters checks that the stored text keeps its encoding.
    const QString sName = QString::fromUtf8("J\xc3\xbcrgen \xe6\x9d\x8e");
    // The second argument chooses saving, as the calls against the store below show: the name is
    // saved and the password is not.
    pGUI->SetUsername(sName, true);
    pGUI->SetPassword(QStringLiteral("p\u00e4ss"), false);
    QCOMPARE(pGUI->GetUsername(), sName);
    QCOMPARE(pGUI->GetPassword(), QStringLiteral("p\u00e4ss"));
    // Saved names read back unchanged; an unsaved password is never written.
    QCOMPARE(pGUI->GetSetting("User", "username"), sName);
    QVERIFY(!Platform()->Contains("User", "password"));
}

void TestGUIStartup::urlSchemeEntry()
{
    const QString sEntry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
        + QStringLiteral("/kavoria-kavo.desktop");
    // The entry must lie inside the test folder; otherwise the test stops before it removes or
    // writes a real desktop entry of the user.
    QVERIFY(sEntry.startsWith(m_env.Folder()));
    // Removed first, so the file opened below can only have been written by this pass.
    QFile::remove(sEntry);
    CGUI::Instance()->RegisterUrlScheme();
    QFile file(sEntry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList aLines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(aLines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(aLines.contains(QStringLiteral("MimeType=x-scheme-handler/kavo;")));
    QVERIFY(aLines.contains(QStringLiteral("Type=Application")));
    // Quoted only when the path needs it: readers such as xdg-mime take the first word as it stands.
    const QString sProgram = QCoreApplication::applicationFilePath();
    // These are characters that a shell-style reader would split on or treat as special. A path
    // with none of them is written bare, any other path in double quotes.
    const bool bPlain = !sProgram.contains(QRegularExpression(QStringLiteral("[ \\t\\n\"'\\\\><~|&;$*?#()`]")));
    QVERIFY(aLines.contains(bPlain ? QStringLiteral("Exec=%1 %u").arg(sProgram)
                                   : QStringLiteral("Exec=\"%1\" %u").arg(sProgram)));
    // Written again at every pass: a stale entry is replaced.
    file.close();
    // Overwrites the entry with junk that has no scheme line, so finding the scheme afterwards
    // proves the next pass rewrote the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("stale");
    file.close();
    CGUI::Instance()->RegisterUrlScheme();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("x-scheme-handler/kavo"));
}

// A disk with too little room: Qt's writer reported success and left an empty entry.
// The entry that was there stays whole, and the user hears it once.
void TestGUIStartup::urlSchemeEntryOnAFullDisk()
{
    const QString sEntry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
        + QStringLiteral("/kavoria-kavo.desktop");
    // The earlier entry points somewhere else. Finding it unchanged after the limited passes shows
    // that the failed write left the old file in place.
    const QByteArray aOld = "[Desktop Entry]\nType=Application\nName=Kavoria\nExec=/an/earlier/place/kavoria %u\n"
                            "MimeType=x-scheme-handler/kavo;\n";
    {
        QFile old(sEntry);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write(aOld);
    }
    {
        // The limit lasts only as long as this block. Both passes inside it hit the limit, and the
        // pass after the block does not.
        const CFileSizeLimit limit{64};
        CGUI::Instance()->RegisterUrlScheme();
        // The repeated failure must not show a second box; the count of one below covers both
        // passes.
        CGUI::Instance()->RegisterUrlScheme(); // the next pass
    }
    QFile entry(sEntry);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray aAfter = entry.readAll();
    QStringList aTexts;
    // The box texts are collected before CloseBoxes, since after that they can no longer be read.
    for (QMessageBox* pBox : VisibleBoxes())
        aTexts << pBox->windowTitle() + QLatin1Char('|') + pBox->text();
    CloseBoxes();
    // With the limit gone, this pass writes a whole entry that names the running test program.
    CGUI::Instance()->RegisterUrlScheme();
    entry.close(); // the new entry is another file under the name
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray aWritten = entry.readAll();
    // The comparisons come after the recovery pass, so a failed check cannot leave boxes open or
    // the entry stale for later tests.
    QCOMPARE(aAfter, aOld);
    QCOMPARE(aTexts.size(), 1);
    QVERIFY2(aTexts.first().startsWith(QStringLiteral("Settings Error|Kavo could not save ")), qPrintable(aTexts.first()));
    QVERIFY2(aTexts.first().contains(QDir::toNativeSeparators(sEntry)), qPrintable(aTexts.first()));
    QVERIFY(aWritten.contains("Exec=" + QCoreApplication::applicationFilePath().toUtf8()));
}

void TestGUIStartup::sounds()
{
    CGUI* pGUI = CGUI::Instance();
    // Template/Missing/ has no sound files, so the loader must build all three sounds even when
    // their files are absent.
    for (const QString& sFolder : {QStringLiteral("Template/Vivid/"), QStringLiteral("Template/Missing/")}) {
        CGUITestAccess::SetThemeFolder(sFolder);
        pGUI->LoadSounds();
        QVERIFY(pGUI->m_pSoundIM && pGUI->m_pSoundGame && pGUI->m_pSoundOnline);
        // The IM sound's path is absolute, resolved against the current folder, e.g.
        // <current>/Template/Vivid/soundim.wav.
        QCOMPARE(pGUI->m_pSoundIM->GetFile(), QDir::current().absoluteFilePath(sFolder + "soundim.wav"));
        QCOMPARE(QFileInfo(pGUI->m_pSoundGame->GetFile()).fileName(), QStringLiteral("soundgame.wav"));
        QCOMPARE(QFileInfo(pGUI->m_pSoundOnline->GetFile()).fileName(), QStringLiteral("soundonline.wav"));
        // A sound is read when it is first played: one never heard leaves no load running
        // when the program ends.
        for (CSound* pSound : {pGUI->m_pSoundIM, pGUI->m_pSoundGame, pGUI->m_pSoundOnline})
            QVERIFY(pSound->source().isEmpty());
        // No audio device, or no file: silent, never fatal.
        pGUI->m_pSoundIM->Play();
        pGUI->m_pSoundOnline->Play();
        // Only a played sound gets a source. The game sound is never played here, so its source
        // stays empty.
        QCOMPARE(pGUI->m_pSoundIM->source(), QUrl::fromLocalFile(pGUI->m_pSoundIM->GetFile()));
        QVERIFY(pGUI->m_pSoundGame->source().isEmpty());
        // Gives the queued events a turn before the next folder replaces the sounds.
        QCoreApplication::processEvents();
    }
}

void TestGUIStartup::smileys_data()
{
    // Each mapping line is code~file. The path kept is Resources/smileys/ plus the file, e.g.
    // ":)~smile.png" gives ":)" and "Resources/smileys/smile.png".
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("plain, CR LF") << QByteArray(":)~smile.png\r\n:(~sad.png\r\n")
        << QStringList{":)", ":("} << QStringList{"Resources/smileys/smile.png", "Resources/smileys/sad.png"};
    QTest::newRow("last line without a break") << QByteArray(":)~smile.png\n;)~wink.png")
        << QStringList{":)", ";)"} << QStringList{"Resources/smileys/smile.png", "Resources/smileys/wink.png"};
    QTest::newRow("two ~ skipped") << QByteArray("a~b~c.png\n:)~smile.png\n")
        << QStringList{":)"} << QStringList{"Resources/smileys/smile.png"};
    QTest::newRow("no ~ and blank lines skipped") << QByteArray("junk\n\n:)~smile.png\n")
        << QStringList{":)"} << QStringList{"Resources/smileys/smile.png"};
    QTest::newRow("empty code skipped") << QByteArray("~blank.png\n:)~smile.png\n")
        << QStringList{":)"} << QStringList{"Resources/smileys/smile.png"};
    QTest::newRow("nothing after ~") << QByteArray(":)~\n") << QStringList{":)"} << QStringList{"Resources/smileys/"};
    // Codes are listed once per line read, but the map keeps only the last path. So the code
    // appears twice and both lookups give b.png.
    QTest::newRow("repeated code: later path, code twice") << QByteArray(":)~a.png\n:)~b.png\n")
        << QStringList{":)", ":)"} << QStringList{"Resources/smileys/b.png", "Resources/smileys/b.png"};
    // Surrounding spaces are not trimmed, so the code is " <3 " with its spaces.
    QTest::newRow("code kept as typed") << QByteArray(" <3 ~heart.png\n") << QStringList{" <3 "}
        << QStringList{"Resources/smileys/heart.png"};
}

void TestGUIStartup::smileys()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, paths);
    OwnFolder(QStringLiteral("Resources/smileys"));
    WriteFile(QStringLiteral("Resources/smileys/mapping.ini"), file);
    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadSmileys();
    QCOMPARE(pGUI->GetSmileyCodes(), codes);
    for (int i = 0; i < codes.size(); ++i)
        QCOMPARE(pGUI->GetSmileyMap().value(codes.at(i)), paths.at(i));
    // The loader logs each pair as "code -> path"; the first code of the row must appear in that
    // form.
    QVERIFY(m_env.ReadLog().contains(QStringLiteral("%1 -> ").arg(codes.value(0))));

    // A missing file leaves both empty.
    QFile::remove(Path(QStringLiteral("Resources/smileys/mapping.ini")));
    // Loading again without the file must clear what the row just loaded, not keep it.
    pGUI->LoadSmileys();
    QVERIFY(pGUI->GetSmileyCodes().isEmpty());
    QVERIFY(pGUI->GetSmileyMap().isEmpty());
}

void TestGUIStartup::smileyLongLineArrivesInPieces()
{
    OwnFolder(QStringLiteral("Resources/smileys"));
    // 259 characters: the first 254 arrive as one line, the rest (".png") as another, which is skipped.
    WriteFile(QStringLiteral("Resources/smileys/mapping.ini"), QByteArray(252, 'y') + "~a.png\n:)~smile.png\n");
    CGUI::Instance()->LoadSmileys();
    const QStringList aCodes = CGUI::Instance()->GetSmileyCodes();
    QCOMPARE(aCodes.size(), 2);
    QCOMPARE(aCodes.at(0), QString(252, QLatin1Char('y')));
    // The 254-character piece splits at ~ into 252 y's and "a". The code is the y's and the path
    // ends at "a", without ".png".
    QCOMPARE(CGUI::Instance()->GetSmileyMap().value(aCodes.at(0)), QStringLiteral("Resources/smileys/a"));
    QCOMPARE(aCodes.at(1), QStringLiteral(":)"));
}

void TestGUIStartup::shippedSmileysAndWords()
{
    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadSmileys();
    pGUI->LoadWordList();
    // The shipped files must give at least 10 smileys and 5 words. Each mapped path is relative,
    // so it must exist from the current folder.
    QVERIFY(pGUI->GetSmileyCodes().size() >= 10);
    const QMap<QString, QString> map = pGUI->GetSmileyMap();
    for (auto it = map.begin(); it != map.end(); ++it)
        QVERIFY2(QFile::exists(it.value()), qPrintable(it.value()));
    QVERIFY(pGUI->GetWordList().size() >= 5);
}

void TestGUIStartup::wordList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << QByteArray("darn\r\nheck\n") << QStringList{"darn", "heck"};
    QTest::newRow("no final break") << QByteArray("darn\nheck") << QStringList{"darn", "heck"};
    // Unlike smiley lines, a blank word line is kept as an empty word. CR LF and a missing final
    // break give the same list as plain breaks.
    QTest::newRow("blank line kept") << QByteArray("darn\n\nheck\n") << QStringList{"darn", "", "heck"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestGUIStartup::wordList()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, words);
    OwnFolder(QStringLiteral("Resources/WordList"));
    WriteFile(QStringLiteral("Resources/WordList/wordlist.txt"), file);
    CGUI::Instance()->LoadWordList();
    QCOMPARE(CGUI::Instance()->GetWordList(), words);
    QFile::remove(Path(QStringLiteral("Resources/WordList/wordlist.txt")));
    // A missing word file leaves the list empty rather than keeping the last list loaded.
    CGUI::Instance()->LoadWordList();
    QVERIFY(CGUI::Instance()->GetWordList().isEmpty());
}

// The log holds each line of aExpected in this order from the last "Loading plugins...";
// a "*" in one stands for any text.
static void VerifyLogLines(const QString& sLog, const QStringList& aExpected)
{
    // Cutting at the last "Loading plugins..." keeps earlier passes in the same log from matching
    // lines of this one.
    const QStringList aLines = sLog.mid(sLog.lastIndexOf(QStringLiteral("Loading plugins..."))).split(QLatin1Char('\n'));
    qsizetype iAt = -1;
    for (const QString& sExpected : aExpected) {
        // Matched whole, after the line's time.
        const QRegularExpression line(QStringLiteral("(\\S+ )?")
                                      + QRegularExpression::escape(sExpected).replace(QStringLiteral("\\*"), QStringLiteral(".*")));
        // The list's indexOf needs a whole-line match and starts after the last line found, so the
        // lines must appear in the given order.
        const qsizetype iLine = aLines.indexOf(line, iAt + 1);
        // Not found gives -1, which is never above iAt, so a missing line fails with the whole
        // cut-out log shown.
        QVERIFY2(iLine > iAt, qPrintable(sExpected + QStringLiteral(" in\n") + aLines.join(QLatin1Char('\n'))));
        iAt = iLine;
    }
}

void TestGUIStartup::plugins()
{
    OwnFolder(QStringLiteral("Plugins"));
    const QString sProgram = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Plugins/");
    // The same lobby library under two names, with the IM library named A-, checks that each copy
    // is loaded and named in the order the log lists.
    QVERIFY(QFile::copy(sProgram + "testlobbyplugin.so", Path("Plugins/b-lobby.so")));
    QVERIFY(QFile::copy(sProgram + "testimplugin.so", Path("Plugins/A-im.so")));
    QVERIFY(QFile::copy(sProgram + "testlobbyplugin.so", Path("Plugins/c-lobby.so")));
    QVERIFY(QFile::copy(QStringLiteral(KAVORIA_TEST_DIR "/plugins/noentry.so"), Path("Plugins/noentry.so")));
    WriteFile(QStringLiteral("Plugins/readme.txt"), "not a library");
    QVERIFY(QDir().mkpath(Path("Plugins/sub")));

    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadPlugins();
    // Both lobby copies add a factory. The library without entry points adds none.
    QCOMPARE(pGUI->GetLobbyPluginFactories().size(), 2);
    QCOMPARE(pGUI->GetImPluginFactories().size(), 1);
    const QString sLog = m_env.ReadLog();
    // Each library is named before it is loaded; one that fails is named again with why.
    const QStringList aExpected = {"Loading plugins...", "Loading plugin ....", ". [Failed to load] * not a file",
        "Loading plugin .....", ".. [Failed to load] * not a file",
        "Loading plugin A-im.so...", "A-im.so [IM Plugin]", "b-lobby.so [Lobby Plugin]", "c-lobby.so [Lobby Plugin]",
        "noentry.so [Not a plugin]", "Loading plugin readme.txt...", "readme.txt [Failed to load] * not an ELF shared library",
        "Loading plugin sub...", "sub [Failed to load] * not a file"};
    VerifyLogLines(sLog, aExpected);
    // The library without entry points is marked "[Not a plugin]" and never listed as a lobby
    // plug-in.
    QVERIFY(!sLog.contains(QStringLiteral("noentry.so [Lobby")));
}

// A library that cannot be loaded whole is logged with the loader's reason and skipped;
// the program loads the next one and runs on.
void TestGUIStartup::brokenPluginsAreSkipped_data()
{
    // AddRows supplies the kind and reason columns and their rows. The row added here uses the
    // same two columns with an empty reason.
    BrokenLibraries::AddRows();
    QTest::newRow("entry points answer null") << int(BrokenLibraries::NullEntry) << QString();
}

void TestGUIStartup::brokenPluginsAreSkipped()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    OwnFolder(QStringLiteral("Plugins"));
    const QString sSound = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Plugins/testlobbyplugin.so");
    // Each broken library is made from the test lobby plug-in. Its name sorts before b-lobby.so,
    // so the checks show that loading goes on past the failure.
    QVERIFY(BrokenLibraries::Make(kind, sSound, Path("Plugins/a-broken.so")));
    QVERIFY(QFile::copy(sSound, Path("Plugins/b-lobby.so")));

    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadPlugins();
    const QString sLog = m_env.ReadLog();
    // A library whose entry points answer null still loads, and it registers both a lobby and an
    // IM factory.
    if (kind == BrokenLibraries::NullEntry) {
        // It loads; each window that asks it for a plug-in gets none and goes on without.
        VerifyLogLines(sLog, {"Loading plugin a-broken.so...", "a-broken.so [Lobby Plugin]", "a-broken.so [IM Plugin]",
            "Loading plugin b-lobby.so...", "b-lobby.so [Lobby Plugin]"});
        QCOMPARE(pGUI->GetLobbyPluginFactories().size(), 2);
        // Called with a null lobby, each factory gives back no plug-in, which callers must handle.
        QVERIFY(!pGUI->GetLobbyPluginFactories().first()(nullptr));
        QVERIFY(!pGUI->GetImPluginFactories().first()(nullptr));
        return;
    }
    // The row's reason sits between "*" wildcards, so it may appear anywhere after "[Failed to
    // load]".
    VerifyLogLines(sLog, {"Loading plugin a-broken.so...", "a-broken.so [Failed to load] *" + reason + "*",
        "Loading plugin b-lobby.so...", "b-lobby.so [Lobby Plugin]"});
    QVERIFY(!sLog.contains(QStringLiteral("a-broken.so [Lobby Plugin]")));
    // Only b-lobby.so's factory remains, and the broken library adds no IM factory.
    QCOMPARE(pGUI->GetLobbyPluginFactories().size(), 1);
    QVERIFY(pGUI->GetImPluginFactories().isEmpty());
}

// A library's name is logged as it stands, never read as a format or as more lines.
void TestGUIStartup::brokenPluginNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("logged"); // the log shows an invisible format character by its code
    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße ✓ 😀.so") << QString::fromUtf8("Grüße ✓ 😀.so");
    // The name holds "%1", "%s" and "%n" as a format would read them, plus quotes, markup and
    // U+202E. The log must show them as literal text, with U+202E written as its escaped code.
    QTest::newRow("hostile") << QString::fromUtf8("<b>\"%1\" & %s%n\u202e.so") << QStringLiteral("<b>\"%1\" & %s%n\\u202e.so");
}

void TestGUIStartup::brokenPluginNames()
{
    QFETCH(QString, name);
    QFETCH(QString, logged);
    OwnFolder(QStringLiteral("Plugins"));
    const QString sSound = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Plugins/testlobbyplugin.so");
    QVERIFY(BrokenLibraries::Make(BrokenLibraries::CutShort, sSound, Path(QStringLiteral("Plugins/") + name)));
    CGUI::Instance()->LoadPlugins();
    // The cut-short library's loader reason contains "cut short?". Only this fixed text is
    // matched; the name is checked in the lines around it.
    VerifyLogLines(m_env.ReadLog(), {"Loading plugin " + logged + "...", logged + " [Failed to load] *cut short?*"});
    QVERIFY(CGUI::Instance()->GetLobbyPluginFactories().isEmpty());
}

namespace {
// Stands in for a lobby window. It records what a plug-in sends to chat and what it logs, so the
// test can read both after the plug-in is released.
class CLobbyForPlugin : public IPlLobby {
public:
    // The plug-in passes null-terminated UTF-16 text; fromUtf16 reads it up to that terminator.
    void SendChat(const char16_t* pText) override { m_aSent.append(QString::fromUtf16(pText)); }
    void Log(const char* pText) override { m_aLog.append(QString::fromLatin1(pText)); }
    QStringList m_aSent, m_aLog;
};
}

void TestGUIStartup::pluginsStartEmptyOnEveryPass()
{
    OwnFolder(QStringLiteral("Plugins"));
    const QString sProgram = qEnvironmentVariable("KAVORIA_PROGRAM_DIR") + QStringLiteral("/Plugins/");
    QVERIFY(QFile::copy(sProgram + "testlobbyplugin.so", Path("Plugins/testlobbyplugin.so")));
    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadPlugins();
    // A second pass must clear the lists before filling them, or the single library would add a
    // second factory.
    pGUI->LoadPlugins();
    QCOMPARE(pGUI->GetLobbyPluginFactories().size(), 1);
    QVERIFY(pGUI->GetImPluginFactories().isEmpty());

    // The entry point works as a lobby window uses it.
    CLobbyForPlugin lobby;
    // The factory gets the lobby it is to talk to. A non-null result is the working plug-in.
    ILobbyPlugin* pPlugin = pGUI->GetLobbyPluginFactories().first()(&lobby);
    QVERIFY(pPlugin);
    // The "!plugin" message makes the test plug-in answer in chat and log the line it heard.
    pPlugin->ChatMessage(u"Ann", u"!plugin");
    pPlugin->Release();
    QCOMPARE(lobby.m_aSent, QStringList{QStringLiteral("The test plug-in is listening.")});
    // value(1) is the second log line the plug-in wrote. It gives an empty string when there are
    // fewer lines, which fails the comparison.
    QCOMPARE(lobby.m_aLog.value(1), QStringLiteral("TestLobbyPlugin: Ann: !plugin"));
}

void TestGUIStartup::missingPluginFolder()
{
    OwnFolder(QStringLiteral("Plugins"));
    // rmdir removes only an empty folder. OwnFolder has just made this one empty, so afterwards
    // the loader finds no folder at all.
    QVERIFY(QDir().rmdir(Path(QStringLiteral("Plugins"))));
    CGUI::Instance()->LoadPlugins();
    QVERIFY(CGUI::Instance()->GetLobbyPluginFactories().isEmpty());
    // With no folder, nothing is logged after the header line: no entries, and no error line.
    QVERIFY(m_env.ReadLog().endsWith(QStringLiteral("Loading plugins...\n")));
}

// With the widgets module, this main creates a full QApplication, which the message boxes of the
// full-disk test need.
QTEST_MAIN(TestGUIStartup)
#include "tst_guistartup.moc"
