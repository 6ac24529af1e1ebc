// Fixed-size record fields read from the network and written back: reads end at the
// field, writes keep a zero inside it, cut no character in two and lose no more than
// the cut character.
#include "FuzzChecks.h"
#include "FieldText.h"
#include <QList>
#include <memory>
#include <vector>

namespace {

// UTF-16 from outside, unit for unit: a leading U+FEFF or U+FFFE is text, no byte-order mark.
QString Units(const char16_t* p, size_t n)
{
    return QString(reinterpret_cast<const QChar*>(p), qsizetype(n));
}

std::string ReadNarrow(const uint8_t* pData, size_t nSize, size_t nField)
{
    const size_t n = std::min(nField, nSize);
    // Exactly the field, no slack: the sanitizer sees a read past it.
    std::unique_ptr<char[]> pField(new char[n ? n : 1]);
    std::memcpy(pField.get(), pData, n);
    const QString sGot = FieldText::Read(pField.get(), n);
    const size_t nText = std::find(pData, pData + n, 0) - pData;
    if (sGot != QString::fromUtf8(reinterpret_cast<const char*>(pData), qsizetype(nText)))
        return "8-bit read differs from the field's text up to its zero";
    return {};
}

std::string ReadWide(const std::vector<char16_t>& aUnits, size_t nField)
{
    const size_t n = std::min(nField, aUnits.size());
    std::unique_ptr<char16_t[]> pField(new char16_t[n ? n : 1]);
    std::copy_n(aUnits.data(), n, pField.get());
    const QString sGot = FieldText::Read(pField.get(), n);
    const size_t nText = std::find(aUnits.data(), aUnits.data() + n, u'\0') - aUnits.data();
    if (sGot != Units(aUnits.data(), nText))
        return "16-bit read differs from the field's text up to its zero";
    return {};
}

std::string WriteNarrow(const QString& sText, size_t nField)
{
    std::unique_ptr<char[]> pField(new char[nField ? nField : 1]);
    std::memset(pField.get(), 0x5A, nField ? nField : 1);
    FieldText::Write(pField.get(), nField, sText);
    if (nField == 0)
        return pField[0] == 0x5A ? std::string() : "a field of no bytes was written";
    const char* p = pField.get();
    if (p[nField - 1] != '\0')
        return "8-bit write left no zero at the end of the field";
    // A text with a zero of its own is written through it; up to the last byte that
    // is not zero the field holds the start of the text, then only zeros.
    size_t nWritten = nField;
    while (nWritten > 0 && p[nWritten - 1] == '\0')
        --nWritten;
    const QByteArray aBytes = sText.toLocal8Bit();
    if (!aBytes.startsWith(QByteArrayView(p, qsizetype(nWritten))))
        return "8-bit write is not the start of the text";
    if (nWritten < size_t(aBytes.size()) && aBytes[qsizetype(nWritten)] != '\0') {
        if ((uchar(aBytes[qsizetype(nWritten)]) & 0xC0) == 0x80)
            return "8-bit write cut a character in two";
        if (nWritten + 4 < nField)
            return "8-bit write dropped more than the character at the cut";
    }
    return {};
}

std::string WriteWide(const QString& sText, size_t nField)
{
    std::unique_ptr<char16_t[]> pField(new char16_t[nField ? nField : 1]);
    std::fill_n(pField.get(), nField ? nField : 1, u'Z');
    FieldText::Write(pField.get(), nField, sText);
    if (nField == 0)
        return pField[0] == u'Z' ? std::string() : "a field of no units was written";
    const char16_t* p = pField.get();
    if (p[nField - 1] != u'\0')
        return "16-bit write left no zero at the end of the field";
    size_t nWritten = nField;
    while (nWritten > 0 && p[nWritten - 1] == u'\0')
        --nWritten;
    // Compared by content: a null text (no units at all) does not "start with" an empty view.
    const qsizetype w = qsizetype(nWritten);
    if (w > sText.size() || QStringView(sText).first(w) != QStringView(p, w))
        return "16-bit write is not the start of the text";
    if (w < sText.size() && !sText.at(w).isNull()) {
        if (w > 0 && sText.at(w - 1).isHighSurrogate() && sText.at(w).isLowSurrogate())
            return "16-bit write cut a surrogate pair";
        if (nWritten + 2 < nField)
            return "16-bit write dropped more than the character at the cut";
    }
    return {};
}

} // namespace

std::string FuzzChecks::FieldText(const uint8_t* pData, size_t nSize)
{
    if (nSize < 1)
        return {};
    const size_t nField = pData[0] % 64;
    ++pData;
    --nSize;
    std::vector<char16_t> aUnits(nSize / 2);
    for (size_t i = 0; i < aUnits.size(); ++i)
        aUnits[i] = char16_t(pData[2 * i] | pData[2 * i + 1] << 8);

    std::string sFail = ReadNarrow(pData, nSize, nField);
    if (sFail.empty())
        sFail = ReadWide(aUnits, nField);
    // The same bytes as a network text of either width, written back into a field.
    const QList<QString> aTexts = {QString::fromUtf8(reinterpret_cast<const char*>(pData), qsizetype(nSize)),
                                   Units(aUnits.data(), aUnits.size())};
    for (const QString& sText : aTexts) {
        if (sFail.empty())
            sFail = WriteNarrow(sText, nField);
        if (sFail.empty())
            sFail = WriteWide(sText, nField);
    }
    if (sFail.empty()) {
        // Bare zero-terminated texts.
        const QByteArray aNarrow(reinterpret_cast<const char*>(pData), qsizetype(nSize));
        aUnits.push_back(u'\0');
        const QString sNarrow = FieldText::FromLocal(aNarrow.constData());
        const QString sWide = FieldText::FromUtf16(aUnits.data());
        if (sNarrow.contains(QChar(0)) || sWide.contains(QChar(0)) || !FieldText::FromLocal(nullptr).isEmpty())
            sFail = "a bare text read past its zero";
        else if (sWide != Units(aUnits.data(), std::find(aUnits.begin(), aUnits.end(), u'\0') - aUnits.begin()))
            sFail = "a bare 16-bit text is not its units up to its zero";
    }
    return sFail;
}
