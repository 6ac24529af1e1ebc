/*
 * Plays a sound or, when a hook is set, passes the hook its local file path instead.
 */
#include "CGUI.h"
#include <QSoundEffect>
#include <QUrl>

void CGUI::PlaySound(QSoundEffect* pSound)
{
    if (!pSound)
        return;
    if (m_pfnSoundHook) {
        m_pfnSoundHook(pSound->source().toLocalFile());
        return;
    }
    pSound->play();
}
