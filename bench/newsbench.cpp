// Measures how long the lobby launcher takes to show one long news item full of
// smileys, from its arrival to a laid-out pane, for a few body sizes.
// Run: build/bench/newsbench   (offscreen; settings in a temporary folder)

#include "CBenchFactory.h"
#include "CGUI.h"
#include "CLobbyLauncher.h"
#include "CPlatform.h"
#include "IFactory.h"
#include "INetwork.h"
#include "Trace.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

namespace {

// Words with a smiley after every one, a line break now and then.
QByteArray Body(int iBytes)
{
    const char* const aCodes[] = {":) ", ":( ", ";) ", ":D "};
    QByteArray aBody;
    for (int i = 0; aBody.size() < iBytes; ++i)
        aBody += QByteArray("news text") + aCodes[i % 4] + (i % 50 == 49 ? "\n" : "");
    aBody.truncate(iBytes);
    return aBody;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir.path()));
    QApplication app(argc, argv);
    // Skin and smiley images are found relative to the current folder, as in the program;
    // the log goes there too, so it is a folder of our own that links to the data.
    const QDir data(qEnvironmentVariable("KAVORIA_PROGRAM_DIR", QStringLiteral(KAVORIA_DATA_DIR)));
    for (const char* pName : {"Template", "Resources"})
        QFile::link(data.absoluteFilePath(QLatin1String(pName)), settingsDir.filePath(QLatin1String(pName)));
    QDir::setCurrent(settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("KavoriaBench"));
    QCoreApplication::setApplicationName(QStringLiteral("KavoriaBench"));
    QSettings().setValue(QStringLiteral("User/Emoticons"), QStringLiteral("1"));
    g_iTraceFlag = 0;

    CBenchFactory factory;
    CPlatform::Instance()->Init(&factory);
    CGUI* pGui = CGUI::Instance();
    pGui->Init(&factory);
    pGui->LoadSmileys();
    CLobbyLauncher* pLauncher = new CLobbyLauncher(false);
    pLauncher->show();

    for (const int iKilobytes : {25, 50, 100}) {
        const QByteArray aBody = Body(iKilobytes * 1024);
        const int iSmileys = int(aBody.count(":) ") + aBody.count(":( ") + aBody.count(";) ") + aBody.count(":D "));
        double dBest = 1e9;
        for (int iPass = 0; iPass < 3; ++iPass) {
            pLauncher->lblNews->clear();
            QElapsedTimer timer;
            timer.start();
            pLauncher->News("bench", "Long item", 0, aBody.constData());
            pLauncher->lblNews->document()->documentLayout()->documentSize();
            QCoreApplication::processEvents();
            dBest = std::min(dBest, timer.nsecsElapsed() / 1e6);
        }
        const char* pResult = dBest < 1000 ? "met" : "missed";
        std::printf("news item of %3d KB with %5d smileys shown  %8.1f ms  (goal < 1000 ms: %s)\n", iKilobytes,
                    iSmileys, dBest, pResult);
    }
    delete pLauncher;
    return 0;
}
