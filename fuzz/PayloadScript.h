#pragma once

// Runs a sequence of CPayload operations chosen by a byte string and checks
// each payload against a plain model after every step. Shared by the fuzz
// harness and the payload test, which replays inputs that once failed.
//
// Layout of a script: a 16-bit little-endian count k and k bytes that fill
// payload 0; then operations, one selector byte each followed by its
// arguments. Payloads 1 and 2 start empty; operations between two payloads may
// name the same one twice.

#include "interfaces/CPayload.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace PayloadScript {

constexpr int kSlots = 3;
// Keeps a script from growing payloads without end (self-appends double them). 64 KB
// still takes every growth path; the 2^31 limits are reached by counts, not by bytes.
constexpr int64_t kMaxWork = 1 << 16;
// Bytes in front of a read's destination that are checked to stay untouched.
constexpr size_t kReadSlack = 16;

// What a short read of at most 64 KB must leave.
inline const unsigned char* Zeros()
{
    static const unsigned char s_aZeros[0x10000] = {};
    return s_aZeros;
}

struct Model
{
    std::vector<unsigned char> bytes;
    int32_t read = 0;
    int32_t capacity = 0;

    int32_t Length() const { return static_cast<int32_t>(bytes.size()); }
    int32_t Remaining() const { return Length() - read; }
};

