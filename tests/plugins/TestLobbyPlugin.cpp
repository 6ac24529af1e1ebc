// A lobby plug-in for the tests: it writes what it sees to the log through the lobby,
// and answers the chat line "!plugin" with one line of its own.
#include "IPlLobby.h"
#include "TestPluginText.h"

namespace {

class CTestLobbyPlugin final : public ILobbyPlugin {
public:
    explicit CTestLobbyPlugin(IPlLobby* pLobby) : m_pLobby(pLobby)
    {
        m_pLobby->Log("TestLobbyPlugin: created");
    }
    void Reserved0() override {}
    void Release() override
    {
        m_pLobby->Log("TestLobbyPlugin: released");
        delete this;
    }
    void Reserved2() override {}
    void ChatMessage(const char16_t* pSender, const char16_t* pText) override
    {
        const std::string sLine = "TestLobbyPlugin: " + Narrow(pSender) + ": " + Narrow(pText);
        m_pLobby->Log(sLine.c_str());
        if (std::u16string_view(pText ? pText : u"") == u"!plugin")
            m_pLobby->SendChat(u"The test plug-in is listening.");
    }
private:
    ~CTestLobbyPlugin() = default;
    IPlLobby* m_pLobby;
};

} // namespace

PLUGIN_EXPORT ILobbyPlugin* CreateLobbyPlugin(IPlLobby* pLobby)
{
    return pLobby ? new CTestLobbyPlugin(pLobby) : nullptr;
}
