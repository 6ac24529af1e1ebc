#include "CPlatform.h"
#include "LogLock.h"
#include "Trace.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVarLengthArray>
#include <QUrl>
#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

static const char* const LOG_FILE = "Vexa.log";
static const char* const SERVER_ADDRESS = "127.0.0.1";

CPlatform* CPlatform::Instance()
{
    static CPlatform* s_pPlatform = new CPlatform;
    return s_pPlatform;
}

bool CPlatform::Init(IFactory*)
{
    QSemaphore* pLock = CreateLogLock();
    if (!pLock)
        return false;
    m_pLogLock = pLock;
    FILE* pFile = std::fopen(LOG_FILE, "w");
    if (!pFile)
        return false;
    std::fclose(pFile);
    Log("Lobby system started. (version=%d.%d)", 0, 106);
    m_bReady = true;
    return true;
}

void CPlatform::DeInit()
{
    CloseLogLock(m_pLogLock.exchange(nullptr));
    m_pStore.reset();
}

void CPlatform::Log(const char* pFormat, ...)
{
    QSemaphore* pLock = m_pLogLock.load();
    if (!pLock)
        return; // closed: late text is dropped rather than written unlocked
    WaitLogLock(pLock);
    va_list args;
    va_start(args, pFormat);
    char aText[1024];
    va_list argsAgain;
    va_copy(argsAgain, args);
    std::vsnprintf(aText, sizeof(aText), pFormat, args);
    aText[sizeof(aText) - 1] = '\0';
    // Only the message's own line breaks end lines: one in the text it carries (a name or
    // a line from the network) must not start a line that reads as an event of its own.
    // Formatted again with another byte for the own breaks, the two differ exactly there.
    if (std::strchr(pFormat, '\n')) {
        std::string sFormat(pFormat);
        std::replace(sFormat.begin(), sFormat.end(), '\n', '\x01');
        char aMarked[sizeof(aText)];
        std::vsnprintf(aMarked, sizeof(aMarked), sFormat.c_str(), argsAgain);
        aMarked[sizeof(aMarked) - 1] = '\0';
        WriteLines(aText, aMarked);
    } else {
        WriteLines(aText, aText); // none of its breaks is the format's own
    }
    va_end(argsAgain);
    va_end(args);
    ReleaseLogLock(pLock);
}

void CPlatform::LogText(const char* pText)
{
    QSemaphore* pLock = m_pLogLock.load();
    if (!pLock || !pText)
        return;
    WaitLogLock(pLock);
    char aText[1024];
    std::snprintf(aText, sizeof(aText), "%s", pText);
    WriteLines(aText, nullptr);
    ReleaseLogLock(pLock);
}

void CPlatform::WriteLines(const char* pText, const char* pMarked)
{
    auto ends = [pText, pMarked](const char* p) {
        return *p == '\n' && (!pMarked || pMarked[p - pText] != '\n');
    };
    // A line break that ends the message ends its last line; it does not start an empty one.
    const char* pStart = pText;
    const char* pEnd = pStart + std::strlen(pStart);
    if (pEnd > pStart && ends(pEnd - 1))
        --pEnd;
    for (const char* p = pStart; p < pEnd; ++p) {
        if (ends(p)) {
            WriteLogLine(pStart, int(p - pStart));
            pStart = p + 1;
        }
    }
    WriteLogLine(pStart, int(pEnd - pStart));
}

namespace {

// The code point of the UTF-8 sequence at p (at most n bytes) and its length; 0 when
// the bytes there are no whole, shortest sequence.
int DecodeUtf8(const unsigned char* p, int n, char32_t* pCode)
{
    const unsigned char b = p[0];
    int nLength = 0;
    char32_t code = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        nLength = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        nLength = 3;
        code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        nLength = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (nLength > n)
        return 0;
    for (int i = 1; i < nLength; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if ((nLength == 3 && code < 0x800) || (nLength == 4 && (code < 0x10000 || code > 0x10FFFF))
        || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *pCode = code;
    return nLength;
}

// Characters that act on a terminal or a viewer rather than show: C1 controls (CSI and
// NEL among them), the bidirectional controls, the line and paragraph separators, and the
// invisible ones that would make two names that read alike differ (zero-width spaces and
// joiners, word joiner, invisible operators, byte order mark).
bool IsHiddenControl(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || (code >= 0x200B && code <= 0x200F)
           || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2064)
           || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

// Outside text reaches the log too (links, names, chat): a control character in it
// would drive the terminal or viewer that shows the log, so it is written as an escape.
void AppendEscaped(std::string& sLine, const char* pText, int nLength)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pText);
    char aEscape[12];
    for (int i = 0; i < nLength;) {
        const unsigned char b = p[i];
        if (b >= 0x20 && b < 0x7F) {
            sLine += char(b);
            ++i;
            continue;
        }
        if (b == '\t') {
            sLine += '\t';
            ++i;
            continue;
        }
        char32_t code = 0;
        const int nSequence = b >= 0x80 ? DecodeUtf8(p + i, nLength - i, &code) : 0;
        if (nSequence == 0) {
            std::snprintf(aEscape, sizeof(aEscape), "\\x%02x", unsigned(b));
            sLine += aEscape;
            ++i;
        } else if (IsHiddenControl(code)) {
            std::snprintf(aEscape, sizeof(aEscape), "\\u%04x", unsigned(code));
            sLine += aEscape;
            i += nSequence;
        } else {
            sLine.append(pText + i, size_t(nSequence));
            i += nSequence;
        }
    }
}

} // namespace

