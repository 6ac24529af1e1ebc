// "kavo://" links and the lookups by name and address against the known lobbies.
#include "CFakeNetwork.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include <QTest>

namespace {

QStringList Joined()
{
    QStringList aNames;
    for (const auto& request : CGUI::Instance()->GetJoinRequests())
        aNames << QStringLiteral("%1@%2").arg(FieldText::Read(request.first.name)).arg(request.second);
    return aNames;
}

} // namespace

class tst_launcherlinks : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;

private slots:
    void init()
    {
        CGUI::Instance()->SetKnownLobbies({
            MakeLobby(QStringLiteral("G"), QStringLiteral("Alpha"), 1, 10, QStringLiteral("h"), 99),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Beta"), 1, 10, QStringLiteral("h"), 100),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Twin"), 1, 10, QStringLiteral("t"), 5),
            MakeLobby(QStringLiteral("H"), QStringLiteral("Twin2"), 1, 10, QStringLiteral("t"), 5),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Zero"), 1, 10, QStringLiteral("h"), 0),
            MakeLobby(QStringLiteral("G"), QStringLiteral("Tech Support"), 1, 10, QStringLiteral("s1"), 1),
            MakeLobby(QStringLiteral("H"), QStringLiteral("Tech Support"), 1, 10, QStringLiteral("s2"), 2),
        });
        CGUI::Instance()->ClearJoinRequests();
        CGUI::Instance()->SetPendingLink(QString());
    }
    void cleanup()
    {
        // Joins open real lobby windows: none outlives its row.
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            delete pLobby;
    }

    void link_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("joined");
        auto one = [](const char* p) { return QStringList({QString::fromLatin1(p)}); };
        QTest::newRow("lobby") << "kavo://h:99" << one("Alpha@-1");
        QTest::newRow("game 3 is room 2") << "kavo://h:99/?game=3" << one("Alpha@2");
        QTest::newRow("rest without ?") << "kavo://h:99/x?game=3" << one("Alpha@-1");
        QTest::newRow("empty game") << "kavo://h:99/?game=" << one("Alpha@-1");
        QTest::newRow("game not a number") << "kavo://h:99/?game=x" << one("Alpha@-1");
        QTest::newRow("game 0") << "kavo://h:99/?game=0" << one("Alpha@-1");
        QTest::newRow("negative game") << "kavo://h:99/?game=-5" << one("Alpha@-1");
        QTest::newRow("game past int") << "kavo://h:99/?game=2147483648" << one("Alpha@-1");
        QTest::newRow("lowest int") << "kavo://h:99/?game=-2147483648" << one("Alpha@-1");
        QTest::newRow("last game counts") << "kavo://h:100/?game=2&x=1&game=4" << one("Beta@3");
        QTest::newRow("pair of three parts") << "kavo://h:99/?game=2=3" << one("Alpha@-1");
        QTest::newRow("port not a number") << "kavo://h:abc" << one("Zero@-1");
        QTest::newRow("same address twice") << "kavo://t:5" << QStringList({"Twin@-1", "Twin2@-1"});
        QTest::newRow("scheme is case-sensitive") << "KAVO://h:99" << QStringList();
        QTest::newRow("other scheme") << "http://h:99" << QStringList();
        QTest::newRow("no port") << "kavo://h" << QStringList();
        QTest::newRow("unknown lobby") << "kavo://nowhere:99/?game=1" << QStringList();
        QTest::newRow("host is case-sensitive") << "kavo://H:99" << QStringList();
    }
    void link()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, joined);
        CGUI::Instance()->HandleLink(link);
        QCOMPARE(Joined(), joined);
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("Clicked Link: %1").arg(link)));
    }

    void linkIsLogged()
    {
        CGUI::Instance()->HandleLink(QStringLiteral("kavo://nowhere:99/?a=b&game=3"));
        const QString sLog = m_env.ReadLog();
        QVERIFY(sLog.contains(QLatin1String("a=>b")));
        QVERIFY(sLog.contains(QLatin1String("game=>3")));
        QVERIFY(sLog.contains(QLatin1String("lobby=nowhere::99 args=a=b&game=3 game=2")));
    }

    void pendingLinkHandledOnce()
    {
        CGUI::Instance()->SetPendingLink(QStringLiteral("kavo://h:99/?game=2"));
        CGUI::Instance()->HandlePendingLink();
        CGUI::Instance()->HandlePendingLink();
        QCOMPARE(Joined(), QStringList({QStringLiteral("Alpha@1")}));
        QVERIFY(CGUI::Instance()->GetPendingLink().isEmpty());
    }

    void findLobbyByName()
    {
        CGUI::Instance()->FindLobby(QStringLiteral("Tech Support"), -1);
        CGUI::Instance()->FindLobby(QStringLiteral("tech support"), -1);
        QCOMPARE(Joined(), QStringList({QStringLiteral("Tech Support@-1"), QStringLiteral("Tech Support@-1")}));
        QCOMPARE(FieldText::Read(CGUI::Instance()->GetJoinRequests().at(1).first.host), QStringLiteral("s2"));
    }

    void joinByAddress()
    {
        CGUI::Instance()->JoinLobby2(QStringLiteral("t"), 5, 4);
        CGUI::Instance()->JoinLobby2(QStringLiteral("t"), 6, 4);
        QCOMPARE(Joined(), QStringList({QStringLiteral("Twin@4"), QStringLiteral("Twin2@4")}));
    }
};

QTEST_MAIN(tst_launcherlinks)
#include "tst_launcherlinks.moc"
