// Memory of lobby windows fed by the embedded service on its manual clock: four lobbies of
// 3,000 players and 75 rooms after 60 s, and one such lobby with the friends window through
// a simulated hour at a fast pace. The time runs in steps of the lobby timer's 50 ms, each
// step polling every window inside an event loop as the program's timers would.
#include "lobbymemory.h"
#include "CClock.h"
#include "CGUI.h"
#include "CLobby.h"
#include "CTestEnvironment.h"
#include "CTrayIcon.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "NaviroControl.h"
#include "Settings.h"
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <malloc.h>

namespace LobbyMemory {

namespace {

const int STEP_MS = 50;
const double MB = 1e6;

// What the child measured at a moment of the service's clock.
struct SReading {
    qint64 iRss = 0;  // resident bytes, as the system counts them
    qint64 iHeap = 0; // bytes the allocator has handed out and not taken back
};

qint64 ResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Nothing is given back to the system first: the program never does so either.
SReading Read()
{
    SReading reading;
    reading.iRss = ResidentBytes();
    const struct mallinfo2 info = mallinfo2();
    reading.iHeap = qint64(info.uordblks + info.hblkhd);
    return reading;
}

qint64 ServiceClock()
{
    return NaviroControl::Now();
}

// A lobby of the scenario that matches Hall(sName, true): a crowd of 3,000 holding its 75 rooms.
QString HallLines(const QString& sName)
{
    return QStringLiteral("lobby name=%1 group=Cards host=h port=9 max=0 rooms=%2 perroom=4 mode=1 gid=nolib rated=1\n"
                          "crowd count=3000 rooms=%2\n")
        .arg(sName)
        .arg(ROOMS);
}

// The user reads a private conversation that opened and closes its window half a minute later.
class CReader {
public:
    void Look()
    {
        const qint64 iNow = NaviroControl::Now();
        m_aOpened.removeIf([](const SOpened& opened) { return !opened.pWindow; });
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            const bool bKnown = std::any_of(m_aOpened.cbegin(), m_aOpened.cend(),
                                            [pWindow](const SOpened& opened) { return opened.pWindow == pWindow; });
            if (!bKnown && pWindow->isVisible() && pWindow->inherits("PrivateChatDlg"))
                m_aOpened.append({pWindow, iNow});
        }
        for (const SOpened& opened : std::as_const(m_aOpened)) {
            if (opened.pWindow && iNow - opened.iAt >= READ_MS)
                opened.pWindow->close();
        }
    }

private:
    static constexpr qint64 READ_MS = 30 * 1000;
    struct SOpened {
        QPointer<QWidget> pWindow;
        qint64 iAt;
    };
    QList<SOpened> m_aOpened;
};

// Service time passes in the lobby timer's steps, each polling every lobby window and the
// friends tree from inside an event loop, so windows and rows put aside are deleted as in
// the program.
void Run(qint64 iMilliseconds, CReader* pReader = nullptr)
{
    const qint64 iEnd = NaviroControl::Now() + iMilliseconds;
    QEventLoop loop;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, &loop, [&loop, iEnd, pReader] {
        if (NaviroControl::Now() >= iEnd) {
            loop.quit();
            return;
        }
        NaviroControl::Advance(STEP_MS);
        if (pReader && NaviroControl::Now() % 1000 == 0)
            pReader->Look();
        for (CLobby* pLobby : CGUI::Instance()->GetLobbies())
            pLobby->procLobbyTimer();
        if (MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger())
            if (MyTreeView* pTree = pWindow->GetTreeView())
                pTree->Timer();
    });
    step.start(0);
    loop.exec();
}

bool Load(const QString& sWorld)
{
    NaviroControl::Reset();
    NaviroControl::UseManualClock();
    QString sError;
    if (NaviroControl::LoadScenario(sWorld, &sError))
        return true;
    std::fprintf(stderr, "world not loaded: %s\n", qPrintable(sError));
    return false;
}

void Print(const char* pLabel, const SReading& reading)
{
    std::printf("reading %s %lld %lld\n", pLabel, static_cast<long long>(reading.iRss),
                static_cast<long long>(reading.iHeap));
    std::fflush(stdout);
}

int FourLobbies()
{
    QString sWorld = QStringLiteral("logindelay 0\nseed 7\naccount name=me access=0\n");
    for (int i = 1; i <= 4; ++i)
        sWorld += HallLines(QStringLiteral("Hall%1").arg(i));
    if (!Load(sWorld))
        return 2;
    for (int i = 1; i <= 4; ++i) {
        const LobbyDescriptor record = Hall(QStringLiteral("Hall%1").arg(i), true);
        CGUI::Instance()->JoinLobby(&record, -1);
    }
    Run(60 * 1000);
    for (CLobby* pLobby : CGUI::Instance()->GetLobbies()) {
        if (pLobby->GetPlayerCount() < 3000)
            std::fprintf(stderr, "a lobby holds only %d players\n", pLobby->GetPlayerCount());
    }
    Print("60s", Read());
    return 0;
}