void CPlatform::WriteLogLine(const char* pText, int nLength)
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local))
        return;
    char aPrefix[32];
    const int nPrefix = std::snprintf(aPrefix, sizeof(aPrefix), "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    if (nPrefix < 0)
        return;
    std::string sLine(aPrefix, size_t(nPrefix));
    AppendEscaped(sLine, pText, nLength);
    sLine += '\n';
    FILE* pFile = std::fopen(LOG_FILE, "a");
    if (!pFile)
        return;
    std::fwrite(sLine.data(), 1, sLine.size(), pFile);
    std::fclose(pFile);
}

const char* CPlatform::GetServerAddress()
{
    return SERVER_ADDRESS;
}

// The chat reads two switches for every line, so reads go through one settings object
// kept open rather than a new one, or several, per call (each opening looks at the
// files again). It still sees every write at once: the objects of one store share
// its contents in the process, and each write syncs it with the file.
QSettings& CPlatform::Store()
{
    const QString sOrganization = QCoreApplication::organizationName();
    const QString sApplication = QCoreApplication::applicationName();
    if (!m_pStore || sOrganization != m_sStoreOrganization || sApplication != m_sStoreApplication) {
        m_pStore = OpenStore();
        m_sStoreOrganization = sOrganization;
        m_sStoreApplication = sApplication;
    }
    return *m_pStore;
}

