/*
 * Copies the executable and every shared library from the built program folder into sFolder, then
 * makes the copied executable runnable by its owner.
 */
#include "ProgramCopy.h"
#include <QDir>
#include <QFile>

bool CopyProgram(const QString& sFolder)
{
    const QDir built(qEnvironmentVariable("KAVORIA_PROGRAM_DIR"));
    const QDir target(sFolder);
    const QStringList aFiles = built.entryList({QStringLiteral("kavoria"), QStringLiteral("*.so")}, QDir::Files);
    // Without the executable there is nothing to run, so no copying is tried.
    if (!aFiles.contains(QStringLiteral("kavoria")))
        return false;
    for (const QString& sFile : aFiles) {
        // QFile::copy does not overwrite, so a file of the same name already in sFolder fails the
        // whole copy.
        if (!QFile::copy(built.filePath(sFile), target.filePath(sFile)))
            return false;
    }
    return QFile::setPermissions(target.filePath(QStringLiteral("kavoria")),
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
