#include "CSound.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QUrl>

namespace {

// The longest the program waits at its end for the files of its sounds to be read.
const int LOAD_WAIT_MS = 3000;
const char* const LOAD_HOLDER = "kavoria-sound-load";

// Holds the sound's sample in Qt's cache while it loads, then goes.
void HoldLoad(const QUrl& source)
{
    QSoundEffect* pHolder = new QSoundEffect(QCoreApplication::instance());
    pHolder->setObjectName(QLatin1String(LOAD_HOLDER));
    QObject::connect(pHolder, &QSoundEffect::statusChanged, pHolder, [pHolder] {
        if (pHolder->status() != QSoundEffect::Loading)
            pHolder->deleteLater();
    });
    pHolder->setSource(source);
}

QList<QSoundEffect*> HeldLoads()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp ? pApp->findChildren<QSoundEffect*>(QLatin1String(LOAD_HOLDER), Qt::FindDirectChildrenOnly)
                : QList<QSoundEffect*>();
}

} // namespace

CSound::CSound(const QString& sFile, QObject* pParent)
    : QSoundEffect(pParent), m_sFile(sFile)
{
}

CSound::~CSound()
{
    // Taken up before this one lets the sample go, so Qt's cache keeps loading it.
    if (status() == QSoundEffect::Loading && QCoreApplication::instance())
        HoldLoad(source());
}

void CSound::Play()
{
    const QUrl url = QUrl::fromLocalFile(m_sFile);
    if (source() != url)
        setSource(url);
    play();
}

void CSound::FinishLoads()
{
    const QDeadlineTimer deadline(LOAD_WAIT_MS);
    while (!HeldLoads().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
