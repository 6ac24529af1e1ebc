#pragma once
#include <QByteArray>
#include <QString>

// Qt ends the process when none of its platforms opens a display. While one of these
// stands, the headless platform comes after the asked ones, so an application object
// can always be made and then tell whether it got a display. Child processes get the
// platform setting back as it was once the application object exists.
class CHeadlessFallback {
public:
    CHeadlessFallback(int argc, char** argv);
    ~CHeadlessFallback();
    void Restore();
    // Called once the application object exists: false when it fell back to the
    // headless platform although the user asked for a display.
    bool DisplayOpened() const;
    // Platforms on which a window is seen by nobody.
    static bool IsHeadless(const QString& sPlatform);

private:
    bool m_bActive = false;
    bool m_bHadPlatform = false;
    bool m_bHeadlessAsked = false; // or a platform named on the command line, taken as it stands
    QByteArray m_aPlatform;
};