// Friends in the lobby and elsewhere, who come and go and write now and then; the lobby's
// players act forty times as often as by default. The user reads what friends write.
int LongSession(int iMinutes)
{
    QString sWorld = QStringLiteral("logindelay 0\nseed 11\npace 100\nmessenger im.bench 5222\n"
                                    "account name=me access=0\n");
    for (int i = 1; i <= 16; ++i)
        sWorld += QStringLiteral("friend name=Far%1 group=Abroad presence=%2\n").arg(i).arg(i % 4);
    for (int i = 1; i <= 24; ++i)
        sWorld += QStringLiteral("friend name=Pal%1 group=Pals%2 presence=0\n").arg(i).arg(i % 3);
    sWorld += HallLines(QStringLiteral("Hall"));
    for (int i = 1; i <= 24; ++i)
        sWorld += QStringLiteral("player name=Pal%1\n").arg(i);
    if (!Load(sWorld))
        return 2;
    CGUI::Instance()->SetImHost(QStringLiteral("im.bench"));
    CGUI::Instance()->SetImPort(5222);
    CTrayIcon::SetAvailable(1);
    const LobbyDescriptor record = Hall(QStringLiteral("Hall"), true);
    CGUI::Instance()->JoinLobby(&record, -1);
    CGUI::Instance()->ShowFriends();
    CReader reader;
    for (int iMinute = 0; iMinute < iMinutes;) {
        const int iSpan = qMin(10, iMinutes - iMinute);
        Run(iSpan * 60 * 1000, &reader);
        iMinute += iSpan;
        Print(qPrintable(QStringLiteral("%1min").arg(iMinute)), Read());
    }
    return 0;
}

// Readings of one child by label; empty when it failed.
QMap<QString, SReading> RunOne(const QString& sFigure, const QString& sView)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(MEMORY_SWITCH), sFigure, sView});
    QMap<QString, SReading> readings;
    if (!child.waitForFinished(15 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "memory figure %s (%s) failed\n", qPrintable(sFigure), qPrintable(sView));
        return readings;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> aWords = line.split(' ');
        if (aWords.size() != 4 || aWords.first() != "reading")
            continue;
        SReading reading;
        reading.iRss = aWords.at(2).toLongLong();
        reading.iHeap = aWords.at(3).toLongLong();
        readings.insert(QString::fromLatin1(aWords.at(1)), reading);
    }
    return readings;
}

struct SView {
    const char* pSwitch;
    const char* pTitle;
    bool bListView; // the list view is shown, with the table view on (the default) or off
};

const SView VIEWS[] = {
    {"list", "table view on", true}, {"table", "table view shown", false}, {"off", "table view off", true}};
const int NVIEWS = int(std::size(VIEWS));

// One line: a figure in each view, with met or missed where the figure has a goal (in every
// view, or only where the list view is shown); a view whose figure could not be taken misses.
bool Line(const char* pWhat, const double (&aValue)[NVIEWS], const bool (&aKnown)[NVIEWS], const char* pFormat,
          const char* pGoal, bool (*pfnMet)(double), bool bListViewOnly = false)
{
    bool bAllMet = true;
    std::printf("%-46s", pWhat);
    for (int i = 0; i < NVIEWS; ++i) {
        char aCell[32] = "failed";
        if (aKnown[i])
            std::snprintf(aCell, sizeof aCell, pFormat, aValue[i]);
        const bool bJudged = pfnMet && (VIEWS[i].bListView || !bListViewOnly);
        const bool bMet = aKnown[i] && (!bJudged || pfnMet(aValue[i]));
        bAllMet &= bMet;
        std::printf(" %9s %-7s", aCell, bJudged || !aKnown[i] ? (bMet ? "met" : "missed") : "");
    }
    std::printf(" %s\n", pGoal);
    return bAllMet;
}

} // namespace

LobbyDescriptor Hall(const QString& sName, bool bLocalGame)
{
    LobbyDescriptor record = {};
    FieldText::Write(record.name, sName);
    FieldText::Write(record.group, QStringLiteral("Cards"));
    FieldText::Write(record.host, QStringLiteral("h"));
    if (bLocalGame)
        FieldText::Write(record.GID, QStringLiteral("nolib"));
    record.port = 9;
    record.mode = bLocalGame ? 1 : 2;
    record.gameRooms = ROOMS;
    record.playersPerRoom = 4;
    record.rated = 1;
    return record;
}

