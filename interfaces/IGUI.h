/*
 * Interface of the user interface component, obtained through the exported GetIGUI.
 */
#pragma once

class IFactory;

class IGUI {
public:
    virtual bool Init(IFactory* pFactory) = 0;
    virtual void DeInit() = 0;
    virtual int StartGUI(int argc, char** argv) = 0;
    virtual char** GetMachineId() = 0;
protected:
    ~IGUI() = default;
};

extern "C" IGUI* GetIGUI();
