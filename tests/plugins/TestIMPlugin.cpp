// A messenger plug-in for the tests: it writes every line it sees to the log through
// the messenger, and opens a private chat when told "!plugin".
#include "IPlInstantMessenger.h"
#include "TestPluginText.h"

namespace {

// UTF-8 of UTF-16 text, whole characters only: a lone surrogate becomes U+FFFD.
std::string Utf8(const char16_t* pText)
{
    std::string sOut;
    for (; pText && *pText; ++pText) {
        char32_t c = *pText;
        if (c >= 0xD800 && c <= 0xDBFF && pText[1] >= 0xDC00 && pText[1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*++pText) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            sOut += char(c);
        } else if (c < 0x800) {
            sOut += char(0xC0 | (c >> 6));
            sOut += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            sOut += char(0xE0 | (c >> 12));
            sOut += char(0x80 | ((c >> 6) & 0x3F));
            sOut += char(0x80 | (c & 0x3F));
        } else {
            sOut += char(0xF0 | (c >> 18));
            sOut += char(0x80 | ((c >> 12) & 0x3F));
            sOut += char(0x80 | ((c >> 6) & 0x3F));
            sOut += char(0x80 | (c & 0x3F));
        }
    }
    return sOut;
}

class CTestIMPlugin final : public IIMPlugin {
public:
    explicit CTestIMPlugin(IPlInstantMessenger* pMessenger) : m_pMessenger(pMessenger)
    {
        m_pMessenger->Log("TestIMPlugin: created");
    }
    void Reserved0() override {}
    void Release() override
    {
        m_pMessenger->Log("TestIMPlugin: released");
        delete this;
    }
    void Reserved2() override {}
    void ChatMessage(const char16_t* pSender, const char16_t* pText) override
    {
        // Every line as it came, names and texts as they are (the messenger logs it as text).
        const std::string sLine = "TestIMPlugin: " + Utf8(pSender) + ": " + Utf8(pText);
        m_pMessenger->Log(sLine.c_str());
        if (pSender && std::u16string_view(pText ? pText : u"") == u"!plugin")
            m_pMessenger->OpenPrivateChat(pSender, u"The test plug-in is listening.");
    }
private:
    ~CTestIMPlugin() = default;
    IPlInstantMessenger* m_pMessenger;
};

} // namespace

PLUGIN_EXPORT IIMPlugin* CreateIMPlugin(IPlInstantMessenger* pMessenger)
{
    return pMessenger ? new CTestIMPlugin(pMessenger) : nullptr;
}
