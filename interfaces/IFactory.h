#pragma once

class IGUI;
class INetwork;
class ILaunch;
class IPlatform;
class IAntiCheatFactory;

// The one object through which the components reach one another.
class IFactory {
public:
    virtual IGUI* GetGUI() = 0;
    virtual INetwork* GetNetwork() = 0;     // null when the anti-cheat start-up check failed
    virtual ILaunch* GetLaunch() = 0;
    virtual IPlatform* GetPlatform() = 0;
    virtual IAntiCheatFactory* GetAntiCheat() = 0;
protected:
    ~IFactory() = default;
};
