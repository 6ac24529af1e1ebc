/*
 * Keeps platform settings in one in-memory map keyed "group/key", with every getter and setter
 * building that key the same way through Key. Log lines and opened targets are collected in lists
 * for a test to read afterwards. Every value is stored as text: integers through QString::number
 * and booleans as "true" or "false", converted back on each read.
 */
#include "CFakePlatform.h"
#include "FieldText.h"
#include <cstdarg>

namespace {

// Joins group and key with a slash, so group "Net" and key "Port" give "Net/Port"; a value written
// by any setter is found by any getter.
QString Key(const char* pGroup, const char* pKey)
{
    return FieldText::FromLocal(pGroup) + QLatin1Char('/') + FieldText::FromLocal(pKey);
}

} // namespace

void CFakePlatform::Log(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    // Each call adds exactly one entry, even when the formatted text holds line feeds.
    m_aLog << QString::vasprintf(pFormat, args);
    va_end(args);
}

bool CFakePlatform::Contains(const char* pGroup, const char* pKey) { return m_settings.contains(Key(pGroup, pKey)); }

void CFakePlatform::GetString(const char* pGroup, const char* pKey, char* pDest, int nLength, const char* pDefault)
{
    // A null buffer or non-positive length writes nothing, not even a terminator.
    if (!pDest || nLength <= 0)
        return;
    // A missing key yields pDefault, which is written into the buffer exactly as a stored value
    // would be.
    const QString sValue = m_settings.value(Key(pGroup, pKey), FieldText::FromLocal(pDefault));
    FieldText::Write(pDest, std::size_t(nLength), sValue);
}

void CFakePlatform::GetString(const char* pGroup, const char* pKey, QString* pValue)
{
    if (pValue)
        *pValue = m_settings.value(Key(pGroup, pKey));
}

bool CFakePlatform::GetBool(const char* pGroup, const char* pKey, bool bDefault)
{
    const auto it = m_settings.constFind(Key(pGroup, pKey));
    // "true" and any text whose integer is non-zero read as true, so a SetInt of 1 reads true as
    // well; "false", "0" and non-numeric text read false.
    return it == m_settings.cend() ? bDefault : (*it == QLatin1String("true") || it->toInt() != 0);
}

int CFakePlatform::GetInt(const char* pGroup, const char* pKey, int iDefault)
{
    const auto it = m_settings.constFind(Key(pGroup, pKey));
    // Stored text that is not a number reads as 0; iDefault is used only for a missing key.
    return it == m_settings.cend() ? iDefault : it->toInt();
}

void CFakePlatform::SetString(const char* pGroup, const char* pKey, const char* pValue)
{
    // Replaces any earlier value of the same key, whichever setter wrote it.
    m_settings.insert(Key(pGroup, pKey), FieldText::FromLocal(pValue));
}

void CFakePlatform::SetBool(const char* pGroup, const char* pKey, bool bValue)
{
    m_settings.insert(Key(pGroup, pKey), bValue ? QStringLiteral("true") : QStringLiteral("false"));
}

void CFakePlatform::SetInt(const char* pGroup, const char* pKey, int iValue)
{
    m_settings.insert(Key(pGroup, pKey), QString::number(iValue));
}

void CFakePlatform::Open(const char* pTarget) { m_aOpened << FieldText::FromLocal(pTarget); }

void CFakePlatform::SetString(const char* pGroup, const char* pKey, const QString& sValue)
{
    m_settings.insert(Key(pGroup, pKey), sValue);
}
