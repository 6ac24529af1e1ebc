// Runs the fatal assertion in a process of its own: "assert_child [trace]".
#include "Assert.h"
#include "CPlatform.h"
#include "IFactory.h"
#include "Trace.h"
#include "TraceSink.h"
#include <cstring>

namespace {
// Only the platform is real; every other service is null.
class CLogOnlyFactory final : public IFactory {
public:
    IGUI* GetGUI() override { return nullptr; }
    INetwork* GetNetwork() override { return nullptr; }
    ILaunch* GetLaunch() override { return nullptr; }
    IPlatform* GetPlatform() override { return CPlatform::Instance(); }
    IAntiCheatFactory* GetAntiCheat() override { return nullptr; }
};

void Inner()
{
    TRACE_FUNC("CChild::Inner");
    FatalAssert(77, "core/Child");
}
}

int main(int argc, char** argv)
{
    // Tracing is on only when the first argument is exactly "trace".
    g_iTraceFlag = (argc > 1 && std::strcmp(argv[1], "trace") == 0) ? 1 : 0;
    CS_Init(TraceTextSink);
    CLogOnlyFactory factory;
    if (!CPlatform::Instance()->Init(&factory))
        return 1;
    // Set before Inner runs, so FatalAssert has the factory when it fires.
    SetAssertFactory(&factory);
    // Opens the outer trace frame, so a trace shows main above CChild::Inner.
    TRACE_FUNC("main");
    Inner();
    return 0;
}
