#include "CPlatform.h"
#include "LogLock.h"
#include "Trace.h"
#include <QDesktopServices>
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
static const char* const OLDER_LOG_FILE = "Vexa.log.old";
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
    std::remove(OLDER_LOG_FILE); // an earlier run's, as the log itself
    m_iLogSize = 0;
    Log("Lobby system started. (version=%d.%d)", 0, 106);
    m_bReady = true;
    return true;
}

void CPlatform::DeInit()
{
    // Every way out ends here: what waits for the event loop reaches the file (and a
    // failure, the log) before the program ends.
    m_store.Close();
    CloseLogLock(m_pLogLock.exchange(nullptr));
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
    const char* pMode = "a";
    if (m_iLogSize > 0 && m_iLogSize + qint64(sLine.size()) > m_iLogLimit) {
        // The older lines are moved aside (replacing those moved before), so the two files
        // never hold much more than twice the limit.
        const bool bMoved = std::rename(LOG_FILE, OLDER_LOG_FILE) == 0;
        if (bMoved)
            sLine.insert(0, std::string(aPrefix, size_t(nPrefix)) + "Earlier lines are in " + OLDER_LOG_FILE + '\n');
        pMode = bMoved ? "a" : "w"; // not moved: dropped rather than grown
        m_iLogSize = 0;
    }
    FILE* pFile = std::fopen(LOG_FILE, pMode);
    if (!pFile)
        return;
    m_iLogSize += qint64(std::fwrite(sLine.data(), 1, sLine.size(), pFile));
    std::fclose(pFile);
}

const char* CPlatform::GetServerAddress()
{
    return SERVER_ADDRESS;
}

QVariant CPlatform::ReadValue(const char* pGroup, const char* pKey)
{
    // "group/key" without a string of its own for it.
    QVarLengthArray<char, 128> aPath;
    if (pGroup && *pGroup) {
        aPath.append(pGroup, qsizetype(std::strlen(pGroup)));
        aPath.append('/');
    }
    if (pKey)
        aPath.append(pKey, qsizetype(std::strlen(pKey)));
    return m_store.Value(QLatin1StringView(aPath.constData(), aPath.size()));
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
    QString sPath = QLatin1String(pGroup);
    if (!sPath.isEmpty())
        sPath += QLatin1Char('/');
    m_store.SetValue(sPath + QLatin1String(pKey), sValue);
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
