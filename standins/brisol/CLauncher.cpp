#include "CLauncher.h"
#include "FieldText.h"
#include <QFile>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

const qint64 MAX_RESULT = 64 * 1024;
const int START_MS = 20000;     // the longest a game may take to come up

QStringList Names(const PlayerTable& players)
{
    QStringList names;
    const int iCount = qBound(0, int(players.count), int(LAUNCH_MAX_PLAYERS));
    for (int i = 0; i < iCount; ++i)
        names << FieldText::Read(players.names[i], LAUNCH_NAME_SIZE);
    return names;
}

} // namespace

CLauncher::CLauncher(const QString& sGameId, const QString& sProgram, const QStringList& args, bool bReady,
                     ILauncherListener* pListener)
    : m_sGameId(sGameId), m_sProgram(sProgram), m_args(args), m_bReady(bReady), m_pListener(pListener)
{
}

CLauncher::~CLauncher()
{
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning) {
        // The lobby that owned the game is gone: the game goes with it.
        m_pProcess->terminate();
        if (!m_pProcess->waitForFinished(2000))
            m_pProcess->kill();
        m_pProcess->waitForFinished(1000);
    }
}

void CLauncher::Release()
{
    if (m_iPollDepth > 0) {
        m_bReleased = true;
        return;
    }
    delete this;
}

int CLauncher::HostLaunch(HostLaunchRequest request)
{
    return Start(QStringLiteral("host"), FieldText::Read(request.playerName), QString(), request.players);
}

int CLauncher::JoinLaunch(JoinLaunchRequest request)
{
    return Start(QStringLiteral("join"), FieldText::Read(request.playerName), FieldText::Read(request.hostAddress),
                 request.players);
}

int CLauncher::Start(const QString& sRole, const QString& sPlayer, const QString& sHostAddress,
                     const PlayerTable& players)
{
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning)
        return 0;   // one game at a time
    if (!m_dir.isValid())
        return 0;
    const QString sResultFile = m_dir.filePath(QStringLiteral("result"));
    QFile::remove(sResultFile);
    m_aResult.clear();
    m_iExitCode = m_iScore = 0;
    m_bRunningSent = m_bEndSent = false;

    // The request reaches the game through its environment, never through a command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAVORIA_GAME_ID"), m_sGameId);
    env.insert(QStringLiteral("KAVORIA_ROLE"), sRole);
    env.insert(QStringLiteral("KAVORIA_PLAYER"), sPlayer);
    env.insert(QStringLiteral("KAVORIA_PLAYERS"), Names(players).join(u'\n'));
    const int iCount = qBound(0, int(players.count), int(LAUNCH_MAX_PLAYERS));
    env.insert(QStringLiteral("KAVORIA_LOCAL_INDEX"),
               QString::number(players.localIndex >= 0 && players.localIndex < iCount ? players.localIndex : 0));
    env.insert(QStringLiteral("KAVORIA_HOST_ADDRESS"), sHostAddress);
    env.insert(QStringLiteral("KAVORIA_RESULT_FILE"), sResultFile);
    env.insert(QStringLiteral("KAVORIA_GAME_DIR"), QFileInfo(m_sProgram).absolutePath());

    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProcessEnvironment(env);
    m_pProcess->setProgram(m_sProgram);
    m_pProcess->setArguments(m_args);
    // A game that reports readiness does so on its standard output; its errors still show.
    m_pProcess->setProcessChannelMode(m_bReady ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    // The game's own folder belongs to whoever installed it and may not be written: the game
    // runs in this launch's private folder, beside its result, and finds its files through
    // KAVORIA_GAME_DIR. What it leaves there goes with the launcher.
    m_pProcess->setWorkingDirectory(m_dir.path());
    m_pProcess->start();
    if (!m_pProcess->waitForStarted(5000)) {
        m_pProcess.reset();
        return 0;
    }
    m_pProcess->closeWriteChannel();
    // A game that cannot start (no display, a crash on the way up) is a failed launch, not a
    // game that ran and left an empty result.
    if (m_bReady && !WaitReady()) {
        if (m_pProcess->state() != QProcess::NotRunning) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(2000);
        }
        m_pProcess.reset();
        return 0;
    }
    return 1;
}

bool CLauncher::WaitReady()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (m_pProcess->canReadLine())
            if (m_pProcess->readLine().trimmed() == "ready")
                return true;
        const qint64 iLeft = START_MS - clock.elapsed();
        if (iLeft <= 0 || m_pProcess->state() == QProcess::NotRunning)
            return false;
        if (!m_pProcess->waitForReadyRead(int(iLeft)) && !m_pProcess->canReadLine())
            return false;
    }
}

void CLauncher::Poll()
{
    if (!m_pProcess || m_bEndSent)
        return;
    ++m_iPollDepth;
    // What the game writes once it runs is passed on, as with games that do not report.
    if (m_bReady) {
        const QByteArray aOut = m_pProcess->readAllStandardOutput();
        if (!aOut.isEmpty()) {
            std::fwrite(aOut.constData(), 1, std::size_t(aOut.size()), stdout);
            std::fflush(stdout);
        }
    }
    if (!m_bRunningSent) {
        m_bRunningSent = true;
        m_pListener->LauncherEvent(LE_GameRunning);
    }
    if (!m_bReleased && (m_pProcess->state() == QProcess::NotRunning || m_pProcess->waitForFinished(0))) {
        ReadResult();
        m_bEndSent = true;
        m_pListener->LauncherEvent(LE_GameTerminated);
    }
    --m_iPollDepth;
    if (m_bReleased)
        delete this;
}

void CLauncher::ReadResult()
{
    m_iExitCode = m_pProcess->exitStatus() == QProcess::NormalExit ? m_pProcess->exitCode() : -1;
    QFile file(m_dir.filePath(QStringLiteral("result")));
    if (file.open(QIODevice::ReadOnly))
        m_aResult = file.read(MAX_RESULT);
    // A "score=<n>" line becomes the second value.
    for (const QByteArray& aLine : m_aResult.split('\n'))
        if (aLine.startsWith("score="))
            m_iScore = aLine.mid(6).trimmed().toInt();
}

void CLauncher::GetResult(const void** ppData, int* pSize, int* pValue1, int* pValue2)
{
    if (ppData)
        *ppData = m_aResult.isEmpty() ? nullptr : m_aResult.constData();
    if (pSize)
        *pSize = int(m_aResult.size());
    if (pValue1)
        *pValue1 = m_iExitCode;
    if (pValue2)
        *pValue2 = m_iScore;
}
