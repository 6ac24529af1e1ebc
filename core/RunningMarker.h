#pragma once

// The named mark "KavoVexa-Installer" that tells other processes the program runs.
// Held for the whole run and never waited on; several copies may hold it at once.
class CRunningMarker {
public:
    CRunningMarker();
    ~CRunningMarker();
    bool IsHeld() const { return m_iFd >= 0; }
    static const char* Path();
private:
    int m_iFd = -1;
};
