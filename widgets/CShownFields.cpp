/*
 * A bounded map runs from an isolated field as it was shown to the text it came as. The first
 * instance made registers itself as the one in use, and its destructor clears that registration.
 */
#include "CShownFields.h"

CShownFields* CShownFields::s_pInUse = nullptr;

CShownFields::CShownFields()
{
    if (!s_pInUse)
        s_pInUse = this;
}

CShownFields::~CShownFields()
{
    if (s_pInUse == this)
        s_pInUse = nullptr;
}

CShownFields* CShownFields::InUse()
{
    return s_pInUse;
}

void CShownFields::Remember(const QString& sShown, const QString& sAsItCame)
{
    const auto it = m_fields.find(sShown);
    if (it != m_fields.end()) {
        // If a different text shows alike, the entry becomes null for good and AsItCame refuses
        // it; the same text again changes nothing.
        if (!it->isNull() && *it != sAsItCame)
            *it = QString();
        return;
    }
    // A duplicate returns early, so the queue and the map stay in step. At 4096 entries the oldest
    // shown form is removed first.
    if (m_order.size() >= MOST_FIELDS)
        m_fields.remove(m_order.dequeue());
    // Never empty: a field is isolated for a mark or a letter it holds.
    m_fields.insert(sShown, sAsItCame);
    m_order.enqueue(sShown);
}

bool CShownFields::AsItCame(const QString& sShown, QString& sAsItCame) const
{
    const auto it = m_fields.constFind(sShown);
    if (it == m_fields.constEnd() || it->isNull())
        return false;
    sAsItCame = *it;
    return true;
}
