#pragma once
#include <QString>

class IPlatform;

// One stored setting: where it lies (group and key), what it holds, what it reads as while
// it is missing, and what the first start writes for it, if anything. Reads and writes go
// through it rather than naming the key, so each key is spelt once (Settings.h); a write
// that changes the stored value is told by CSettingNotifier.
class CSetting {
public:
    enum EType { BOOL, INT, TEXT };

    // A switch or a number; the first start writes iFirstRun unless bWrittenFirst is false.
    constexpr CSetting(const char* pGroup, const char* pKey, EType eType, int iMissing, bool bWrittenFirst,
                       int iFirstRun)
        : m_pGroup(pGroup), m_pKey(pKey), m_eType(eType), m_iMissing(iMissing), m_bWrittenFirst(bWrittenFirst),
          m_iFirstRun(iFirstRun)
    {
    }
    // A text, missing as empty; the first start writes pFirstRun unless it is null.
    constexpr CSetting(const char* pGroup, const char* pKey, const char* pFirstRun)
        : m_pGroup(pGroup), m_pKey(pKey), m_eType(TEXT), m_bWrittenFirst(pFirstRun != nullptr), m_pFirstRun(pFirstRun)
    {
    }

    constexpr const char* Group() const { return m_pGroup; }
    constexpr const char* Key() const { return m_pKey; }
    constexpr EType Type() const { return m_eType; }
    bool operator==(const CSetting& other) const;

    bool IsStored(IPlatform* pPlatform) const;
    bool Bool(IPlatform* pPlatform) const;
    int Int(IPlatform* pPlatform) const;
    QString Text(IPlatform* pPlatform) const;

    void SetBool(IPlatform* pPlatform, bool bValue) const;
    void SetInt(IPlatform* pPlatform, int iValue) const;
    void SetText(IPlatform* pPlatform, const QString& sValue) const;
    // Local 8-bit text, as the 8-bit getter gives it back.
    void SetText(IPlatform* pPlatform, const char* pValue) const;
    // Writes the first start's value by the setting's type; nothing when it has none.
    void WriteFirstRunValue(IPlatform* pPlatform) const;

private:
    // The stored value before a write, to tell whether the write changed it.
    class CWatch;

    const char* m_pGroup;
    const char* m_pKey;
    EType m_eType;
    int m_iMissing = 0;
    bool m_bWrittenFirst = false;
    int m_iFirstRun = 0;
    const char* m_pFirstRun = nullptr;
};
