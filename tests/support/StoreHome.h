#pragma once
// A suite's own settings store: its file under a private folder, read anew when asked.
#include "IPlatform.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace StoreHome {

// The store's file under sDir/config, with the program's names; sDir becomes the current
// folder (where the log is written). False when sDir cannot be entered.
inline bool Enter(const QString& sDir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sDir + QStringLiteral("/config")));
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    return QDir::setCurrent(sDir);
}

// The store is read anew once the application's names change.
inline void Reopen(IPlatform* pPlatform)
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria-elsewhere"));
    pPlatform->Contains("User", "absent");
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
}

} // namespace StoreHome
