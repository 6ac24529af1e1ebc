// Taunts: which game-room lines play which of the game's sounds.
#include "CClock.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "LobbyTestWorld.h"
#include "TestBoxes.h"
#include <QDir>
#include <QTest>

using namespace LobbyTest;

namespace {

// Every sound file the GUI's hook reported for the current row, kept relative to the working
// directory so the expected column can be written as a relative path; init empties it before each
// row.
QStringList g_aPlayed;

void NotePlayed(const QString& sFile)
{
    // Installed as the GUI's sound hook by initTestCase and removed by cleanupTestCase, so only
    // this suite's taunts are recorded.
    g_aPlayed << QDir::current().relativeFilePath(sFile);
}

} // namespace

class tst_lobbytaunt : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        CGUI::Instance()->SetUsername(QStringLiteral("bob"), false);
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        // The clock reads the manual clock, so time moves only when a test moves it.
        CClock::SetSource(&ManualClock);
        CGUI::Instance()->SetSoundHook(&NotePlayed);
    }
    void cleanupTestCase()
    {
        // Hook and clock source are detached again once the suite ends.
        CGUI::Instance()->SetSoundHook(nullptr);
        CClock::SetSource(nullptr);
    }
    void init()
    {
        // Each row starts from a reset simulated server on the manual clock with WORLD loaded; if
        // loading fails, the row fails with the loader's error text.
        NaviroControl::Reset();
        NaviroControl::UseManualClock();
        QString sError;
        QVERIFY2(NaviroControl::LoadScenario(WORLD, &sError), qPrintable(sError));
        g_aPlayed.clear();
    }
    void cleanup()
    {
        CloseBoxes();
        CloseLobbies();
    }

    void taunts_data()
    {
        // One row per chat line: the game id and lobby name the window is joined with, the text
        // passed to PlayTaunt, and the one file expected to play, empty for none. The number must
        // open the line in ASCII digits, so "003 gg" plays 3.wav while " 1", "-3", "0", "1000" and
        // "3<b>" play nothing; the ids "sg1x" and "sg2x" play from the sg1 and sg2 folders.
        QTest::addColumn<QString>("gid");
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("played");
        QTest::newRow("own folder") << "euchre" << "Front" << "3" << "Resources/Taunts/euchre/3.wav";
        QTest::newRow("first word") << "euchre" << "Front" << "4 ha ha" << "Resources/Taunts/euchre/4.wav";
        QTest::newRow("sg1x") << "sg1x" << "Front" << "2" << "Resources/Taunts/sg1/2.wav";
        QTest::newRow("sg2 trial") << "sg2" << "Trial Front" << "1" << "Resources/Taunts/sg2/1.wav";
        QTest::newRow("sg2x") << "sg2x" << "Front" << "2" << "Resources/Taunts/sg2/2.wav";
        QTest::newRow("leading zeros") << "euchre" << "Front" << "003 gg" << "Resources/Taunts/euchre/3.wav";
        QTest::newRow("no such file") << "euchre" << "Front" << "9" << "";
        QTest::newRow("markup after the number") << "euchre" << "Front" << "3<b>" << "";
        QTest::newRow("placeholder") << "euchre" << "Front" << "%1 3" << "";
        QTest::newRow("sign") << "euchre" << "Front" << "-3" << "";
        QTest::newRow("zero") << "euchre" << "Front" << "0" << "";
        QTest::newRow("too big") << "euchre" << "Front" << "1000" << "";
        QTest::newRow("not a number") << "euchre" << "Front" << "hello 1" << "";
        QTest::newRow("leading blank") << "euchre" << "Front" << " 1" << "";
        QTest::newRow("non-ASCII") << "euchre" << "Front" << QString::fromUtf8("１") << "";
        QTest::newRow("hostile id") << "../sg1" << "Front" << "1" << "";
        QTest::newRow("no game") << "" << "Front" << "1" << "";
    }
    void taunts()
    {
        QFETCH(QString, gid);
        QFETCH(QString, lobby);
        QFETCH(QString, text);
        QFETCH(QString, played);
        // The record takes the row's lobby name and game id, so the game id decides which folder
        // is searched.
        CLobby* pLobby = Join(Record(lobby, QStringLiteral("G"), QStringLiteral("h"), 98, gid, 2));
        QVERIFY(pLobby);
        pLobby->PlayTaunt(text);
        // Exactly one file or none; a second sound for the same line would also fail the row.
        QCOMPARE(g_aPlayed, played.isEmpty() ? QStringList() : QStringList{played});
    }
};

QTEST_MAIN(tst_lobbytaunt)
#include "tst_lobbytaunt.moc"
