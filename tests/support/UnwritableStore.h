#pragma once
// Settings stores that cannot be written: the store's folder is a file, its file is a
// folder, its file or its folder is read-only. The system lets root write read-only files
// and folders, but the store does not replace what has no write bit for anyone, so every
// way holds for root as for any user.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTest>

namespace UnwritableStore {

inline QStringList Ways()
{
    return {QStringLiteral("folder is a file"), QStringLiteral("file is a folder"), QStringLiteral("read-only file"),
            QStringLiteral("read-only folder")};
}

// A table's columns "way" and "home": each way in a plain home, and two ways in a home
// whose name is non-ASCII or hostile (the path the user is told).
inline void AddRows()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("home");
    for (const QString& sWay : Ways())
        QTest::newRow(qPrintable(sWay)) << sWay << QStringLiteral("home");
    QTest::newRow("non-ASCII home") << QStringLiteral("folder is a file") << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a");
    QTest::newRow("hostile home") << QStringLiteral("file is a folder")
                                  << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>");
}

// A store's file in sHome holding the given bytes, as a hand or a fault left it; the
// file's path, or nothing when it could not be written.
inline QString WithContent(const QString& sHome, const QByteArray& content)
{
    const QString sFolder = sHome + QStringLiteral("/Kavoria");
    const QString sFile = sFolder + QStringLiteral("/Kavoria.conf");
    QFile file(sFile);
    if (!QDir().mkpath(sFolder) || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return sFile;
}

// Points the store into sHome, broken in the given way; the path of the store's file.
inline QString Make(const QString& sHome, const QString& sWay)
{
    const QString sFolder = sHome + QStringLiteral("/Kavoria");
    const QString sFile = sFolder + QStringLiteral("/Kavoria.conf");
    QDir().mkpath(sHome);
    if (sWay == QLatin1String("folder is a file")) {
        QFile file(sFolder);
        file.open(QIODevice::WriteOnly);
    } else if (sWay == QLatin1String("file is a folder")) {
        QDir().mkpath(sFile);
    } else {
        QDir().mkpath(sFolder);
        if (sWay == QLatin1String("read-only file")) {
            QFile file(sFile);
            file.open(QIODevice::WriteOnly);
            file.write("[User]\n");
            file.close();
            file.setPermissions(QFile::ReadOwner);
        } else {
            QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sHome);
    return sFile;
}

// The store back in the suite's own settings home.
inline void Restore(const QString& sHome)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sHome);
}

} // namespace UnwritableStore
