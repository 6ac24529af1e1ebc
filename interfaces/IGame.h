#pragma once

// One game object of a game plug-in, made for one game room. The operations are
// called across the library boundary in this order; the object is given up
// with Release, never deleted by the host.

#include <cstdint>

class CPayload;
class QWidget;

class IGame
{
public:
    virtual bool IsReady() { return true; }
    virtual void Release() = 0;
    virtual void Reserved() = 0;
    // The board shown in the room; the room's board area takes ownership.
    virtual QWidget* GetWidget() = 0;
    // One incoming game message; the payload is the caller's and valid only
    // during the call.
    virtual void HandleData(int32_t iType, CPayload* pPayload) = 0;

protected:
    ~IGame() = default;
};
