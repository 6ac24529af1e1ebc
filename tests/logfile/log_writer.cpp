// One copy of the program's log, for the suite that runs two at once: log_writer <folder>
// <name> <lines> <limit>. It starts the platform in the folder (as the program does in its
// own), logs "<name> first", says "ready" and waits for a line on its input; then it logs
// <lines> numbered lines and "<name> last", and ends.
#include "CPlatform.h"
#include <QCoreApplication>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5 || ::chdir(argv[1]) != 0)
        return 2;
    const char* pName = argv[2];
    const int nLines = std::atoi(argv[3]);
    CPlatform* pPlatform = CPlatform::Instance();
    pPlatform->SetLogLimit(std::atoll(argv[4]));
    if (!pPlatform->Init(nullptr)) {
        std::fprintf(stderr, "%s\n", pPlatform->StartFailure().c_str());
        return 1;
    }
    pPlatform->Log("%s first", pName);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char aLine[16];
    if (!std::fgets(aLine, sizeof aLine, stdin)) {
        // Input closed: go on all the same.
    }
    const QByteArray aFill(80, 'x');
    for (int i = 0; i < nLines; ++i)
        pPlatform->Log("%s %d %s", pName, i, aFill.constData());
    pPlatform->Log("%s last", pName);
    pPlatform->DeInit();
    return 0;
}
