/*
 * Sets up one environment per test process: a temporary folder as the current directory, which
 * holds the settings store and the log, with links to the built program's data. The real platform
 * and GUI singletons are initialised with this object as their factory. Instance returns the
 * living object through a static pointer that is set in the constructor and cleared in the
 * destructor. The helpers read the log, wait for pending settings writes and empty the store.
 */
#include "CTestEnvironment.h"
#include "CGUI.h"
#include "CPlatform.h"
#include "IAntiCheat.h"
#include "ILaunch.h"
#include "INetwork.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

CTestEnvironment* CTestEnvironment::s_pInstance = nullptr;

CTestEnvironment::CTestEnvironment()
{
    s_pInstance = this;
    // These paths point into the temporary folder before anything reads settings, so the user's
    // own settings are never touched.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("share"))));
    qputenv("KAVORIA_NONINTERACTIVE", "1");
    // These names decide which file the default-constructed QSettings in ClearSettings opens.
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    const QDir program(qEnvironmentVariable("KAVORIA_PROGRAM_DIR"));
    // Only entries present in the built folder are linked; missing ones are skipped silently.
    for (const char* pName : {"Template", "Resources", "Icons", "Plugins", "Games", "kavo.png"}) {
        const QString sName = QString::fromLatin1(pName);
        if (program.exists(sName))
            QFile::link(program.filePath(sName), m_dir.filePath(sName));
    }
    // The directory is changed before Init, so a log opened in the current directory lands in the
    // temporary folder that ReadLog reads.
    QDir::setCurrent(m_dir.path());
    CPlatform::Instance()->Init(this);
    CGUI::Instance()->Init(this);
    // A suite's application is made before its environment: taken on as the program does.
    CGUI::Instance()->TakeOnApplication();
}

CTestEnvironment::~CTestEnvironment()
{
    // Only the pointer is cleared; the singletons stay initialised, and the temporary folder is
    // removed along with m_dir.
    s_pInstance = nullptr;
}

IGUI* CTestEnvironment::GetGUI() { return CGUI::Instance(); }
INetwork* CTestEnvironment::GetNetwork() { return GetINetwork(); }
ILaunch* CTestEnvironment::GetLaunch() { return GetILaunch(); }
IPlatform* CTestEnvironment::GetPlatform() { return CPlatform::Instance(); }
IAntiCheatFactory* CTestEnvironment::GetAntiCheat() { return GetIAntiCheatFactory(); }

QString CTestEnvironment::ReadLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("Vexa.log")));
    // An absent or unreadable log reads as empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool CTestEnvironment::SettingsWritten()
{
    // Posted events go out first so that a queued write reaches the store's writer; the loop then
    // turns until the writer is idle, returning false after 10 seconds.
    QCoreApplication::sendPostedEvents();
    return QTest::qWaitFor([] { return !CPlatform::Instance()->IsStoreWriting(); }, 10000);
}

void CTestEnvironment::ClearSettings()
{
    // What the platform keeps for the event loop goes out first, so none of it comes back.
    CPlatform::Instance()->FlushStore();
    QSettings settings;
    settings.clear();
    // Writes the emptied store out at once.
    settings.sync();
}
