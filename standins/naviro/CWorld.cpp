/*
 * Supplies the default world and finds lobbies by name. The default is scenario text applied by
 * the same CScenario::Apply that reads loaded scenarios, so built-in and loaded worlds go through
 * one parser. CService builds this world in its constructor and again in Reset. The text sets
 * timing and messenger settings, login refusals by user name or password, accounts with higher
 * rights, news shown at once or later, and lobbies in groups with generated crowds, named players
 * and rooms. It also sets the lines that simulated players say, the messenger's friends with their
 * presence, and extra user names for adding friends.
 */
#include "CWorld.h"
#include "CScenario.h"

namespace {

// The world the program meets on a fresh machine. Written in the scenario format
// so that it doubles as the format's largest example.
const char* const s_builtIn = R"WORLD(
seed 20261212
pace 4000
logindelay 300
launchdelay 3000
messenger 127.0.0.1 14700
friendlimit 50
self group="Me"

# Names and passwords that the login refuses, one for each answer.
refuse password=wrong code=0x40000001
refuse user=oldclient code=0x40000002
refuse user=banned code=0x40000003
refuse user=ipbanned code=0x40000004
refuse user=offline code=0x274d
refuse user=servererror code=0x20000001
refuse user=lost lost=1

# Accounts with more than a plain player's rights; every other name is a plain player.
account name=Admin access=1 clan=KV clanname="Kavo Veterans" flag=us nation="United States"
account name=Moderator access=2 flag=ca nation=Canada
account name=PlusMod access=3
account name=Goldie gold=1 clan=RX clanname="Red Exiles" flag=br nation=Brazil

news first="Dec 12" headline="Welcome to Kavoria" body="Pick a lobby on the left and say hello :)\nRooms fill up fast in the evening."
news first="Dec 10" headline="Winter Euchre Cup" body="Sign up at http://www.kavoria.example/cup before Friday ;)"
news first="Dec 02" headline="Server maintenance" body="The Racing lobbies restart at 04:00 UTC.\nExpect a short break."
# These come later, while the lobby list is open.
newsevery 180000
news first="Dec 12" headline="Happy hour" body="Double rating points in Fortress Ladder for the next hour 8-)" later=1
news first="Dec 12" headline="Cup results" body="Congratulations to the winners! Full table at www.kavoria.example/cup" later=1

lobby name="Euchre Parlor" group="Card Games" gid=euchre mode=1 max=200 rooms=24 perroom=4
crowd count=14 rooms=4
player name=Dealer_Dan access=2 clan=KV clanname="Kavo Veterans" flag=us nation="United States" gold=1 note="Host of the Sunday table" quiet=1
room number=10 title="Friendly euchre" description="No stick the dealer, be nice :)" members=Dealer_Dan
lobby name="Euchre Ranked" group="Card Games" gid=euchre mode=1 max=200 rooms=16 perroom=4 rated=1
crowd count=12 rooms=4

lobby name="Fortress Front" group="Strategy" gid=demogame max=150 rooms=30 perroom=8 anticheat=1
crowd count=12 rooms=4
lobby name="Fortress Ladder" group="Strategy" gid=demogame max=150 rooms=30 perroom=4 rated=1 joinplaying=1
crowd count=12 rooms=4

lobby name="Dust Circuit" group="Racing" gid=demogame max=120 rooms=20 perroom=6
crowd count=13 rooms=4
lobby name="Dust Circuit Full" group="Racing" gid=demogame max=12 rooms=10 perroom=6
# full: nobody gets in until somebody leaves
crowd count=12 rooms=4
lobby name="Dust Night Track" group="Racing" gid=demogame max=80 rooms=10 perroom=6 lose=600000
# the connection drops after ten minutes
crowd count=10 rooms=2

# No game on this computer: people meet and talk.
lobby name="Kavo Lounge" group="Community" gid=lounge mode=2 max=300 rooms=10 perroom=8
crowd count=12 rooms=2
# Where the Help menu's Tech Support leads: staff answer questions.
lobby name="Tech Support" group="Community" gid=lounge mode=2 max=100 rooms=4 perroom=8
player name=Helper_Hana access=2 flag=nz nation="New Zealand" note="Ask me anything" quiet=1
crowd count=9
# A game played in the web browser.
lobby name="Web Arcade" group="Web Games" gid=webarc mode=3 url="http://www.kavoria.example/arcade/play?nick=%nick%" max=200 rooms=12 perroom=4
crowd count=11 rooms=3

chatter text="hi all :)"
chatter text="anyone up for a game? ;)"
chatter text="gg, that was close :D"
chatter text="rules are at http://www.kavoria.example/rules"
chatter text="brb, coffee 8-)"
chatter text="who's hosting next?"
chatter text="lag again :("
chatter text="see www.kavoria.example/cup for the cup XD"

friend name=RavelFox group=Friends presence=0 clan=KV clanname="Kavo Veterans" flag=de nation=Germany gold=1 note="Euchre every night"
friend name=MiraStone group=Friends presence=1 flag=fr nation=France
friend name=TobinAsh group=Friends presence=2 access=1 flag=us nation="United States" note="Busy, in a tournament"
friend name=QuillReed group=Friends presence=3 flag=ca nation=Canada
friend name=SableVane group=Clan presence=0 clan=RX clanname="Red Exiles" flag=br nation=Brazil
friend name=OrrinMoss group=Clan presence=3 clan=RX clanname="Red Exiles" flag=se nation=Sweden gold=1
friend name=JunoCrow group=Clan presence=1 clan=RX clanname="Red Exiles" flag=jp nation=Japan answers=0
friend name=FennFlint group=Work presence=0 access=2 flag=au nation=Australia
friend name=LarkBrook group=Work presence=2 flag=us nation="United States"
user Nobody_Home Ghost_Player
)WORLD";

} // namespace

CWorld CWorld::BuiltIn()
{
    // Starts from the member defaults of CWorld; the text is applied over them.
    CWorld world;
    QString sError;
    // The UTF-8 text is converted once and kept in a function-local static; each call still builds
    // a fresh world from it.
    static const QString s_text = QString::fromUtf8(s_builtIn);
    // The text is ours; a fault in it is a fault of this library, seen by its tests.
    if (!CScenario::Apply(world, s_text, QStringLiteral("built-in"), &sError))
        qFatal("naviro: %s", qPrintable(sError));
    // Returned by value, so each caller owns an independent world that later changes to the
    // service's copy do not affect.
    return world;
}

SLobby* CWorld::FindLobby(const QString& sName)
{
    // A linear search by exact, case-sensitive name. With duplicate names, the first lobby written
    // wins.
    for (SLobby& lobby : lobbies)
        if (lobby.sName == sName)
            return &lobby;
    // An unknown name gives null; CService::Sim then starts no simulation.
    return nullptr;
}
