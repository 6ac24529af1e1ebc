#pragma once

// What a game plug-in may do in its game room. Implemented by the room; the
// operations are called through the table of virtual operations across the
// library boundary, so their order is binding.

#include <cstdint>

class CPayload;

class IGameHost
{
public:
    // One line of the program's log; the text holds no line break and is only
    // valid during the call.
    virtual void Log(const char* pszText) = 0;
    // One system line in the room's chat, shown to the local user.
    virtual void ShowMessage(const char* pszText) = 0;
    // Sends a game message to the game's server. The payload stays the
    // plug-in's and is destroyed once the call returns.
    virtual void SendData(int32_t iType, CPayload* pPayload) = 0;

protected:
    // Never deleted through this interface.
    ~IGameHost() = default;
};
