#include "SystemMessageBox.h"
#include "CHeadlessFallback.h"
#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

void ShowSystemError(const char* pText, const char* pCaption)
{
    std::fprintf(stderr, "%s: %s\n", pCaption, pText);
    // Unattended runs (tests, scripts) get the text on stderr only.
    if (std::getenv("KAVORIA_NONINTERACTIVE"))
        return;
    std::unique_ptr<QApplication> pApp;
    if (!QCoreApplication::instance()) {
        static int s_argc = 1;
        static char s_aName[] = "kavoria";
        static char* s_argv[] = {s_aName, nullptr};
        CHeadlessFallback fallback(s_argc, s_argv);
        pApp = std::make_unique<QApplication>(s_argc, s_argv);
    }
    // Without a display the text on stderr is all the user gets; a box there would
    // wait for an answer that nobody can give.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || CHeadlessFallback::IsHeadless(QGuiApplication::platformName()))
        return;
    // Paths in the text are shown as they are, never taken for markup.
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(pCaption), QString::fromUtf8(pText), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
