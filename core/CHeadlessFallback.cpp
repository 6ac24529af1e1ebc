/*
 * Adds the headless platform to the end of QT_QPA_PLATFORM before the application object is made,
 * keeping the variable's earlier value so Restore can put it back or unset it. Nothing is added
 * when a platform is named on the command line or a headless one is already asked for;
 * DisplayOpened then answers true.
 */
#include "CHeadlessFallback.h"
#include <QGuiApplication>
#include <cstring>

namespace {

const char* const HEADLESS = "offscreen";

} // namespace

CHeadlessFallback::CHeadlessFallback(int argc, char** argv)
{
    // A platform named on the command line wins over the environment: it stands as asked.
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            m_bHeadlessAsked = true;
            return;
        }
    }
    m_bHadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    m_aPlatform = qgetenv("QT_QPA_PLATFORM");
    QByteArray aAsked = m_aPlatform;
    if (aAsked.isEmpty())
        aAsked = qgetenv("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    for (const QByteArray& aName : aAsked.split(';')) {
        // Each entry of the semicolon list is checked, so "xcb;minimal" counts as asking for
        // headless.
        if (!aName.trimmed().isEmpty() && IsHeadless(QString::fromLatin1(aName.trimmed())))
            m_bHeadlessAsked = true;
    }
    if (m_bHeadlessAsked)
        return;
    qputenv("QT_QPA_PLATFORM", aAsked + ';' + HEADLESS);
    m_bActive = true;
}

CHeadlessFallback::~CHeadlessFallback()
{
    Restore();
}

void CHeadlessFallback::Restore()
{
    if (!m_bActive)
        return;
    // Cleared first, so the destructor's later call does nothing.
    m_bActive = false;
    if (m_bHadPlatform)
        qputenv("QT_QPA_PLATFORM", m_aPlatform);
    else
        qunsetenv("QT_QPA_PLATFORM");
}

bool CHeadlessFallback::DisplayOpened() const
{
    return m_bHeadlessAsked || QGuiApplication::platformName() != QLatin1String(HEADLESS);
}

bool CHeadlessFallback::IsHeadless(const QString& sPlatform)
{
    return sPlatform.isEmpty() || sPlatform == QLatin1String(HEADLESS) || sPlatform == QLatin1String("minimal");
}
