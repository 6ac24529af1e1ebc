#pragma once

#include "PluginExport.h"

// What a messenger plug-in may do.
class IPlInstantMessenger {
public:
    virtual void OpenPrivateChat(const char16_t* pName, const char16_t* pText) = 0;
    virtual void Log(const char* pText) = 0;
protected:
    ~IPlInstantMessenger() = default;
};

// The object a messenger plug-in returns; the program calls slots 1 and 3 only.
class IIMPlugin {
public:
    virtual void Reserved0() = 0;
    virtual void Release() = 0;
    virtual void Reserved2() = 0;
    virtual void ChatMessage(const char16_t* pSender, const char16_t* pText) = 0;
protected:
    ~IIMPlugin() = default;
};

// The export a messenger plug-in is found by. The friends list calls it once when it
// is set up after a log-in, with its IPlInstantMessenger, valid until it releases
// the object made.
#define KAVORIA_IM_PLUGIN_EXPORT "CreateIMPlugin"
typedef IIMPlugin* (*CreateIMPluginFn)(IPlInstantMessenger* pMessenger);
KAVORIA_PLUGIN_EXPORT IIMPlugin* CreateIMPlugin(IPlInstantMessenger* pMessenger);
