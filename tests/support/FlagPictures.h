#pragma once
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A program folder of its own, the current one while this lives, whose Resources/Flags
// holds the program's flag pictures and, for each code given, one more (a copy of "de"):
// flags the program has no picture for, for the tests of what a tip makes of a code.
class CFlagPictures {
public:
    explicit CFlagPictures(const QStringList& aCodes) : m_sSaved(QDir::currentPath())
    {
        const QDir flags(m_sSaved + QStringLiteral("/Resources/Flags"));
        const QString sFolder = m_dir.filePath(QStringLiteral("Resources/Flags/"));
        QDir().mkpath(sFolder);
        for (const QString& sFile : flags.entryList(QDir::Files))
            QFile::link(flags.filePath(sFile), sFolder + sFile);
        for (const QString& sCode : aCodes)
            QFile::copy(flags.filePath(QStringLiteral("de.png")), sFolder + sCode + QStringLiteral(".png"));
        QDir::setCurrent(m_dir.path());
    }
    ~CFlagPictures() { QDir::setCurrent(m_sSaved); }
    CFlagPictures(const CFlagPictures&) = delete;
    CFlagPictures& operator=(const CFlagPictures&) = delete;

private:
    QString m_sSaved;
    QTemporaryDir m_dir;
};
