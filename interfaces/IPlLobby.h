#pragma once

#include "PluginExport.h"

// What a lobby plug-in may do.
class IPlLobby {
public:
    virtual void SendChat(const char16_t* pText) = 0;
    virtual void Log(const char* pText) = 0;
protected:
    ~IPlLobby() = default;
};

// The object a lobby plug-in returns; the program calls slots 1 and 3 only.
class ILobbyPlugin {
public:
    virtual void Reserved0() = 0;
    virtual void Release() = 0;
    virtual void Reserved2() = 0;
    virtual void ChatMessage(const char16_t* pSender, const char16_t* pText) = 0;
protected:
    ~ILobbyPlugin() = default;
};

// The export a lobby plug-in is found by. Every lobby window the program opens calls
// it once with its own IPlLobby, valid until the window releases the object it made
// (or at once, when the answer is null).
#define KAVORIA_LOBBY_PLUGIN_EXPORT "CreateLobbyPlugin"
typedef ILobbyPlugin* (*CreateLobbyPluginFn)(IPlLobby* pLobby);
KAVORIA_PLUGIN_EXPORT ILobbyPlugin* CreateLobbyPlugin(IPlLobby* pLobby);
