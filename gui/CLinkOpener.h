#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QProcess;
class QUrl;

// Web pages and documents go to the desktop's opener; an address that it cannot open
// (no opener, or no program for the address) is told to the user, with the address
// to copy. Links a desktop takes at all reach it through QDesktopServices, so every
// window's links, the login dialog's included, come here once it is installed.
class CLinkOpener : public QObject {
    Q_OBJECT
public:
    explicit CLinkOpener(const QString& sProgram = QStringLiteral("xdg-open"), QObject* pParent = nullptr);
    ~CLinkOpener() override;

    // Takes the web and file links of QDesktopServices, and the addresses the platform
    // finds not valid, until it goes; a handler set after it wins.
    void Install();
    // Leaves the openers still busy running on their own; nothing is told after this.
    void Release();
    // Returns once every address asked for has its answer and every box about one is closed.
    void WaitForAnswers();

public slots:
    void Open(const QUrl& url);

signals:
    void notOpened(const QString& sAddress);
    void settled();

private:
    void Finished(QProcess* pProcess, bool bOpened);
    void TellNotOpened(const QString& sAddress);
    void TellNotValid(const QString& sAddress);
    QMessageBox* CreateBox(const QString& sText);
    bool IsSettled() const;

    QString m_sProgram;
    QList<QProcess*> m_aWaiting;   // asked for, no answer yet
    QList<QPointer<QMessageBox>> m_aBoxes;
};
