#include "CTrayIcon.h"
#include "CClock.h"
#include "CSound.h"
#include <QEventLoopLocker>
#include <QIcon>
#include <QMenu>

int CTrayIcon::s_iAvailable = -1;

namespace {

// How long a notice sound is taken to be heard: the skins' chimes are shorter.
const qint64 SOUND_MS = 3000;
// How often the desktop is asked whether it has a tray.
const qint64 CHECK_MS = 1000;

} // namespace

CTrayIcon::CTrayIcon(QObject* pParent) : QObject(pParent), m_pIcon(new QSystemTrayIcon(this))
{
    connect(m_pIcon, &QSystemTrayIcon::activated, this, &CTrayIcon::activated);
}

CTrayIcon::~CTrayIcon() = default;

void CTrayIcon::SetIcon(const QString& sPath, const QIcon& icon)
{
    m_sIconPath = sPath;
    m_pIcon->setIcon(icon);
}

void CTrayIcon::SetContextMenu(QMenu* pMenu)
{
    m_pMenu = pMenu;
    m_pIcon->setContextMenu(pMenu);
}

void CTrayIcon::Show()
{
    m_bVisible = true;
    Refresh();
}

void CTrayIcon::Hide()
{
    m_bVisible = false;
    m_pIcon->hide();
    Refresh();
}

void CTrayIcon::Refresh()
{
    m_iCheckedMs = CClock::TickMs();
    const bool bShown = m_bVisible && IsAvailable();
    // Put up only once there is a tray (a panel may start after the login); from then on
    // Qt puts it into every tray that comes again.
    if (bShown && !m_pIcon->isVisible())
        m_pIcon->show();
    if (bShown == m_bShown)
        return;
    m_bShown = bShown;
    if (bShown) {
        m_pKeepRunning = std::make_unique<QEventLoopLocker>();
        emit shownChanged(true);
        return;
    }
    // Told first, so that a window hidden behind the icon is back before the program may end.
    emit shownChanged(false);
    m_pKeepRunning.reset();
}

void CTrayIcon::Poll()
{
    const qint64 iNow = CClock::TickMs();
    if (iNow < m_iCheckedMs || iNow - m_iCheckedMs >= CHECK_MS)
        Refresh();
}

void CTrayIcon::ShowMessage(const QString& sTitle, const QString& sText, QSystemTrayIcon::MessageIcon icon, int iMs)
{
    // A tray shows one balloon at a time: the new one takes the place of the last.
    m_aBalloons = {{sTitle, sText, icon, iMs}};
    m_iBalloonEndMs = CClock::TickMs() + qMax(iMs, 0);
    if (IsAvailable() && m_pIcon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_pIcon->showMessage(sTitle, sText, icon, iMs);
}

void CTrayIcon::PlaySound(CSound* pSound, const QString& sName)
{
    // A sound played again starts over; what has been heard out goes.
    const qint64 iNow = CClock::TickMs();
    m_aSounds.removeIf([&](const SSound& sound) { return sound.sName == sName || iNow >= sound.iEndMs; });
    m_aSounds.append({sName, iNow + SOUND_MS});
    if (pSound)
        pSound->Play();
}

QList<CTrayIcon::SBalloon> CTrayIcon::GetBalloons() const
{
    return CClock::TickMs() < m_iBalloonEndMs ? m_aBalloons : QList<SBalloon>();
}

QStringList CTrayIcon::GetSounds() const
{
    const qint64 iNow = CClock::TickMs();
    QStringList aNames;
    for (const SSound& sound : m_aSounds) {
        if (iNow < sound.iEndMs)
            aNames << sound.sName;
    }
    return aNames;
}

void CTrayIcon::ClearRecord()
{
    m_aBalloons.clear();
    m_aSounds.clear();
}

bool CTrayIcon::IsAvailable()
{
    if (s_iAvailable >= 0)
        return s_iAvailable != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetAvailable(int iAvailable)
{
    s_iAvailable = iAvailable;
}
