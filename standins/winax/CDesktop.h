// The layer for a caller rather than a test: windows and message boxes are widgets on the display,
// and an empty queue waits for the user.
#pragma once

#include "winax.h"

#include <QPointer>
#include <QWidget>

#include <string>

class QApplication;

namespace winax {

class CDesktop
{
public:

    // A test that steers the layer has no desktop; nor has a process without a display.
    bool Active();
    // Called by Reset: a test has taken the layer, steering it or at the display.
    void Steer(bool bSteered)
    {
        m_bSteered = bSteered;
        m_bTaken = true;
    }
    // Set by WINAX_AUTO_USER: someone who presses OK on each box and closes each window
    // once the caller waits, telling each step on stderr.
    bool AutoUser() const { return m_bAutoUser; }

    QSize ScreenSize();
    void Create(HWND hWnd);
    void Place(HWND hWnd);
    void Show(HWND hWnd);
    void Destroy(HWND hWnd);
    // What a control's host shows: no player here, and the movie it was asked to play.
    void ShowMovie(HWND hHost, const std::u16string& sMovie);
    int Box(HWND hOwner, const QString& sText, const QString& sCaption, UINT uType);
    // Runs the display until something happens; false when nothing ever can.
    bool Wait();
    void Look();
    // With no window left and nothing of Qt's running, the application made for the caller goes,
    // and its display connection with it; another is made when he opens the next window.
    void Idle();

private:
    bool EnsureApplication();
    void ShowBox(HWND hOwner, const QString& sText, const QString& sCaption, UINT uType);
    bool CloseNewestWindow();
    void TakeDisplayFrames();
    // In a test nobody sits at the display: a wait for the user there, in a test that never reset
    // the layer, would last until the test's time ran out. It ends the process at once instead.
    void NoUserInTest() const;

    bool m_bSteered = false;
    bool m_bTaken = false;
    bool m_bChecked = false;
    bool m_bDisplay = false;
    bool m_bAutoUser = false;
    int m_iArgc = 1;
    char m_szName[6] = "winax";
    char* m_apArgv[2] = {m_szName, nullptr};
    // Made for a caller without one.
    // Qt cannot be torn down from a static destructor, so it goes when the caller is idle.
    QApplication* m_pOwnApplication = nullptr;
    int m_iInQt = 0; // event loops of Qt's running now, for boxes and waits
};

} // namespace winax
