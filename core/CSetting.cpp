/*
 * Reads pass the setting's group, key and missing value straight to the platform's getters. Each
 * write is wrapped in a CWatch, which notes whether the key was stored and its text beforehand;
 * its destructor runs after the platform call and emits SettingChanged when the key was missing or
 * the text now differs. WriteFirstRunValue goes through the same writers, so first-start writes
 * are told too.
 */
#include "CSetting.h"
#include "CSettingNotifier.h"
#include "IPlatform.h"
#include <cstring>

// Notes the stored text before a write and, once the write is done, tells of a change.
class CSetting::CWatch {
public:
    CWatch(const CSetting& setting, IPlatform* pPlatform)
        : m_setting(setting), m_pPlatform(pPlatform), m_bWasStored(setting.IsStored(pPlatform)),
          m_sWas(m_bWasStored ? setting.Text(pPlatform) : QString())
    {
    }
    ~CWatch()
    {
        // Compares text, so SetBool(true) over a stored "1" reads "1" again and tells nothing; a
        // first write always tells.
        if (!m_bWasStored || m_setting.Text(m_pPlatform) != m_sWas)
            emit CSettingNotifier::Instance()->SettingChanged(m_setting);
    }

private:
    const CSetting& m_setting;
    IPlatform* m_pPlatform;
    bool m_bWasStored;
    QString m_sWas;
};

// Equal by contents, not by pointer, so two settings spelling the same group and key match.
bool CSetting::operator==(const CSetting& other) const
{
    return std::strcmp(m_pGroup, other.m_pGroup) == 0 && std::strcmp(m_pKey, other.m_pKey) == 0;
}

bool CSetting::IsStored(IPlatform* pPlatform) const
{
    return pPlatform->Contains(m_pGroup, m_pKey);
}

bool CSetting::Bool(IPlatform* pPlatform) const
{
    // Any nonzero m_iMissing reads as true while the key is missing.
    return pPlatform->GetBool(m_pGroup, m_pKey, m_iMissing != 0);
}

int CSetting::Int(IPlatform* pPlatform) const
{
    return pPlatform->GetInt(m_pGroup, m_pKey, m_iMissing);
}

QString CSetting::Text(IPlatform* pPlatform) const
{
    QString sValue;
    pPlatform->GetString(m_pGroup, m_pKey, &sValue);
    return sValue;
}

void CSetting::SetBool(IPlatform* pPlatform, bool bValue) const
{
    const CWatch watch(*this, pPlatform);
    pPlatform->SetBool(m_pGroup, m_pKey, bValue);
}

void CSetting::SetInt(IPlatform* pPlatform, int iValue) const
{
    const CWatch watch(*this, pPlatform);
    pPlatform->SetInt(m_pGroup, m_pKey, iValue);
}

void CSetting::SetText(IPlatform* pPlatform, const QString& sValue) const
{
    const CWatch watch(*this, pPlatform);
    pPlatform->SetString(m_pGroup, m_pKey, sValue);
}

void CSetting::SetText(IPlatform* pPlatform, const char* pValue) const
{
    const CWatch watch(*this, pPlatform);
    pPlatform->SetString(m_pGroup, m_pKey, pValue);
}

void CSetting::WriteFirstRunValue(IPlatform* pPlatform) const
{
    if (!m_bWrittenFirst)
        return;
    switch (m_eType) {
    case BOOL: SetBool(pPlatform, m_iFirstRun != 0); break;
    case INT: SetInt(pPlatform, m_iFirstRun); break;
    case TEXT: SetText(pPlatform, m_pFirstRun); break;
    }
}
