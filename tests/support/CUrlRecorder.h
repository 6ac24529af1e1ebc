#pragma once
// Records which links reach the desktop: a suite hands it to QDesktopServices::setUrlHandler
// so nothing leaves for a real browser.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <initializer_list>

class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    CUrlRecorder() = default;
    // Takes the links of these schemes for as long as it lives.
    explicit CUrlRecorder(std::initializer_list<const char*> aSchemes)
    {
        for (const char* pScheme : aSchemes) {
            m_aSchemes << QString::fromLatin1(pScheme);
            QDesktopServices::setUrlHandler(m_aSchemes.last(), this, "open");
        }
    }
    ~CUrlRecorder() override
    {
        for (const QString& sScheme : m_aSchemes)
            QDesktopServices::unsetUrlHandler(sScheme);
    }
    QStringList m_aOpened;
public slots:
    void open(const QUrl& url) { m_aOpened << url.toString(QUrl::FullyEncoded); }

private:
    QStringList m_aSchemes;
};
