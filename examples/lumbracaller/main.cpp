// An outside program that shows lumbra's movie window: it loads the library, hands it a log
// function and waits in CreateAxWindow until the user has closed the window.
#include "AxLogSink.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>

static int Log(uint32_t, const char* pszFormat, ...)
{
    va_list ap;
    va_start(ap, pszFormat);
    std::vprintf(pszFormat, ap);
    va_end(ap);
    std::printf("\n");
    return std::fflush(stdout);
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, ""); // the log's wide texts ("%S") print in the user's own
    const char* pszLibrary = argc > 1 ? argv[1] : "liblumbra.so";
    // The library stays for the life of the process, as its window class does.
    void* pLibrary = dlopen(pszLibrary, RTLD_NOW | RTLD_NODELETE);
    auto* pfnCreate = pLibrary ? reinterpret_cast<int (*)(AxLogSink*)>(dlsym(pLibrary, "CreateAxWindow")) : nullptr;
    if (!pfnCreate) {
        std::fprintf(stderr, "lumbracaller: %s\n", dlerror());
        return 1;
    }
    AxLogSink sink{0x4B41564F, Log};
    const int iResult = pfnCreate(&sink);
    std::printf("CreateAxWindow returned %d\n", iResult);
    std::fflush(stdout);
    return iResult;
}
