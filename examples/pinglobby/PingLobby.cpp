// A lobby plug-in: answers the lobby chat line "!ping" with "pong".
//
// Built alone (PLUGINS.md): g++ -std=c++20 -shared -fPIC -fvisibility=hidden
//   -I<source>/interfaces PingLobby.cpp -o <program folder>/Plugins/pinglobby.so
#include "IPlLobby.h"

#include <string_view>

namespace {

class CPingLobby final : public ILobbyPlugin {
public:
    explicit CPingLobby(IPlLobby* pLobby) : m_pLobby(pLobby) { m_pLobby->Log("PingLobby: ready"); }

    void Reserved0() override {}
    void Release() override { delete this; }
    void Reserved2() override {}
    // Every line of the lobby's chat, the user's own among them, as the lobby shows it.
    void ChatMessage(const char16_t* /*pSender*/, const char16_t* pText) override
    {
        if (pText && std::u16string_view(pText) == u"!ping")
            m_pLobby->SendChat(u"pong");
    }

private:
    ~CPingLobby() = default;
    IPlLobby* m_pLobby;
};

} // namespace

// Called by each lobby window as it opens; its IPlLobby lives until Release.
ILobbyPlugin* CreateLobbyPlugin(IPlLobby* pLobby)
{
    return pLobby ? new CPingLobby(pLobby) : nullptr;
}
