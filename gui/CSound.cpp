#include "CSound.h"
#include <QUrl>

CSound::CSound(const QString& sFile, QObject* pParent)
    : QSoundEffect(pParent), m_sFile(sFile)
{
}

void CSound::Play()
{
    const QUrl url = QUrl::fromLocalFile(m_sFile);
    if (source() != url)
        setSource(url);
    play();
}
