#pragma once
// Records which links reach the desktop: a suite hands it to QDesktopServices::setUrlHandler
// so nothing leaves for a real browser.
#include <QObject>
#include <QStringList>
#include <QUrl>

class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList m_aOpened;
public slots:
    void open(const QUrl& url) { m_aOpened << url.toString(QUrl::FullyEncoded); }
};
