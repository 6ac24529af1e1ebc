// Measures what a settings file of 10 MB (50,000 keys) costs a start before the log-in
// dialog shows: reading it, the start's writes (a set of defaults missing since an update,
// the user's name, window places) and their one trip to the file when the event loop turns;
// and a setting changed later in the session.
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
    const double dWrites = timer.nsecsElapsed() / 1e6;
    timer.restart();
    QCoreApplication::processEvents();
    const double dFlush = timer.nsecsElapsed() / 1e6;
    const double dStart = dRead + dWrites + dFlush;

    timer.restart();
    Settings::TimeStamps.SetBool(pPlatform, true);
    QCoreApplication::processEvents();
    const double dLater = timer.nsecsElapsed() / 1e6;

    pPlatform->DeInit();
    QSettings written(sFile, QSettings::IniFormat);
    const bool bWhole = written.allKeys().size() >= KEYS && written.value(QStringLiteral("User/VerboseLogging")).isValid()
                        && written.value(QStringLiteral("User/TimeStamps")).toString() == QLatin1String("1");

    std::printf("settings file of %.1f MB, %d keys\n", dMegabytes, KEYS);
    std::printf("  read at the start             %8.1f ms\n", dRead);
    std::printf("  the start's 40 writes         %8.1f ms\n", dWrites);
    std::printf("  their one trip to the file    %8.1f ms\n", dFlush);
    std::printf("store work before the log-in dialog %8.1f ms  (goal < 1000 ms: %s)\n", dStart, Result(dStart, 1000));
    std::printf("a setting changed later, written    %8.1f ms  (goal < 750 ms: %s)\n", dLater, Result(dLater, 750));
    std::printf("file whole afterwards: %s\n", bWhole ? "yes" : "NO");
    return bWhole ? 0 : 1;
}
