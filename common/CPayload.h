#pragma once

// Body of one game message. The object is handed between the program, the game
// plug-in and the network library as a pointer, so its field order, its virtual
// operations and the byte format are fixed: integers are 4 bytes, signed,
// little-endian; a string is an integer byte count then the bytes; a nested
// payload is its length, its read offset, then its bytes.
//
// Deliberately free of Qt: every module that shares payloads uses this class.

#include <cstddef>
#include <cstdint>
#include <string>

class CPayload
{
public:
    // Largest string ReadString accepts; longer counts are not read.
    static constexpr int32_t kMaxStringLength = 1024;

    CPayload() = default;
    virtual ~CPayload();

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
