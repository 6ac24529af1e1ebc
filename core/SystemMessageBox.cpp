#include "SystemMessageBox.h"
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Platforms on which a box would wait for an answer that nobody can give.
bool IsHeadless(const QString& sPlatform)
{
    return sPlatform.isEmpty() || sPlatform == QLatin1String("offscreen") || sPlatform == QLatin1String("minimal");
}

// Qt ends the process when none of its platforms finds a display, so the headless one
// comes last: the application then always exists and tells which platform it got.
QByteArray PlatformsWithHeadlessLast()
{
    QByteArray aPlatforms = qgetenv("QT_QPA_PLATFORM");
    if (aPlatforms.isEmpty())
        aPlatforms = qgetenv("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    return aPlatforms + ";offscreen";
}

} // namespace

void ShowSystemError(const char* pText, const char* pCaption)
{
    std::fprintf(stderr, "%s: %s\n", pCaption, pText);
    // Unattended runs (tests, scripts) get the text on stderr only.
    if (std::getenv("KAVORIA_NONINTERACTIVE"))
        return;
    std::unique_ptr<QApplication> pApp;
    if (!QCoreApplication::instance()) {
        const bool bHadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        const QByteArray aPlatform = qgetenv("QT_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", PlatformsWithHeadlessLast());
        static int s_argc = 1;
        static char s_aName[] = "kavoria";
        static char* s_argv[] = {s_aName, nullptr};
        pApp = std::make_unique<QApplication>(s_argc, s_argv);
        if (bHadPlatform)
            qputenv("QT_QPA_PLATFORM", aPlatform);
        else
            qunsetenv("QT_QPA_PLATFORM");
    }
    // Without a display the text on stderr is all the user gets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || IsHeadless(QGuiApplication::platformName()))
        return;
    QMessageBox::critical(nullptr, QString::fromUtf8(pCaption), QString::fromUtf8(pText));
}
