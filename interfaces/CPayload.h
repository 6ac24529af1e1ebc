#pragma once

// Body of one game message. The object is handed between the program, the game
// plug-in and the network library as a pointer, so its field order, its virtual
// operations and the byte format are fixed: integers are 4 bytes, signed,
// little-endian; a string is an integer byte count then the bytes; a nested
// payload is its length, its read offset, then its bytes.
//
// Deliberately free of Qt and wholly inline: a plug-in compiled from this header
// alone links and runs, with nothing of the program's libraries behind it.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

class CPayload
{
public:
    // Largest string ReadString accepts; longer counts are not read.
    static constexpr int32_t kMaxStringLength = 1024;

    CPayload() = default;
    virtual ~CPayload()
    {
        if (m_pBuffer)
            std::free(m_pBuffer);
    }

    CPayload(const CPayload&) = delete;
    CPayload& operator=(const CPayload&) = delete;

    // Writes. Each is all or nothing: false (payload unchanged) for a negative
    // count, a body that would pass 2^31-1 bytes, or memory that cannot be had.
    bool WriteInt(int32_t iValue);
    bool WriteBytes(const void* pSource, int32_t n);

    // Reads never run past the written bytes.
    int32_t ReadInt();                        // 0 and nothing consumed when < 4 bytes remain
    bool ReadBytes(void* pDest, uint32_t n);  // short: zero-filled, rest consumed, false
    std::string ReadString();                 // empty for counts outside 1..1024 or short bodies
    const char* Skip(int32_t n);              // negative n: no move
    void Reset();
    void Unwrite(int32_t n);                  // n outside 0..length: no change

    int32_t Remaining() const { return m_iLength - ReadOffset(); }
    const char* ReadPosition() const { return m_pRead; }
    int32_t Length() const { return m_iLength; }

    virtual bool ReadPayload(CPayload& target);
    virtual bool WritePayload(const CPayload& source);

    // Make room for n more bytes.
    bool Grow(int32_t n);

    // Not part of the wire contract; for callers that inspect a whole body.
    const char* Data() const { return m_pBuffer; }
    int32_t Capacity() const { return m_iCapacity; }
    int32_t ReadOffset() const { return m_pBuffer ? static_cast<int32_t>(m_pRead - m_pBuffer) : 0; }
    bool CheckInvariants() const;

private:
    static constexpr int64_t kMaxBody = INT32_MAX;

    static void StoreLE(char* p, int32_t iValue);
    static int32_t LoadLE(const char* p);
    bool AppendFromOffset(int32_t iOffset, int32_t n);

    char* m_pBuffer = nullptr;
    char* m_pRead = nullptr;
    char* m_pWrite = nullptr;
    int32_t m_iCapacity = 0;
    int32_t m_iLength = 0;
};

// Same field order as on the 32-bit boundary (vtable, buffer, read, write,
// capacity, length), with no padding on either word size.
static_assert(sizeof(CPayload) == 4 * sizeof(void*) + 2 * sizeof(int32_t));

inline void CPayload::StoreLE(char* p, int32_t iValue)
{
    const uint32_t u = static_cast<uint32_t>(iValue);
    p[0] = static_cast<char>(u & 0xFF);
    p[1] = static_cast<char>((u >> 8) & 0xFF);
    p[2] = static_cast<char>((u >> 16) & 0xFF);
    p[3] = static_cast<char>((u >> 24) & 0xFF);
}

inline int32_t CPayload::LoadLE(const char* p)
{
    const auto b = reinterpret_cast<const unsigned char*>(p);
    const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return static_cast<int32_t>(u);
}

inline bool CPayload::Grow(int32_t n)
{
    if (n < 0)
        return false;
    const int64_t need = int64_t(m_iLength) + n;
    if (need > kMaxBody)
        return false;
    if (need <= m_iCapacity)
        return true;

    int64_t newCapacity;
    if (m_iCapacity == 0)
        newCapacity = 2 * int64_t(n);
    else if (need <= 2 * int64_t(m_iCapacity))
        newCapacity = 2 * int64_t(m_iCapacity);
    else
        newCapacity = 2 * int64_t(n);
    // Doubling may pass what a length field can describe; need itself never does.
    newCapacity = std::clamp(newCapacity, need, kMaxBody);

    // Positions are kept as offsets: the old block is gone once realloc moved it.
    const int32_t iReadOffset = ReadOffset();
    void* p = std::realloc(m_pBuffer, static_cast<size_t>(newCapacity));
    if (!p)
        return false;
    m_pBuffer = static_cast<char*>(p);
    m_pRead = m_pBuffer + iReadOffset;
    m_pWrite = m_pBuffer + m_iLength;
    m_iCapacity = static_cast<int32_t>(newCapacity);
    return true;
}

inline bool CPayload::WriteInt(int32_t iValue)
{
    if (!Grow(4))
        return false;
    StoreLE(m_pWrite, iValue);
    m_pWrite += 4;
    m_iLength += 4;
    return true;
}