// Qt reads a file it cannot parse as far as it can, and its next write replaces the file
// with that: the file goes aside under a name of its own first, the store starts empty
// (the defaults), and the user is told once.
std::unique_ptr<QSettings> CPlatform::OpenStore()
{
    auto pSettings = std::make_unique<QSettings>();
    pSettings->allKeys(); // parses every group: a broken one shows in status()
    if (pSettings->status() != QSettings::FormatError)
        return pSettings;
    const QString sFile = pSettings->fileName();
    if (!QFileInfo(sFile).isFile())
        return pSettings; // a fallback's, not the user's
    // The copy is read on its own: the objects of one file share what Qt read before.
    const QString sStem = sFile + QStringLiteral(".unreadable-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString sKept;
    for (int i = 1; i < 100; ++i) {
        const QString sName = i == 1 ? sStem : sStem + QLatin1Char('-') + QString::number(i);
        if (QFileInfo::exists(sName))
            continue;
        if (QFile::copy(sFile, sName))
            sKept = sName;
        break;
    }
    if (!sKept.isEmpty()) {
        QFile::setPermissions(sKept, QFile::ReadOwner | QFile::WriteOwner);
        QSettings copy(sKept, QSettings::IniFormat);
        copy.allKeys();
        if (copy.status() != QSettings::FormatError) {
            QFile::remove(sKept);
            return pSettings;
        }
    }
    if (!sKept.isEmpty() && QFile::remove(sFile)) {
        pSettings = std::make_unique<QSettings>();
    } else {
        // Not set aside: the store forgets what it read; a write that got through would
        // replace the file, but one that cannot rename in its folder cannot write there either.
        sKept.clear();
        pSettings->clear();
    }
    Log("Settings could not be read from %s; %s%s", QFile::encodeName(sFile).constData(),
        sKept.isEmpty() ? "not kept" : "kept as ", QFile::encodeName(sKept).constData());
    if (m_storeUnreadableHandler)
        m_storeUnreadableHandler(sFile, sKept);
    return pSettings;
}

QVariant CPlatform::ReadValue(const char* pGroup, const char* pKey)
{
    QSettings& store = Store();
    // "group/key" without a string of its own for it.
    QVarLengthArray<char, 128> aPath;
    if (pGroup && *pGroup) {
        aPath.append(pGroup, qsizetype(std::strlen(pGroup)));
        aPath.append('/');
    }
    if (pKey)
        aPath.append(pKey, qsizetype(std::strlen(pKey)));
    return store.value(QLatin1StringView(aPath.constData(), aPath.size()));
}

bool CPlatform::Contains(const char* pGroup, const char* pKey)
{
    return ReadValue(pGroup, pKey).isValid();
}

void CPlatform::GetString(const char* pGroup, const char* pKey, char* pDest, int nLength, const char* pDefault)
{
    if (!pDest || nLength <= 0)
        return;
    const QVariant value = ReadValue(pGroup, pKey);
    const QByteArray aValue = value.isValid() ? value.toString().toLocal8Bit() : QByteArray(pDefault ? pDefault : "");
    // Bounded also for the default: the buffer is the caller's and its size is known.
    size_t n = std::min<size_t>(size_t(aValue.size()), size_t(nLength - 1));
    // A cut text ends before a character, never inside one (local 8-bit is UTF-8).
    if (n < size_t(aValue.size()))
        while (n > 0 && (uchar(aValue.at(qsizetype(n))) & 0xc0) == 0x80)
            --n;
    std::memcpy(pDest, aValue.constData(), n);
    pDest[n] = '\0';
}

void CPlatform::GetString(const char* pGroup, const char* pKey, QString* pValue)
{
    *pValue = ReadValue(pGroup, pKey).toString();
}

// A stored number as the 8-bit getter would give it into a 255-byte buffer, read as
// atoi reads it; a number past the ends of int stops there (a hand-edited file).
static int StoredInt(const QVariant& value)
{
    QByteArray aText = value.toString().toLocal8Bit();
    if (aText.size() > 254)
        aText.truncate(254);
    const long long llValue = std::strtoll(aText.constData(), nullptr, 10);
    return int(std::clamp<long long>(llValue, INT_MIN, INT_MAX));
}

bool CPlatform::GetBool(const char* pGroup, const char* pKey, bool bDefault)
{
    const QVariant value = ReadValue(pGroup, pKey);
    if (!value.isValid())
        return bDefault;
    // A hand-edited file may name the switch's state.
    const QString sText = value.toString().trimmed();
    if (sText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (sText.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return StoredInt(value) != 0;
}

int CPlatform::GetInt(const char* pGroup, const char* pKey, int iDefault)
{
    const QVariant value = ReadValue(pGroup, pKey);
    return value.isValid() ? StoredInt(value) : iDefault;
}

void CPlatform::StoreValue(const char* pGroup, const char* pKey, const QString& sValue)
{
    Store(); // a file that cannot be read is set aside before a write replaces it
    QSettings settings;
    settings.beginGroup(QLatin1String(pGroup));
    settings.setValue(QLatin1String(pKey), sValue);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // The session goes on showing the value; the next start would not have it.
        if (!m_bStoreFailing) {
            m_bStoreFailing = true;
            Log("Settings could not be written to %s", QFile::encodeName(settings.fileName()).constData());
            if (m_storeFailureHandler)
                m_storeFailureHandler(settings.fileName());
        }
        return;
    }
    m_bStoreFailing = false;
    // The store may hold a password: only its owner reads it.
    QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

void CPlatform::SetString(const char* pGroup, const char* pKey, const char* pValue)
{
    // The same encoding that the 8-bit getter gives back.
    StoreValue(pGroup, pKey, QString::fromLocal8Bit(pValue ? pValue : ""));
}

void CPlatform::SetBool(const char* pGroup, const char* pKey, bool bValue)
{
    SetInt(pGroup, pKey, bValue ? 1 : 0);
}

void CPlatform::SetInt(const char* pGroup, const char* pKey, int iValue)
{
    char aText[16];
    std::snprintf(aText, sizeof(aText), "%d", iValue);
    SetString(pGroup, pKey, aText);
}

void CPlatform::Open(const char* pTarget)
{
    if (!pTarget || !*pTarget)
        return;
    const QString sTarget = QString::fromLocal8Bit(pTarget);
    QUrl url(sTarget);
    if (url.scheme().size() <= 1) // no scheme, or a drive letter: a document
        url = QUrl::fromLocalFile(sTarget);
    if (!url.isValid()) {
        // Qt cannot read it (a host label too long, a character no host may hold): the
        // address as written is told, since the URL would carry nothing of it.
        Log("Link not opened: not a valid address: %s", pTarget);
        if (m_invalidAddressHandler)
            m_invalidAddressHandler(sTarget);
        return;
    }
    QDesktopServices::openUrl(url);
}

void CPlatform::SetString(const char* pGroup, const char* pKey, const QString& sValue)
{
    StoreValue(pGroup, pKey, sValue);
}

bool CPlatform::IsTracing()
{
    return g_iTraceFlag == 1;
}
