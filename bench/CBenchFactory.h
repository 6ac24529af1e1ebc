#pragma once
// The program's own GUI manager, embedded network and platform, for a benchmark that
// starts the windows as the program does; no launcher and no anti-cheat.
#include "CGUI.h"
#include "CPlatform.h"
#include "IFactory.h"
#include "INetwork.h"

class CBenchFactory : public IFactory {
public:
    IGUI* GetGUI() override { return CGUI::Instance(); }
    INetwork* GetNetwork() override { return GetINetwork(); }
    ILaunch* GetLaunch() override { return nullptr; }
    IPlatform* GetPlatform() override { return CPlatform::Instance(); }
    IAntiCheatFactory* GetAntiCheat() override { return nullptr; }
};
