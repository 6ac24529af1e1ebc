/*
 * Lobby Launcher window: deletes itself when closed, and its destructor calls CGUI's
 * ClearLauncherWindow.
 */
#include "CLobbyLauncher.h"
#include "CGUI.h"

CLobbyLauncher::CLobbyLauncher(bool, QWidget* pParent, Qt::WindowFlags flags) : QMainWindow(pParent, flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Lobby Launcher"));
}

CLobbyLauncher::~CLobbyLauncher()
{
    CGUI::Instance()->ClearLauncherWindow();
}
