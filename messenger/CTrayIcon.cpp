#include "CTrayIcon.h"
#include <QIcon>
#include <QMenu>
#include <QSoundEffect>

int CTrayIcon::s_iAvailable = -1;

CTrayIcon::CTrayIcon(QObject* pParent) : QObject(pParent), m_pIcon(new QSystemTrayIcon(this))
{
    connect(m_pIcon, &QSystemTrayIcon::activated, this, &CTrayIcon::activated);
}

CTrayIcon::~CTrayIcon() = default;

void CTrayIcon::SetIcon(const QString& sPath)
{
    m_sIconPath = sPath;
    m_pIcon->setIcon(QIcon(sPath));
}

void CTrayIcon::SetContextMenu(QMenu* pMenu)
{
    m_pMenu = pMenu;
    m_pIcon->setContextMenu(pMenu);
}

void CTrayIcon::Show()
{
    m_bVisible = true;
    if (IsAvailable())
        m_pIcon->show();
}

void CTrayIcon::Hide()
{
    m_bVisible = false;
    m_pIcon->hide();
}

void CTrayIcon::ShowMessage(const QString& sTitle, const QString& sText, QSystemTrayIcon::MessageIcon icon, int iMs)
{
    m_aBalloons.append({sTitle, sText, icon, iMs});
    if (IsAvailable() && m_pIcon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_pIcon->showMessage(sTitle, sText, icon, iMs);
}

void CTrayIcon::PlaySound(QSoundEffect* pSound, const QString& sName)
{
    m_aSounds.append(sName);
    if (pSound)
        pSound->play();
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
