/*
 * Keeps the harnesses' settings in one in-memory map keyed "group/key" with string values, and
 * records formatted log lines; Instance builds the single factory on first use and hands it to the
 * GUI manager's Init before any caller gets it.
 */
#include "CFuzzFactory.h"
#include "CGUI.h"
#include "FieldText.h"
#include <cstdarg>
#include <cstdio>

CFuzzFactory* CFuzzFactory::Instance()
{
    // A function-local static is initialized once, even when first calls race.
    static CFuzzFactory* s_pFactory = [] {
        CFuzzFactory* pFactory = new CFuzzFactory;
        CGUI::Instance()->Init(pFactory);
        return pFactory;
    }();
    return s_pFactory;
}

IGUI* CFuzzFactory::GetGUI()
{
    return CGUI::Instance();
}

void CFuzzFactory::Log(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    va_list copy;
    va_copy(copy, args);
    // The first pass, on a copy, only measures the length; args itself is still needed for the
    // second pass.
    const int n = std::vsnprintf(nullptr, 0, pFormat, copy);
    va_end(copy);
    // A negative count from a bad format yields an empty line.
    QByteArray aLine(n > 0 ? n : 0, Qt::Uninitialized);
    // The +1 leaves room for the terminator, since QByteArray keeps one past its size.
    std::vsnprintf(aLine.data(), size_t(aLine.size()) + 1, pFormat, args);
    va_end(args);
    // The latest lines only: a harness clears them before each input.
    if (m_aLog.size() >= 64)
        m_aLog.removeFirst();
    m_aLog << aLine;
}

QString CFuzzFactory::Key(const char* pGroup, const char* pKey)
{
    return QLatin1String(pGroup) + QLatin1Char('/') + QLatin1String(pKey);
}

bool CFuzzFactory::Contains(const char* pGroup, const char* pKey)
{
    return m_settings.contains(Key(pGroup, pKey));
}

void CFuzzFactory::GetString(const char* pGroup, const char* pKey, char* pDest, int nLength, const char* pDefault)
{
    // A non-positive length leaves pDest untouched.
    if (nLength > 0)
        FieldText::Write(pDest, std::size_t(nLength), m_settings.value(Key(pGroup, pKey), QString::fromLocal8Bit(pDefault)));
}

void CFuzzFactory::GetString(const char* pGroup, const char* pKey, QString* pValue)
{
    *pValue = m_settings.value(Key(pGroup, pKey));
}

bool CFuzzFactory::GetBool(const char* pGroup, const char* pKey, bool bDefault)
{
    const auto it = m_settings.constFind(Key(pGroup, pKey));
    // Any stored text that converts to nonzero is true; text toInt cannot read gives 0, so false.
    return it == m_settings.constEnd() ? bDefault : it->toInt() != 0;
}

int CFuzzFactory::GetInt(const char* pGroup, const char* pKey, int iDefault)
{
    const auto it = m_settings.constFind(Key(pGroup, pKey));
    return it == m_settings.constEnd() ? iDefault : it->toInt();
}

void CFuzzFactory::SetString(const char* pGroup, const char* pKey, const char* pValue)
{
    m_settings[Key(pGroup, pKey)] = QString::fromLocal8Bit(pValue);
}

void CFuzzFactory::SetBool(const char* pGroup, const char* pKey, bool bValue)
{
    // Stored as "1" or "0" so GetBool and GetInt read it back through toInt.
    m_settings[Key(pGroup, pKey)] = bValue ? QStringLiteral("1") : QStringLiteral("0");
}

void CFuzzFactory::SetInt(const char* pGroup, const char* pKey, int iValue)
{
    m_settings[Key(pGroup, pKey)] = QString::number(iValue);
}

void CFuzzFactory::SetString(const char* pGroup, const char* pKey, const QString& sValue)
{
    m_settings[Key(pGroup, pKey)] = sValue;
}
