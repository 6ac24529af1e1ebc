#include "IniText.h"
#include <algorithm>
#include <cstdio>

namespace {

bool IsPlainKeyChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
           || c == u'-' || c == u'.';
}

// A section or key name; a '/' inside a key stands as '\', as Qt writes it.
QByteArray EscapedKey(QStringView key)
{
    QByteArray aText;
    char aEscape[8];
    for (const QChar ch : key) {
        const char16_t c = ch.unicode();
        if (IsPlainKeyChar(c)) {
            aText += char(c);
        } else if (c == u'/') {
            aText += '\\';
        } else {
            if (c < 0x100)
                std::snprintf(aEscape, sizeof(aEscape), "%%%02X", unsigned(c));
            else
                std::snprintf(aEscape, sizeof(aEscape), "%%U%04X", unsigned(c));
            aText += aEscape;
        }
    }
    return aText;
}

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A text value, always quoted; a text that begins with '@' doubles it (a single one
// marks a value of another kind).
QByteArray QuotedValue(const QString& sValue)
{
    const QString sText = sValue.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + sValue : sValue;
    const bool bPlain = std::none_of(sText.cbegin(), sText.cend(), [](QChar ch) {
        return ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch == QLatin1Char('"') || ch == QLatin1Char('\\');
    });
    if (bPlain)
        return '"' + sText.toUtf8() + '"';
    QByteArray aText = "\"";
    char aEscape[8];
    bool bAfterHex = false;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const char16_t c = sText.at(i).unicode();
        const bool bWasAfterHex = bAfterHex;
        bAfterHex = false;
        switch (c) {
        case u'"': aText += "\\\""; continue;
        case u'\\': aText += "\\\\"; continue;
        case u'\n': aText += "\\n"; continue;
        case u'\r': aText += "\\r"; continue;
        case u'\t': aText += "\\t"; continue;
        default: break;
        }
        // A hex escape runs on over the digits after it: a digit right after one is
        // escaped too.
        if (c < 0x20 || c == 0x7F || (bWasAfterHex && IsHexDigit(c))) {
            std::snprintf(aEscape, sizeof(aEscape), "\\x%x", unsigned(c));
            aText += aEscape;
            bAfterHex = true;
        } else {
            // A character beyond the first plane is two UTF-16 units, encoded together.
            const qsizetype n = QChar::isHighSurrogate(c) && i + 1 < sText.size() && sText.at(i + 1).isLowSurrogate() ? 2 : 1;
            aText += QStringView(sText).mid(i, n).toUtf8();
            i += n - 1;
        }
    }
    aText += '"';
    return aText;
}

} // namespace

bool IniText(const QMap<QString, QVariant>& values, QByteArray* pText)
{
    QMap<QString, QByteArray> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return false;
        const QString& sKey = it.key();
        const qsizetype iSlash = sKey.indexOf(QLatin1Char('/'));
        QString sSection = iSlash < 0 ? QStringLiteral("General") : sKey.left(iSlash);
        const QStringView key = iSlash < 0 ? QStringView(sKey) : QStringView(sKey).mid(iSlash + 1);
        if (iSlash >= 0 && sSection == QLatin1String("General"))
            sSection = QStringLiteral("%General"); // a group of that name, not the keys at the top
        sections[sSection] += EscapedKey(key) + '=' + QuotedValue(it.value().toString()) + '\n';
    }
    pText->clear();
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        if (!pText->isEmpty())
            *pText += '\n';
        const QByteArray aName = it.key().startsWith(QLatin1Char('%')) ? it.key().toLatin1() : EscapedKey(it.key());
        *pText += '[' + aName + "]\n" + it.value();
    }
    return true;
}