int RunChild(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const QByteArray sFigure = argv[2];
    const QByteArray sView = argv[3];
    QApplication app(argc, argv);
    CTestEnvironment env;
    CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
    IPlatform* pPlatform = env.GetPlatform();
    Settings::View.SetInt(pPlatform, sView == "table" ? 1 : 0);
    Settings::DisableTV.SetBool(pPlatform, sView == "off");
    CClock::SetSource(&ServiceClock);
    CGUI::Instance()->SetUsername(QStringLiteral("me"), false);
    CGUI::Instance()->SetPassword(QStringLiteral("secret"), false);
    // A shorter or longer session than the hour can be asked for, to compare heap profiles.
    const int iMinutes = argc > 4 ? QByteArray(argv[4]).toInt() : 60;
    const int iResult = sFigure == "four" ? FourLobbies() : sFigure == "long" ? LongSession(iMinutes) : 2;
    CClock::SetSource(nullptr);
    // The process ends here: what the windows hold is the figure, not their tidy end. Only
    // the settings folder is taken away, as its owner would have done (its links to the
    // program folder are removed, not followed).
    std::fflush(stdout);
    QDir(env.Folder()).removeRecursively();
    std::_Exit(iResult);
}

bool Report()
{
    std::printf("\nmemory (MB = 10^6 bytes; resident memory from /proc/self/status, heap in use from mallinfo2)\n");
    std::printf("%-46s", "");
    for (const SView& view : VIEWS)
        std::printf(" %-17s", view.pTitle);
    std::printf(" goal\n");
    double aRss[NVIEWS] = {}, aHeap[NVIEWS] = {};
    bool aKnown[NVIEWS] = {};
    for (int i = 0; i < NVIEWS; ++i) {
        const QMap<QString, SReading> readings = RunOne(QStringLiteral("four"), QLatin1String(VIEWS[i].pSwitch));
        aKnown[i] = readings.contains(QStringLiteral("60s"));
        const SReading r = readings.value(QStringLiteral("60s"));
        aRss[i] = double(r.iRss) / MB;
        aHeap[i] = double(r.iHeap) / MB;
    }
    // The goal is the default view's; the table view shown in all four is there for comparison.
    bool bAllMet = Line("four lobbies of 3000 and 75 rooms, RSS at 60 s", aRss, aKnown, "%.1f MB",
                        "<= 120 MB with the list view", [](double d) { return d <= 120; }, true);
    Line("  heap in use", aHeap, aKnown, "%.1f MB", "", nullptr);

    double aRss10[NVIEWS] = {}, aRss60[NVIEWS] = {}, aGrowth[NVIEWS] = {}, aHeapGrowth[NVIEWS] = {};
    QStringList aTrend[NVIEWS];
    for (int i = 0; i < NVIEWS; ++i) {
        const QMap<QString, SReading> readings = RunOne(QStringLiteral("long"), QLatin1String(VIEWS[i].pSwitch));
        aKnown[i] = readings.contains(QStringLiteral("10min")) && readings.contains(QStringLiteral("60min"));
        const SReading at10 = readings.value(QStringLiteral("10min"));
        const SReading at60 = readings.value(QStringLiteral("60min"));
        aRss10[i] = double(at10.iRss) / MB;
        aRss60[i] = double(at60.iRss) / MB;
        aGrowth[i] = double(at60.iRss - at10.iRss) / MB;
        aHeapGrowth[i] = double(at60.iHeap - at10.iHeap) / MB;
        for (int iMinute = 10; iMinute <= 60; iMinute += 10) {
            const SReading at = readings.value(QStringLiteral("%1min").arg(iMinute));
            aTrend[i] << QString::number(double(at.iRss) / MB, 'f', 1);
        }
    }
    Line("long session of one lobby, RSS at 10 min", aRss10, aKnown, "%.1f MB", "", nullptr);
    Line("long session, RSS at 60 min", aRss60, aKnown, "%.1f MB", "", nullptr);
    bAllMet &= Line("long session, RSS from 10 to 60 min", aGrowth, aKnown, "%+.2f MB", "within 5 MB",
                    [](double d) { return qAbs(d) <= 5; });
    Line("  heap in use from 10 to 60 min", aHeapGrowth, aKnown, "%+.2f MB", "", nullptr);
    for (int i = 0; i < NVIEWS; ++i)
        std::printf("  %s, RSS every 10 min: %s MB\n", VIEWS[i].pTitle,
                    qPrintable(aTrend[i].join(QStringLiteral(", "))));
    return bAllMet;
}

} // namespace LobbyMemory