class Input
{
public:
    Input(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool AtEnd() const { return m_pos >= m_n; }
    size_t Left() const { return m_n - m_pos; }
    uint8_t Byte() { return AtEnd() ? 0 : m_p[m_pos++]; }
    int32_t Int()
    {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= uint32_t(Byte()) << (8 * i);
        return static_cast<int32_t>(u);
    }
    // Mostly small counts around zero, now and then any 32-bit value.
    int32_t Count()
    {
        const uint8_t sel = Byte();
        if (sel < 224)
            return int32_t(Byte()) - 32;
        return Int();
    }
    const uint8_t* Take(size_t n)
    {
        const uint8_t* p = m_p + m_pos;
        m_pos += n;
        return p;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
};

inline int32_t LoadLE(const unsigned char* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

inline void AppendLE(std::vector<unsigned char>& v, int32_t iValue)
{
    const uint32_t u = static_cast<uint32_t>(iValue);
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
}

// The documented growth: 2n from nothing, else doubling, else 2n; kept within 2^31-1.
inline bool ModelGrow(Model& m, int64_t n)
{
    if (n < 0)
        return false;
    const int64_t need = m.Length() + n;
    if (need > INT32_MAX)
        return false;
    if (need <= m.capacity)
        return true;
    int64_t cap = m.capacity == 0 ? 2 * n : (need <= 2 * int64_t(m.capacity) ? 2 * int64_t(m.capacity) : 2 * n);
    m.capacity = static_cast<int32_t>(std::clamp<int64_t>(cap, need, INT32_MAX));
    return true;
}

inline void ModelReset(Model& m)
{
    m.bytes.clear();
    m.read = 0;
}

inline int32_t ModelReadInt(Model& m)
{
    if (m.Remaining() < 4)
        return 0;
    const int32_t v = LoadLE(m.bytes.data() + m.read);
    m.read += 4;
    return v;
}

// The checker's own comparisons would only lead the fuzzer astray.
#if defined(__clang__)
#define PAYLOAD_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define PAYLOAD_NO_COVERAGE
#endif

// bBytes: the bytes too, not only lengths, offsets and capacity.
PAYLOAD_NO_COVERAGE inline std::string Compare(const CPayload& p, const Model& m, bool bBytes = true)
{
    if (!p.CheckInvariants())
        return "invariants broken";
    if (p.Length() != m.Length())
        return "length " + std::to_string(p.Length()) + " expected " + std::to_string(m.Length());
    if (p.ReadOffset() != m.read)
        return "read offset " + std::to_string(p.ReadOffset()) + " expected " + std::to_string(m.read);
    if (p.Remaining() != m.Remaining())
        return "remaining differs";
    if (p.Capacity() != m.capacity)
        return "capacity " + std::to_string(p.Capacity()) + " expected " + std::to_string(m.capacity);
    if (p.Capacity() < p.Length())
        return "capacity below length";
    const char* pExpectedRead = p.Data() ? p.Data() + m.read : nullptr;
    if (p.ReadPosition() != pExpectedRead)
        return "read position differs";
    if (bBytes && m.Length() > 0 && std::memcmp(p.Data(), m.bytes.data(), m.bytes.size()) != 0)
        return "bytes differ";
    return {};
}

enum Op {
    OpReadInt, OpReadBytes, OpReadString, OpSkip, OpReset, OpUnwrite, OpReadPayload, OpWritePayload,
    OpWriteInt, OpWriteBytes, OpAppendSelf, OpReadIntoSelf, OpGrow, OpCount
};

// Empty when every step matched the model; otherwise what went wrong and where.
inline std::string Run(const uint8_t* data, size_t size)
{
    Input in(data, size);
    CPayload payloads[kSlots];
    Model models[kSlots];
    // One block for every ReadBytes of the script (a new one per read was most of its cost).
    std::vector<unsigned char> readBlock;

    {
        const size_t k = std::min<size_t>(size_t(in.Byte()) | size_t(in.Byte()) << 8, in.Left());
        const uint8_t* p = in.Take(k);
        if (!payloads[0].WriteBytes(p, static_cast<int32_t>(k)) && k > 0)
            return "initial fill failed";
        if (k > 0) {
            ModelGrow(models[0], int64_t(k));
            models[0].bytes.assign(p, p + k);
        }
    }

    for (int step = 0; !in.AtEnd(); ++step) {
        const uint8_t sel = in.Byte();
        const int op = sel % OpCount;
        const int s = (sel / OpCount) % kSlots;
        CPayload& pay = payloads[s];
        Model& mod = models[s];
        std::string sFail;
        int iTarget = -1; // a second payload the step writes into

        switch (op) {
        case OpReadInt: {
            const int32_t expected = ModelReadInt(mod);
            if (pay.ReadInt() != expected)
                sFail = "ReadInt value";
            break;
        }
        case OpReadBytes: {
            const uint32_t n = uint32_t(in.Byte()) | uint32_t(in.Byte()) << 8;
            if (readBlock.empty())
                readBlock.resize(kReadSlack + 0x10000 + 1);
            // The destination ends a guard byte before the end of a block kept for the whole
            // script, so a write past it reaches the sanitizer; the guard and a few bytes in
            // front of it must keep their filler.
            unsigned char* pGot = readBlock.data() + readBlock.size() - n - 1;
            std::memset(pGot - kReadSlack, 0xAA, kReadSlack + n + 1);
            const bool bWhole = int64_t(n) <= mod.Remaining();
            // A short read zero-fills: compared with zeros (memset and memcmp, never a byte
            // loop with an int, which the sanitizers make the slowest part of a run).
            const unsigned char* pWant = bWhole ? mod.bytes.data() + mod.read : Zeros();
            if (pay.ReadBytes(pGot, n) != bWhole || (n > 0 && std::memcmp(pGot, pWant, n) != 0)
                || !std::all_of(pGot - kReadSlack, pGot, [](unsigned char c) { return c == 0xAA; }) || pGot[n] != 0xAA)
                sFail = "ReadBytes";
            mod.read = bWhole ? mod.read + int32_t(n) : mod.Length();
            break;
        }
        case OpReadString: {
            const int32_t n = ModelReadInt(mod);
            std::string want;
            if (n >= 1 && n <= CPayload::kMaxStringLength) {
                if (n <= mod.Remaining()) {
                    want.assign(reinterpret_cast<const char*>(mod.bytes.data()) + mod.read, size_t(n));
                    want.resize(std::min(want.find('\0'), want.size()));
                    mod.read += n;
                } else {
                    mod.read = mod.Length();
                }
            }
            if (pay.ReadString() != want)
                sFail = "ReadString";
            break;
        }
        case OpSkip: {
            const int32_t n = in.Count();
            if (n > 0)
                mod.read += std::min(n, mod.Remaining());
            const char* pAfter = pay.Skip(n);
            if (pAfter != pay.ReadPosition())
                sFail = "Skip result";
            break;
        }
        case OpReset:
            ModelReset(mod);
            pay.Reset();
            break;
        case OpUnwrite: {
            const int32_t n = in.Count();
            if (n >= 0 && n <= mod.Length()) {
                mod.bytes.resize(size_t(mod.Length() - n));
                mod.read = std::min(mod.read, mod.Length());
            }
            pay.Unwrite(n);
            break;
        }
        case OpReadPayload: {
            const int t = in.Byte() % kSlots;
            iTarget = t;
            Model& tgt = models[t];
            bool bExpect = false;
            if (mod.Remaining() > 7) {
                const int32_t L = ModelReadInt(mod);
                const int32_t R = ModelReadInt(mod);
                if (L >= 0 && R >= 0 && mod.Remaining() >= L && R <= L) {
                    std::vector<unsigned char> nested(mod.bytes.begin() + mod.read, mod.bytes.begin() + mod.read + L);
                    mod.read += L;
                    if (t != s) {
                        tgt.bytes.clear();
                        ModelGrow(tgt, L);
                    }
                    tgt.bytes = std::move(nested);
                    tgt.read = R;
                    bExpect = true;
                }
            }
            if (!bExpect)
                ModelReset(tgt);
            if (pay.ReadPayload(payloads[t]) != bExpect)
                sFail = "ReadPayload result";
            break;
        }
        case OpWritePayload: {
            const int src = in.Byte() % kSlots;
            if (mod.Length() + 8 + int64_t(models[src].Length()) > kMaxWork)
                break;
            const Model snapshot = models[src];
            ModelGrow(mod, 4);
            AppendLE(mod.bytes, snapshot.Length());
            ModelGrow(mod, 4);
            AppendLE(mod.bytes, snapshot.read);
            if (snapshot.Length() > 0) {
                ModelGrow(mod, snapshot.Length());
                mod.bytes.insert(mod.bytes.end(), snapshot.bytes.begin(), snapshot.bytes.end());
            }
            if (!pay.WritePayload(payloads[src]))
                sFail = "WritePayload refused";
            break;
        }
        case OpWriteInt: {
            const int32_t v = in.Int();
            if (mod.Length() + 4 > kMaxWork)
                break;
            ModelGrow(mod, 4);
            AppendLE(mod.bytes, v);
            if (!pay.WriteInt(v))
                sFail = "WriteInt refused";
            break;
        }
        case OpWriteBytes: {
            int32_t n = in.Count();
            const bool bTooBig = int64_t(mod.Length()) + n > INT32_MAX;
            if (n < 0 || bTooBig) {
                // Refused before the source is touched: one byte stands for it.
                const char cDummy = 0;
                if (pay.WriteBytes(&cDummy, n))
                    sFail = "WriteBytes accepted a bad count";
                break;
            }
            n = static_cast<int32_t>(std::min<int64_t>(n, int64_t(in.Left())));
            if (mod.Length() + int64_t(n) > kMaxWork)
                break;
            const uint8_t* p = in.Take(size_t(n));
            if (n > 0) {
                ModelGrow(mod, n);
                mod.bytes.insert(mod.bytes.end(), p, p + n);
            }
            if (!pay.WriteBytes(p, n))
                sFail = "WriteBytes refused";
            break;
        }
        case OpAppendSelf: {
            const uint8_t a = in.Byte(), b = in.Byte();
            if (mod.Length() == 0 || 2 * int64_t(mod.Length()) > kMaxWork)
                break;
            const int32_t off = a % mod.Length();
            const int32_t n = b % (mod.Length() - off + 1);
            const std::vector<unsigned char> part(mod.bytes.begin() + off, mod.bytes.begin() + off + n);
            if (n > 0) {
                ModelGrow(mod, n);
                mod.bytes.insert(mod.bytes.end(), part.begin(), part.end());
            }
            if (!pay.WriteBytes(pay.Data() + off, n))
                sFail = "WriteBytes from itself refused";
            break;
        }
        case OpReadIntoSelf: {
            const uint8_t a = in.Byte(), b = in.Byte();
            if (mod.Length() == 0)
                break;
            const int32_t off = a % mod.Length();
            const uint32_t n = b % uint32_t(mod.Length() - off + 1);
            const bool bWhole = int64_t(n) <= mod.Remaining();
            if (bWhole) {
                const std::vector<unsigned char> part(mod.bytes.begin() + mod.read, mod.bytes.begin() + mod.read + n);
                std::copy(part.begin(), part.end(), mod.bytes.begin() + off);
                mod.read += int32_t(n);
            } else {
                std::memset(mod.bytes.data() + off, 0, n);
                mod.read = mod.Length();
            }
            if (pay.ReadBytes(const_cast<char*>(pay.Data()) + off, n) != bWhole)
                sFail = "ReadBytes into itself";
            break;
        }
        case OpGrow: {
            const int32_t n = in.Count();
            const int64_t need = int64_t(mod.Length()) + n;
            if (n >= 0 && need <= INT32_MAX && std::max<int64_t>(need, 2 * int64_t(n)) > kMaxWork)
                break;
            const bool bExpect = ModelGrow(mod, n);
            if (pay.Grow(n) != bExpect)
                sFail = "Grow result";
            break;
        }
        }

        // The payloads the step works on are compared, their bytes when the step may have
        // changed them (every payload whole after every step was most of the run time);
        // all of them whole at the end.
        const bool bReadOnly = op == OpReadInt || op == OpReadBytes || op == OpReadString || op == OpSkip
            || op == OpReadPayload;
        for (int i = 0; sFail.empty() && i < kSlots; ++i) {
            if (i != s && i != iTarget)
                continue;
            const std::string sDiff = Compare(payloads[i], models[i], (i == s && !bReadOnly) || i == iTarget);
            if (!sDiff.empty())
                sFail = "payload " + std::to_string(i) + ": " + sDiff;
        }
        if (!sFail.empty())
            return "step " + std::to_string(step) + " (op " + std::to_string(op) + " on payload "
                + std::to_string(s) + "): " + sFail;
    }
    for (int i = 0; i < kSlots; ++i) {
        const std::string sDiff = Compare(payloads[i], models[i]);
        if (!sDiff.empty())
            return "at the end, payload " + std::to_string(i) + ": " + sDiff;
    }
    return {};
}

} // namespace PayloadScript
