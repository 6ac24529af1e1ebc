// A library whose own start-up code ends the process while it is being loaded.
#include "IPlLobby.h"

#include <cstdlib>

namespace {

[[gnu::constructor]] void CrashWhileLoading()
{
    std::abort();
}

} // namespace

ILobbyPlugin* CreateLobbyPlugin(IPlLobby*)
{
    return nullptr;
}
