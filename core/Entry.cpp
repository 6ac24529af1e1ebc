/*
 * Runs the program: it moves into the executable's folder, starts tracing, initializes the
 * factory, logs the folder and log path, runs the GUI and then tears down. If initialization
 * fails, it shows a system error box with the factory's failure text and returns 1.
 */
#include "Assert.h"
#include "CFactory.h"
#include "CPlatform.h"
#include "IGUI.h"
#include "RunningMarker.h"
#include "SystemMessageBox.h"
#include "Trace.h"
#include "TraceSink.h"
#include <string>
#include <unistd.h>
#include <climits>

static std::string ProgramFolder()
{
    char aPath[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept spare and n alone gives the length.
    ssize_t n = ::readlink("/proc/self/exe", aPath, sizeof(aPath) - 1);
    if (n < 0)
        return std::string();
    std::string sPath(aPath, size_t(n));
    std::string::size_type iSlash = sPath.rfind('/');
    // Cuts at the last slash: "/opt/app/run" becomes "/opt/app".
    if (iSlash != std::string::npos && iSlash >= 2)
        sPath.resize(iSlash);
    return sPath;
}

int main(int argc, char** argv)
{
    const std::string sFolder = ProgramFolder();
    if (::chdir(sFolder.c_str()) != 0) {
        // The folder could not be entered: relative paths resolve where we are.
    }
    CS_Init(TraceTextSink);
    int iMainFrame = 0;
    if (g_iTraceFlag)
        CS_EnterFunc("main", &iMainFrame);

    CFactory factory;
    CRunningMarker marker;

    if (!factory.Init()) {
        // What failed and where, so that the user (or whoever helps) can mend it.
        std::string sText = "Application Failed to Initialize";
        if (!factory.Failure().empty())
            sText += "\n\n" + factory.Failure();
        ShowSystemError(sText.c_str(), "Error");
        return 1;
    }
    factory.GetPlatform()->Log("DIR=%s", sFolder.c_str());
    factory.GetPlatform()->Log("LOG=%s", CPlatform::Instance()->LogPath().c_str());
    int iExitCode = factory.GetGUI()->StartGUI(argc, argv);
    // The factory is torn down before the trace, so its teardown can still be traced.
    factory.DeInit();
    if (g_iTraceFlag)
        CS_LeaveFunc("main");
    CS_DeInit();
    return iExitCode;
}
