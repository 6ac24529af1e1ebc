// A messenger plug-in: answers "!ping" in a private conversation with "pong".
//
// Built alone (PLUGINS.md): g++ -std=c++20 -shared -fPIC -fvisibility=hidden
//   -I<source>/interfaces PingIM.cpp -o <program folder>/Plugins/pingim.so
#include "IPlInstantMessenger.h"
#include "IPlatform.h"

#include <string>
#include <string_view>

namespace {

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view sText)
{
    std::string sOut;
    for (size_t i = 0; i < sText.size(); ++i) {
        char32_t c = sText[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < sText.size() && sText[i + 1] >= 0xDC00 && sText[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(sText[++i]) - 0xDC00);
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

class CPingIM final : public IIMPlugin {
public:
    explicit CPingIM(IPlInstantMessenger* pMessenger) : m_pMessenger(pMessenger) { m_pMessenger->Log("PingIM: ready"); }

    void Reserved0() override {}
    void Release() override { delete this; }
    void Reserved2() override {}
    // Every line shown in a private conversation, the user's own among them.
    void ChatMessage(const char16_t* pSender, const char16_t* pText) override
    {
        if (!pSender || !pText || std::u16string_view(pText) != u"!ping" || IsUser(pSender))
            return;
        m_pMessenger->OpenPrivateChat(pSender, u"pong");
    }

private:
    ~CPingIM() = default;

    // The user's own "!ping" is not answered: that would open a conversation with
    // himself. The program's settings know the name the user logged in with.
    static bool IsUser(const char16_t* pSender)
    {
        IPlatform* pPlatform = GetIPlatform();
        if (!pPlatform)
            return false;
        char aUser[256];
        pPlatform->GetString("User", "username", aUser, int(sizeof(aUser)), "");
        return Utf8(pSender) == aUser;
    }

    IPlInstantMessenger* m_pMessenger;
};

} // namespace

// Called once by the friends list after each log-in; its IPlInstantMessenger lives until Release.
IIMPlugin* CreateIMPlugin(IPlInstantMessenger* pMessenger)
{
    return pMessenger ? new CPingIM(pMessenger) : nullptr;
}
