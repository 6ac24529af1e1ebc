/*
 * A null sound is ignored; otherwise a test hook gets its file, or it plays.
 */
#include "CGUI.h"
#include "CSound.h"

void CGUI::PlaySound(CSound* pSound)
{
    if (!pSound)
        return;
    if (m_pfnSoundHook) {
        m_pfnSoundHook(pSound->GetFile());
        return;
    }
    pSound->Play();
}
