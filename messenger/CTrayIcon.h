#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;
class QSoundEffect;

// The messenger's tray icon and its notices (balloons and sounds). Everything goes
// through here, and is remembered, so that what a desktop without a tray (or a test
// offscreen) would swallow can still be seen.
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

    void SetIcon(const QString& sPath);
    QString GetIconPath() const { return m_sIconPath; }
    void SetContextMenu(QMenu* pMenu);
    QMenu* GetContextMenu() const { return m_pMenu; }
    void Show();
    void Hide();
    bool IsVisible() const { return m_bVisible; }
    void ShowMessage(const QString& sTitle, const QString& sText, QSystemTrayIcon::MessageIcon icon, int iMs);
    // Plays one of the GUI manager's sounds; sName says which, for the record.
    void PlaySound(QSoundEffect* pSound, const QString& sName);

    QList<SBalloon> GetBalloons() const { return m_aBalloons; }
    QStringList GetSounds() const { return m_aSounds; }
    void ClearRecord();

    // Whether the desktop shows tray icons; tests may decide it (-1 asks the desktop).
    static bool IsAvailable();
    static void SetAvailable(int iAvailable);

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon* m_pIcon;
    QPointer<QMenu> m_pMenu;
    QString m_sIconPath;
    bool m_bVisible = false;
    QList<SBalloon> m_aBalloons;
    QStringList m_aSounds;
    static int s_iAvailable;
};
