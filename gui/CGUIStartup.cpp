#include "CGUI.h"
#include "CSound.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "IPlInstantMessenger.h"
#include "IPlLobby.h"
#include "InstalledEntry.h"
#include "LoadWholeLibrary.h"
#include "MimeAppsList.h"
#include "Settings.h"
#include "StoredFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

namespace {

struct DefaultSet {
    const CSetting* pMarker;
    std::initializer_list<const CSetting*> settings;
};

// Each set is written whole, with the first values of its settings, while its marker is missing.
const DefaultSet s_aDefaults[] = {
    {&Settings::Skin, {
        &Settings::AutoLogin, &Settings::Save, &Settings::Username, &Settings::Password, &Settings::View,
        &Settings::Skin, &Settings::FlashGame, &Settings::FlashIM, &Settings::FlashLobby, &Settings::SoundFull,
        &Settings::SoundLaunch, &Settings::SoundIM, &Settings::EnterExit, &Settings::Emoticons,
        &Settings::LastLobby}},
    {&Settings::BadWords, {
        &Settings::BadWords, &Settings::TimeStamps, &Settings::TimeStampsIM, &Settings::DisableTV,
        &Settings::FriendInvites, &Settings::ChatHistory, &Settings::PerformanceMode}},
    {&Settings::GameRoomSounds, {
        &Settings::GameRoomSounds, &Settings::SoundFriendOnline}},
    {&Settings::VerboseLogging, {
        &Settings::VerboseLogging}},
};

const char* const SMILEY_FOLDER = "Resources/smileys/";
const char* const SMILEY_FILE = "Resources/smileys/mapping.ini";
const char* const WORD_FILE = "Resources/WordList/wordlist.txt";
const char* const PLUGIN_FOLDER = "Plugins";
const char* const DESKTOP_ENTRY = "kavoria-kavo.desktop";

// The 8-bit files are read line by line into a 255-byte buffer, so a longer line
// arrives in pieces.
bool ReadLine(QFile& file, QByteArray& aLine)
{
    char aBuffer[255];
    const qint64 n = file.readLine(aBuffer, sizeof(aBuffer));
    if (n <= 0)
        return false;
    aLine = QByteArray(aBuffer, qsizetype(n));
    return true;
}

QString WithoutLineBreaks(QString sText)
{
    sText.remove(QLatin1Char('\n'));
    sText.remove(QLatin1Char('\r'));
    return sText;
}

// A value of a desktop entry's Exec key, "%" doubled so it is no field code. It is
// quoted only when it holds a character the key reserves: some readers (xdg-mime
// among them) take the first word as it stands and look it up as a program.
QString QuoteExecArgument(const QString& sArgument)
{
    static const QString RESERVED = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool bPlain = !sArgument.isEmpty();
    for (QChar c : sArgument)
        bPlain = bPlain && !RESERVED.contains(c);
    if (bPlain)
        return QString(sArgument).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString sQuoted;
    for (QChar c : sArgument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            sQuoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            sQuoted += QLatin1Char('%');
        sQuoted += c;
    }
    return QLatin1Char('"') + sQuoted + QLatin1Char('"');
}

// Keys of a desktop entry hold one line; backslashes are escapes there.
QString EntryValue(QString sValue)
{
    sValue.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    sValue.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    sValue.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return sValue;
}

QString ExecutablePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

void CGUI::WriteFirstRunDefaults()
{
    IPlatform* pPlatform = m_pFactory->GetPlatform();
    for (const DefaultSet& set : s_aDefaults) {
        if (set.pMarker->IsStored(pPlatform))
            continue;
        for (const CSetting* pSetting : set.settings)
            pSetting->WriteFirstRunValue(pPlatform);
    }
}

void CGUI::RegisterUrlScheme()
{
    // The per-user handler of "kavo://" links: a desktop entry in the user's applications folder.
    const QString sFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (sFolder.isEmpty())
        return;
    const QString sExecutable = ExecutablePath();
    const QString sPath = QDir(sFolder).filePath(QLatin1String(DESKTOP_ENTRY));
    // Installed, the package's entry hands the links to this program already. One written
    // by an earlier run from a build folder would take them from the package's: it goes.
    // The user's defaults stay as they are; desktops pass over a default whose entry is gone.
    const QString sInstalled = InstalledEntry::HandlerFor(QStringLiteral("x-scheme-handler/kavo"), sExecutable);
    if (!sInstalled.isEmpty()) {
        IPlatform* pPlatform = m_pFactory->GetPlatform();
        pPlatform->Log("Links are handled by %s", QFile::encodeName(sInstalled).constData());
        if (QFileInfo::exists(sPath) && !QFile::remove(sPath))
            pPlatform->Log("Desktop entry could not be removed: %s", QFile::encodeName(sPath).constData());
        return;
    }
    if (!QDir().mkpath(sFolder))
        return;
    const QString sIcon = QFileInfo(sExecutable).absoluteDir().filePath(QStringLiteral("kavo.png"));
    const QString sEntry = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Kavoria\n"
        "Comment=URL:Kavo Protocol\n"
        "Exec=%1 %u\n"
        "Icon=%2\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "MimeType=x-scheme-handler/kavo;\n")
        .arg(EntryValue(QuoteExecArgument(sExecutable)), EntryValue(sIcon));
    // Written only when it changes, and then whole or not at all: a full disk keeps the
    // entry that was there.
    const QByteArray aEntry = sEntry.toUtf8();
    if (!StoredFile::Holds(sPath, aEntry)
        && !StoredFile::WriteWhole(sPath, aEntry, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
        m_pFactory->GetPlatform()->Log("Desktop entry could not be written to %s", QFile::encodeName(sPath).constData());
        TellLinkEntryFailure(sPath);
        return;
    }
    // An entry that can handle the links is not yet the one that does: the user's
    // defaults name it, unless they already name another program.
    const QString sConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!sConfig.isEmpty())
        MimeAppsList::SetDefaultIfUnset(QDir(sConfig).filePath(QStringLiteral("mimeapps.list")),
                                        QStringLiteral("x-scheme-handler/kavo"), QLatin1String(DESKTOP_ENTRY));
}

void CGUI::LoadSounds()
{
    // The previous pass's sounds go; without an audio device they stay silent.
    for (CSound** ppSound : {&m_pSoundIM, &m_pSoundGame, &m_pSoundOnline}) {
        delete *ppSound;
        *ppSound = nullptr;
    }
    auto make = [this](const char* pFile) {
        return new CSound(QFileInfo(m_sThemeFolder + QLatin1String(pFile)).absoluteFilePath());
    };
    m_pSoundIM = make("soundim.wav");
    m_pSoundGame = make("soundgame.wav");
    m_pSoundOnline = make("soundonline.wav");
}

void CGUI::LoadSmileys()
{
    QFile file(QString::fromLatin1(SMILEY_FILE));
    const bool bOpen = file.open(QIODevice::ReadOnly);
    m_smileyMap.clear();
    m_aSmileyCodes.clear();
    if (!bOpen)
        return;
    IPlatform* pPlatform = m_pFactory->GetPlatform();
    QByteArray aLine;
    while (ReadLine(file, aLine)) {
        const QStringList aParts = QString::fromLocal8Bit(aLine).split(QLatin1Char('~'), Qt::KeepEmptyParts);
        // An empty code would match everywhere: such a line is as malformed as one without "~".
        if (aParts.size() != 2 || aParts.at(0).isEmpty()) {
            const QString sLine = WithoutLineBreaks(QString::fromLocal8Bit(aLine));
            if (!sLine.trimmed().isEmpty())
                pPlatform->Log("Smiley line skipped: %s", sLine.toLocal8Bit().constData());
            continue;
        }
        const QString sCode = aParts.at(0);
        const QString sFile = WithoutLineBreaks(aParts.at(1));
        pPlatform->Log("%s -> %s", sCode.toLocal8Bit().constData(), sFile.toLocal8Bit().constData());
        m_smileyMap[sCode] = QLatin1String(SMILEY_FOLDER) + sFile;
        m_aSmileyCodes.append(sCode);
    }
}

void CGUI::LoadWordList()
{
    m_aWordList.clear();
    QFile file(QString::fromLatin1(WORD_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray aLine;
    while (ReadLine(file, aLine))
        m_aWordList.append(WithoutLineBreaks(QString::fromLocal8Bit(aLine)));
}

void CGUI::LoadPlugins()
{
    // Every pass starts afresh, so a log-out does not make each plug-in appear twice.
    m_aLobbyPlugins.clear();
    m_aImPlugins.clear();
    IPlatform* pPlatform = m_pFactory->GetPlatform();
    const QStringList aNames = QDir(QLatin1String(PLUGIN_FOLDER)).entryList();
    pPlatform->Log("Loading plugins...");
    for (const QString& sName : aNames) {
        const QByteArray aName = sName.toLocal8Bit();
        // Named first: a library whose own start-up code crashes takes the program with
        // it, and the log's last line then says which one it was.
        pPlatform->Log("Loading plugin %s...", aName.constData());
        // Plug-ins stay loaded for the rest of the process.
        QLibrary library(QDir(QLatin1String(PLUGIN_FOLDER)).absoluteFilePath(sName));
        QString sError;
        if (!LoadWholeLibrary(library, &sError)) {
            pPlatform->Log("%s [Failed to load] %s", aName.constData(), sError.toLocal8Bit().constData());
            continue;
        }
        const auto pLobby = reinterpret_cast<CreateLobbyPluginFn>(library.resolve(KAVORIA_LOBBY_PLUGIN_EXPORT));
        const auto pIm = reinterpret_cast<CreateIMPluginFn>(library.resolve(KAVORIA_IM_PLUGIN_EXPORT));
        if (pLobby) {
            pPlatform->Log("%s [Lobby Plugin]", aName.constData());
            m_aLobbyPlugins.append(pLobby);
        }
        if (pIm) {
            pPlatform->Log("%s [IM Plugin]", aName.constData());
            m_aImPlugins.append(pIm);
        }
        if (!pLobby && !pIm)
            pPlatform->Log("%s [Not a plugin]", aName.constData());
    }
}
