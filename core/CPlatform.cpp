#include "CPlatform.h"
#include "EscapedText.h"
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

static const char* const SERVER_ADDRESS = "127.0.0.1";

CPlatform* CPlatform::Instance()
{
    static CPlatform* s_pPlatform = new CPlatform;
    return s_pPlatform;
}

bool CPlatform::Init(IFactory*)
{
    m_sStartFailure.clear();
    QSemaphore* pLock = CreateLogLock();
    if (!pLock) {
        m_sStartFailure = "The log's lock could not be created: out of memory.";
        return false;
    }
    if (!m_log.Open()) {
        m_sStartFailure = m_log.Failure();
        CloseLogLock(pLock);
        return false;
    }
    CloseLogLock(m_pLogLock.exchange(pLock)); // one left by an Init without DeInit
    Log("Lobby system started. (version=%d.%d)", 0, 106);
    if (m_log.IsShared())
        Log("Another copy of the program writes to this log as well: its lines were kept.");
    m_bReady = true;
    return true;
}

void CPlatform::DeInit()
{
    // Every way out ends here: the write the store's writer is at ends, and what waits for
    // the event loop reaches the file (and a failure, the log) before the program ends.
    m_store.Close();
    CloseLogLock(m_pLogLock.exchange(nullptr));
    m_log.Close();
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
    m_log.Write(sLine, std::string(aPrefix, size_t(nPrefix)));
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
