// The smiley file and the word list, read from the program's folder: every smiley has
// a code and a file name without line breaks, every code is in the map, and no
// word holds a line break.
#include "FuzzChecks.h"
#include "CGUI.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

bool WriteFile(const QString& sPath, const QByteArray& aBytes)
{
    QFile file(sPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aBytes) == aBytes.size();
}

bool HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

// Layout: a 16-bit little-endian count k, k bytes of the smiley file, the word list.
std::string FuzzChecks::Loaders(const uint8_t* pData, size_t nSize)
{
    Setup();
    static QTemporaryDir s_dir;
    static const bool s_bFolders = QDir(s_dir.path()).mkpath(QStringLiteral("Resources/smileys"))
        && QDir(s_dir.path()).mkpath(QStringLiteral("Resources/WordList"));
    if (!s_bFolders)
        return "could not make the resource folders";
    const size_t k = nSize < 2 ? 0 : std::min<size_t>(size_t(pData[0] | pData[1] << 8), nSize - 2);
    const char* p = reinterpret_cast<const char*>(pData) + (nSize < 2 ? nSize : 2);
    const QByteArray aSmileys(p, qsizetype(k));
    const QByteArray aWordFile(p + k, qsizetype(nSize < 2 ? 0 : nSize - 2 - k));
    if (!WriteFile(s_dir.filePath(QStringLiteral("Resources/smileys/mapping.ini")), aSmileys)
        || !WriteFile(s_dir.filePath(QStringLiteral("Resources/WordList/wordlist.txt")), aWordFile))
        return "could not write the resource files";

    // The loaders read from the current directory, as the program does from its folder.
    const QString sCurrent = QDir::currentPath();
    QDir::setCurrent(s_dir.path());
    CGUI* pGUI = CGUI::Instance();
    pGUI->LoadSmileys();
    pGUI->LoadWordList();
    QDir::setCurrent(sCurrent);

    const QMap<QString, QString> smileyMap = pGUI->GetSmileyMap();
    const QStringList aCodes = pGUI->GetSmileyCodes();
    const QStringList aWords = pGUI->GetWordList();
    for (const QString& sCode : aCodes) {
        if (sCode.isEmpty())
            return "an empty smiley code";
        if (!smileyMap.contains(sCode))
            return "a smiley code missing from the map";
    }
    if (QSet<QString>(aCodes.cbegin(), aCodes.cend()).size() != smileyMap.size())
        return "the map holds a code the code list does not";
    for (auto it = smileyMap.cbegin(); it != smileyMap.cend(); ++it) {
        if (!it.value().startsWith(QLatin1String("Resources/smileys/")) || HasLineBreak(it.value()))
            return "a smiley file outside the smiley folder or with a line break";
    }
    for (const QString& sWord : aWords) {
        if (HasLineBreak(sWord))
            return "a listed word holds a line break";
    }
    return {};
}
