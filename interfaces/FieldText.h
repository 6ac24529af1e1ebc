#pragma once
// Bounded access to the fixed-size text fields of the wire records.
// Readers never look past the field, also when it holds no terminating zero;
// writers always leave a zero inside the field and never cut a character in two.
#include <QString>
#include <QByteArray>
#include <cstddef>
#include <cstring>
#include <string>

namespace FieldText {

inline QString Read(const char* pField, std::size_t nSize)
{
    std::size_t n = 0;
    while (n < nSize && pField[n] != '\0')
        ++n;
    return QString::fromLocal8Bit(pField, qsizetype(n));
}

inline QString Read(const char16_t* pField, std::size_t nSize)
{
    std::size_t n = 0;
    while (n < nSize && pField[n] != u'\0')
        ++n;
    // The units as they are: QString::fromUtf16 would take a leading U+FEFF or
    // U+FFFE for a byte-order mark, dropping it or swapping the whole text.
    return QString(reinterpret_cast<const QChar*>(pField), qsizetype(n));
}

inline void Write(char* pField, std::size_t nSize, const QString& sText)
{
    if (nSize == 0)
        return;
    // A zero inside the text ends it for every reader; nothing after it may go out.
    QByteArray aBytes = sText.toLocal8Bit();
    if (const qsizetype iZero = aBytes.indexOf('\0'); iZero >= 0)
        aBytes.truncate(iZero);
    std::size_t n = std::min<std::size_t>(std::size_t(aBytes.size()), nSize - 1);
    // The local encoding is multi-byte: step back over a cut continuation sequence.
    if (n < std::size_t(aBytes.size())) {
        while (n > 0 && (uchar(aBytes[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(pField, aBytes.constData(), n);
    std::memset(pField + n, 0, nSize - n);
}

inline void Write(char16_t* pField, std::size_t nSize, const QString& sText)
{
    if (nSize == 0)
        return;
    const qsizetype iZero = sText.indexOf(QChar(u'\0'));
    const QString sKept = iZero < 0 ? sText : sText.left(iZero);
    std::size_t n = std::min<std::size_t>(std::size_t(sKept.size()), nSize - 1);
    if (n > 0 && n < std::size_t(sKept.size()) && QChar::isHighSurrogate(sKept.at(qsizetype(n - 1)).unicode()))
        --n;
    std::memcpy(pField, sKept.utf16(), n * sizeof(char16_t));
    std::memset(pField + n, 0, (nSize - n) * sizeof(char16_t));
}

template <std::size_t N> QString Read(const char (&aField)[N]) { return Read(aField, N); }
template <std::size_t N> QString Read(const char16_t (&aField)[N]) { return Read(aField, N); }
template <std::size_t N> void Write(char (&aField)[N], const QString& sText) { Write(aField, N, sText); }
template <std::size_t N> void Write(char16_t (&aField)[N], const QString& sText) { Write(aField, N, sText); }

// Texts handed across the boundary as bare zero-terminated pointers.
inline QString FromLocal(const char* pText) { return pText ? QString::fromLocal8Bit(pText) : QString(); }
inline QString FromUtf16(const char16_t* pText)
{
    return pText ? QString(reinterpret_cast<const QChar*>(pText), qsizetype(std::char_traits<char16_t>::length(pText)))
                 : QString();
}

} // namespace FieldText
