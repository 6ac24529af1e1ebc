// A messenger plug-in for the tests: it writes what it sees to the log through the
// messenger, and opens a private chat when told "!plugin".
#include "IPlInstantMessenger.h"
#include "TestPluginText.h"

namespace {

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
        const std::string sLine = "TestIMPlugin: " + Narrow(pSender) + ": " + Narrow(pText);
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
