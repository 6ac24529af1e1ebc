// The friends window and the open lobby windows: friend marks follow the friend list,
// and a lost messenger connection clears them.
#include "CLobby.h"
#include "CPlayerInfo.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "FriendsTestWorld.h"
#include <QMessageBox>

using namespace FriendsTest;

namespace {

LobbyDescriptor Hall()
{
    LobbyDescriptor record = {};
    FieldText::Write(record.name, QStringLiteral("Hall"));
    FieldText::Write(record.group, QStringLiteral("Cards"));
    FieldText::Write(record.host, QStringLiteral("h"));
    record.port = 99;
    record.mode = 2;
    record.gameRooms = 4;
    record.playersPerRoom = 4;
    return record;
}

bool Marked(CLobby* pLobby, const QString& sName)
{
    const int iPlayer = pLobby->FindPlayerId(sName);
    return iPlayer != -1 && pLobby->FindPlayerInfo(iPlayer)->isFriend;
}

} // namespace

class tst_friendslobby : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        SignIn();
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        CTrayIcon::SetAvailable(1);
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        m_env.ClearSettings();
        QVERIFY(LoadWorld(WORLD));
    }
    void cleanup()
    {
        CloseAll();
    }

    void marksFollowTheFriendList()
    {
        const LobbyDescriptor record = Hall();
        CGUI::Instance()->JoinLobby(&record, -1);
        CLobby* pLobby = CGUI::Instance()->GetLobbies().last();
        CGUI::Instance()->ShowFriends();
        TickAll(0);
        TickAll(200);
        TickAll();
        QVERIFY(Window()->IsConnected());
        QVERIFY(pLobby->GetIMStatus());
        QVERIFY(Marked(pLobby, QStringLiteral("Ann")));
        QVERIFY(!Marked(pLobby, QStringLiteral("Dee")));
        // Friends added and removed are marked and unmarked.
        Window()->AddFriend(QStringLiteral("Dee"), true);
        TickAll();
        QVERIFY(Marked(pLobby, QStringLiteral("Dee")));
        Window()->AddFriend(QStringLiteral("Ann"), false);
        TickAll();
        QVERIFY(!Marked(pLobby, QStringLiteral("Ann")));
    }

    void lostConnectionClearsMarks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("event") << "im event 4";
        QTest::newRow("error") << "im error 0x50000000";
    }
    void lostConnectionClearsMarks()
    {
        QFETCH(QString, command);
        const LobbyDescriptor record = Hall();
        CGUI::Instance()->JoinLobby(&record, -1);
        CLobby* pLobby = CGUI::Instance()->GetLobbies().last();
        CGUI::Instance()->ShowFriends();
        TickAll(0);
        TickAll(200);
        TickAll();
        QVERIFY(Marked(pLobby, QStringLiteral("Ann")));
        QVERIFY(NaviroControl::Inject(command));
        TickAll();
        QVERIFY(!pLobby->GetIMStatus());
        QVERIFY(!Marked(pLobby, QStringLiteral("Ann")));
        const QList<QMessageBox*> aBoxes = VisibleBoxes();
        QCOMPARE(aBoxes.size(), 1);
        QCOMPARE(aBoxes.first()->text(), QStringLiteral("Network Connection Error.\n\nError Code: 50000000"));
    }
};

QTEST_MAIN(tst_friendslobby)
#include "tst_friendslobby.moc"
