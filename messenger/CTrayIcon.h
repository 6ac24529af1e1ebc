#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

class QEventLoopLocker;
class QIcon;
class QMenu;
class CSound;

// The messenger's tray icon and its notices (balloons and sounds). Everything goes
// through here, and what still shows is remembered, so that what a desktop without a
// tray (or a test offscreen) would swallow can still be seen. Only that is kept: a
// tray shows one balloon at a time, until its time is up, and a sound played again
// starts over.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    struct SBalloon {
        QString sTitle;
        QString sText;
        QSystemTrayIcon::MessageIcon icon;
        int iMs;
    };

    explicit CTrayIcon(QObject* pParent);
    ~CTrayIcon() override;

    // The picture and the theme file it comes from (kept for the record).
    void SetIcon(const QString& sPath, const QIcon& icon);
    QString GetIconPath() const { return m_sIconPath; }
    void SetContextMenu(QMenu* pMenu);
    QMenu* GetContextMenu() const { return m_pMenu; }
    // Asks for the icon (or no longer): it goes into a tray whenever the desktop has one,
    // also one that comes later, with a panel started after the login.
    void Show();
    void Hide();
    bool IsVisible() const { return m_bVisible; }
    // Whether the icon is in a tray: asked for, and the desktop has a tray now.
    bool IsShown() const { return m_bShown; }
    // Asks the desktop again whether it has a tray; Poll does so at most once a second.
    void Refresh();
    void Poll();
    void ShowMessage(const QString& sTitle, const QString& sText, QSystemTrayIcon::MessageIcon icon, int iMs);
    // Plays one of the GUI manager's sounds; sName says which, for the record.
    void PlaySound(CSound* pSound, const QString& sName);

    // The balloon still shown (none or one) and the sounds still heard, oldest first.
    QList<SBalloon> GetBalloons() const;
    QStringList GetSounds() const;
    void ClearRecord();

    // Whether the desktop shows tray icons; tests may decide it (-1 asks the desktop).
    static bool IsAvailable();
    static void SetAvailable(int iAvailable);

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // The icon came into a tray or left it (the tray went, or the icon was hidden).
    void shownChanged(bool bShown);

private:
    QSystemTrayIcon* m_pIcon;
    QPointer<QMenu> m_pMenu;
    QString m_sIconPath;
    bool m_bVisible = false;
    bool m_bShown = false;
    qint64 m_iCheckedMs = 0;
    // While the icon is in a tray, the messenger lives behind it: closing the last window
    // on show does not end the program; an Exit or Log Out does, by ending the messenger.
    // Without a tray nothing would be left to end it with.
    std::unique_ptr<QEventLoopLocker> m_pKeepRunning;
    struct SSound {
        QString sName;
        qint64 iEndMs;
    };

    QList<SBalloon> m_aBalloons; // none or one
    qint64 m_iBalloonEndMs = 0;
    QList<SSound> m_aSounds;
    static int s_iAvailable;
};
