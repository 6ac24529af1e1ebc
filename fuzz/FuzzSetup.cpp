#include "CFuzzFactory.h"
#include "FuzzChecks.h"
#include <QApplication>
#include <cstdlib>

void FuzzChecks::Setup()
{
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int s_iArgc = 1;
        static char s_aName[] = "fuzz";
        static char* s_apArgv[] = {s_aName, nullptr};
        // Lives as long as the process: the harness never returns to tear it down.
        new QApplication(s_iArgc, s_apArgv);
    }
    CFuzzFactory::Instance();
}
