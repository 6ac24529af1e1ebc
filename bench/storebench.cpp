// Measures what a settings file of 10 MB (50,000 keys) costs a start before the log-in
// dialog shows: reading it, the start's writes (a set of defaults missing since an update,
// the user's name, window places) and their one trip to the file when the event loop turns;
// and a setting changed later in the session. The disk work of a write is the store's
// writer's, beside the windows' thread: each write shows the windows' thread's share (the
// hand-over when the event loop turns, and taking the result in), the writer's time, and
// the longest read of a setting the windows make meanwhile (the chat reads two per line).
// Run: build/bench/storebench   (offscreen; settings in a temporary folder)

#include "CBenchFactory.h"
#include "CGUI.h"
#include "CPlatform.h"
#include "IFactory.h"
#include "INetwork.h"
#include "Settings.h"
#include "Trace.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

const int KEYS = 50000;

// The user's settings as a start leaves them, but for the newest set of defaults, and a
// crowd of other keys: 10 MB in all.
QByteArray LargeStore()
{
    QByteArray aText = "[User]\nAutoLogin=0\nSave=1\nusername=J\xc3\xbcrgen\npassword=\nView=0\nSkin=Vivid\n"
                       "FlashGame=1\nFlashIM=1\nFlashLobby=0\nSoundFull=1\nSoundLaunch=1\nSoundIM=1\nEnterExit=1\n"
                       "Emoticons=1\nLastLobby=1\nBadWords=1\nTimeStamps=0\nTimeStampsIM=1\nDisableTV=0\n"
                       "FriendInvites=0\nChatHistory=3000\nPerformanceMode=1\nGameRoomSounds=1\nSoundFriendOnline=1\n\n";
    const QByteArray aValue(205, 'v');
    for (int i = 0; i < KEYS; ++i) {
        if (i % 100 == 0)
            aText += "\n[Room" + QByteArray::number(i / 100) + "]\n";
        aText += "key" + QByteArray::number(i % 100) + '=' + aValue + '\n';
    }
    return aText;
}

const char* Result(double dMs, double dGoal)
{
    return dMs < dGoal ? "met" : "missed";
}

// A figure, and its goal when it has one.
void Line(const char* pWhat, double dMs, double dGoal = 0)
{
    std::printf("%-53s %7.1f ms", pWhat, dMs);
    if (dGoal > 0)
        std::printf("  (goal < %.0f ms: %s)", dGoal, Result(dMs, dGoal));
    std::printf("\n");
}

double Ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// One write, from the event loop's turn that hands it to the writer until the writer is
// done: the windows' thread's time in the event loop meanwhile, the writer's time, and the
// longest read the windows' thread made while it waited.
struct SWrite {
    double dTurn = 0;
    double dGui = 0;
    double dWriter = 0;
    double dLongestRead = 0;
};

SWrite Write(CPlatform* pPlatform)
{
    SWrite write;
    QElapsedTimer writer;
    QElapsedTimer timer;
    writer.start();
    timer.start();
    QCoreApplication::processEvents();
    write.dTurn = Ms(timer);
    while (pPlatform->IsStoreWriting()) {
        timer.restart();
        pPlatform->GetInt("Room7", "key3", 0); // from the file, as Qt read it
        write.dLongestRead = std::max(write.dLongestRead, Ms(timer));
        timer.restart();
        QCoreApplication::processEvents();
        write.dGui += Ms(timer);
        QThread::msleep(1);
    }
    write.dWriter = Ms(writer);
    write.dGui += write.dTurn;
    return write;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    QApplication app(argc, argv);
    QDir::setCurrent(dir.path()); // the log goes there
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    g_iTraceFlag = 0;
    const QString sFile = dir.filePath(QStringLiteral("Kavoria/Kavoria.conf"));
    QDir().mkpath(QFileInfo(sFile).path());
    {
        QFile file(sFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(LargeStore()) < 0)
            return 1;
    }
    const double dMegabytes = QFileInfo(sFile).size() / 1048576.0;

    CBenchFactory factory;
    CPlatform* pPlatform = CPlatform::Instance();
    pPlatform->Init(&factory);
    CGUI* pGui = CGUI::Instance();
    pGui->Init(&factory);

    QElapsedTimer timer;
    timer.start();
    Settings::ChatHistory.Int(pPlatform);
    const double dRead = timer.nsecsElapsed() / 1e6;
    timer.restart();
    pGui->WriteFirstRunDefaults();
    pGui->SetUsername(QStringLiteral("J\u00fcrgen"), true);
    for (int i = 0; i < 10; ++i) {
        pPlatform->SetInt("WM", "pos.x", 100 + i);
        pPlatform->SetInt("WM", "pos.y", 80 + i);
    }
    const double dWrites = Ms(timer);
    const SWrite start = Write(pPlatform);
    const double dStart = dRead + dWrites + start.dTurn;

    timer.restart();
    Settings::TimeStamps.SetBool(pPlatform, true);
    const double dSet = Ms(timer);
    SWrite later = Write(pPlatform);
    later.dGui += dSet;

    // The end waits for the writer: a value set just before it reaches the file.
    Settings::EnterExit.SetBool(pPlatform, false);
    QCoreApplication::processEvents();
    timer.restart();
    pPlatform->DeInit();
    const double dEnd = Ms(timer);
    QSettings written(sFile, QSettings::IniFormat);
    const bool bWhole = written.allKeys().size() >= KEYS && written.value(QStringLiteral("User/VerboseLogging")).isValid()
                        && written.value(QStringLiteral("User/TimeStamps")).toString() == QLatin1String("1")
                        && written.value(QStringLiteral("User/EnterExit")).toString() == QLatin1String("0");

    std::printf("settings file of %.1f MB, %d keys\n", dMegabytes, KEYS);
    Line("  read at the start", dRead);
    Line("  the start's 40 writes", dWrites);
    Line("  handed to the store's writer", start.dTurn);
    Line("store work before the log-in dialog", dStart, 1000);
    Line("the start's write: the windows' thread's share", start.dGui, 5);
    Line("  the writer beside it", start.dWriter, 750);
    Line("a setting changed later: the windows' thread's share", later.dGui, 5);
    Line("  the writer beside it", later.dWriter, 750);
    Line("a read of a setting while Qt takes a new file in", std::max(start.dLongestRead, later.dLongestRead));
    Line("the end, waiting for the writer's last write", dEnd);
    std::printf("file whole afterwards, with the last values: %s\n", bWhole ? "yes" : "NO");
    return bWhole ? 0 : 1;
}