inline bool CPayload::WriteBytes(const void* pSource, int32_t n)
{
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    if (!pSource)
        return false;

    // A source inside our own block would dangle once Grow moves the block.
    if (m_pBuffer) {
        const auto uSource = reinterpret_cast<uintptr_t>(pSource);
        const auto uBegin = reinterpret_cast<uintptr_t>(m_pBuffer);
        if (uSource >= uBegin && uSource < uBegin + uintptr_t(m_iCapacity)) {
            const int64_t iOffset = int64_t(uSource - uBegin);
            if (iOffset + n > m_iCapacity)
                return false;
            return AppendFromOffset(static_cast<int32_t>(iOffset), n);
        }
    }

    if (!Grow(n))
        return false;
    std::memcpy(m_pWrite, pSource, static_cast<size_t>(n));
    m_pWrite += n;
    m_iLength += n;
    return true;
}

inline bool CPayload::AppendFromOffset(int32_t iOffset, int32_t n)
{
    if (!Grow(n))
        return false;
    std::memmove(m_pWrite, m_pBuffer + iOffset, static_cast<size_t>(n));
    m_pWrite += n;
    m_iLength += n;
    return true;
}

inline int32_t CPayload::ReadInt()
{
    if (Remaining() < 4)
        return 0;
    const int32_t iValue = LoadLE(m_pRead);
    m_pRead += 4;
    return iValue;
}

inline bool CPayload::ReadBytes(void* pDest, uint32_t n)
{
    if (n == 0)
        return true;
    if (!pDest)
        return false;
    const uint32_t uRemaining = static_cast<uint32_t>(Remaining());
    if (n > uRemaining) {
        std::memset(pDest, 0, n);
        m_pRead = m_pWrite;
        return false;
    }
    // memmove: the destination may lie in this payload's own block.
    std::memmove(pDest, m_pRead, n);
    m_pRead += n;
    return true;
}

inline std::string CPayload::ReadString()
{
    const int32_t n = ReadInt();
    if (n < 1 || n > kMaxStringLength)
        return {};
    std::string sText(static_cast<size_t>(n), '\0');
    ReadBytes(sText.data(), static_cast<uint32_t>(n));
    const size_t uEnd = sText.find('\0');
    if (uEnd != std::string::npos)
        sText.resize(uEnd);
    return sText;
}

inline const char* CPayload::Skip(int32_t n)
{
    if (n > 0)
        m_pRead += std::min(n, Remaining());
    return m_pRead;
}

inline void CPayload::Reset()
{
    m_pRead = m_pBuffer;
    m_pWrite = m_pBuffer;
    m_iLength = 0;
}

inline void CPayload::Unwrite(int32_t n)
{
    if (n <= 0 || n > m_iLength)
        return;
    m_iLength -= n;
    m_pWrite = m_pBuffer + m_iLength;
    // Bytes already read may be among those taken back.
    if (m_pRead > m_pWrite)
        m_pRead = m_pWrite;
}

inline bool CPayload::ReadPayload(CPayload& target)
{
    if (Remaining() <= 7) {
        target.Reset();
        return false;
    }
    const int32_t iLength = ReadInt();
    const int32_t iRead = ReadInt();
    if (iLength < 0 || iRead < 0 || Remaining() < iLength || iRead > iLength) {
        target.Reset();
        return false;
    }

    if (&target == this) {
        // The nested body becomes the whole of this payload.
        std::memmove(m_pBuffer, m_pRead, static_cast<size_t>(iLength));
        m_iLength = iLength;
        m_pWrite = m_pBuffer + iLength;
        m_pRead = m_pBuffer + iRead;
        return true;
    }

    target.Unwrite(target.Length());
    const bool bCopied = target.WriteBytes(m_pRead, iLength);
    Skip(iLength);
    if (!bCopied) {
        target.Reset();
        return false;
    }
    if (target.m_pBuffer)
        target.m_pRead = target.m_pBuffer + iRead;
    return true;
}

inline bool CPayload::WritePayload(const CPayload& source)
{
    // Taken first: when source is this payload, the writes below change it.
    const int32_t iLength = source.Length();
    const int32_t iRead = source.ReadOffset();
    const int32_t iOldLength = m_iLength;
    if (int64_t(m_iLength) + 8 + iLength > kMaxBody)
        return false;

    bool bOk = WriteInt(iLength) && WriteInt(iRead);
    if (bOk && iLength > 0)
        bOk = (&source == this) ? AppendFromOffset(0, iLength)
                                : WriteBytes(source.m_pBuffer, iLength);
    if (!bOk)
        Unwrite(m_iLength - iOldLength);
    return bOk;
}

inline bool CPayload::CheckInvariants() const
{
    if (!m_pBuffer)
        return !m_pRead && !m_pWrite && m_iCapacity == 0 && m_iLength == 0;
    const auto uBegin = reinterpret_cast<uintptr_t>(m_pBuffer);
    const auto uRead = reinterpret_cast<uintptr_t>(m_pRead);
    const auto uWrite = reinterpret_cast<uintptr_t>(m_pWrite);
    return m_iCapacity > 0 && m_iLength >= 0 && m_iLength <= m_iCapacity
        && uWrite == uBegin + uintptr_t(m_iLength)
        && uRead >= uBegin && uRead <= uWrite;
}
