/*
 * Runs the current test executable again as a child with a marker variable set, and lets the child
 * print its folder on standard output. Once the child exits, the log left in that folder is read.
 * IsFatalChild and AnnounceChildFolder are the child's side; FatalChildLog is the parent's.
 */
#include "FatalChild.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

static const char* const CHILD_SWITCH = "TST_FATAL_CHILD";

bool IsFatalChild()
{
    return qEnvironmentVariableIsSet(CHILD_SWITCH);
}

void AnnounceChildFolder(const QString& sFolder)
{
    std::printf("%s\n", qPrintable(sFolder));
    // Flushed at once so that the line reaches the parent even if the process ends without
    // flushing stdout.
    std::fflush(stdout);
}

QString FatalChildLog()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(CHILD_SWITCH), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // A timeout after 60 seconds, a crash or any exit code other than 3 gives an empty result.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 3)
        return QString();
    const QString sFolder = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    if (sFolder.isEmpty())
        return QString();
    QFile log(sFolder + QStringLiteral("/Vexa.log"));
    const QString sLog = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    // The child's folder is removed once its log has been read.
    QDir(sFolder).removeRecursively();
    return sLog;
}
