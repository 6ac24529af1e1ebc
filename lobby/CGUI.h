/*
 * Declares the GUI manager: a singleton with a private constructor, reached through Instance; its
 * factory stays null until Init.
 */
#pragma once
#include "IGUI.h"

class IFactory;

// The GUI manager: one per process, behind GetIGUI.
class CGUI : public IGUI {
public:
    static CGUI* Instance();

    bool Init(IFactory* pFactory) override;
    void DeInit() override;
    int StartGUI(int argc, char** argv) override;
    char** GetMachineId() override;
    virtual ~CGUI() = default;

    IFactory* GetFactory() const { return m_pFactory; }

private:
    CGUI() = default;
    IFactory* m_pFactory = nullptr;
};
