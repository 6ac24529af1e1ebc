// The program as a user gets it. Installed from this build into a folder of its own (as
// `cmake --install` does) it lays out the program folder, the command and what a desktop reads;
// packaged (as `cpack -G DEB` does) it carries the same files under /usr and depends on the
// system's packages of the libraries it links; started from the installed folder, owned by root
// and read-only, by a user of its own, it is played through a lobby, a hosted room and a launched
// game to its Exit, keeps its log in the user's folders and leaves the installed folder as it was.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString APP_ID = QStringLiteral("example.kavoria.Kavoria");
const QList<int> ICON_SIZES{16, 24, 32, 48, 64, 128, 256};
// Folders as users name them: blanks, letters beyond ASCII, marks that mean something to a shell,
// to markup, to Qt's arguments and to a desktop entry's Exec key.
const QString HOSTILE = QStringLiteral("Gr\u00fc\u00dfe \u202e \"%1\" & <b> $HOME");
// The user the program runs as when the suite runs as root.
const char* const NOBODY = "65534";

bool IsRoot()
{
    return ::geteuid() == 0;
}

// Runs a command to its end and hands back its output, both channels; -1 when it did not end.
int Run(const QString& sProgram, const QStringList& args, QString* pOutput = nullptr, int iTimeoutMs = 600000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(sProgram, args);
    const bool bEnded = process.waitForFinished(iTimeoutMs);
    const QString sOutput = QString::fromUtf8(process.readAll());
    if (pOutput)
        *pOutput = sOutput;
    if (!bEnded || process.exitStatus() != QProcess::NormalExit) {
        qWarning("%s %s: %s %s", qPrintable(sProgram), qPrintable(args.join(u' ')),
                 qPrintable(process.errorString()), qPrintable(sOutput));
        return -1;
    }
    return process.exitCode();
}

// A tool of the install step; its absence fails with the step to take.
QString Tool(const char* pName, const char* pPackage)
{
    const QString sPath = QStandardPaths::findExecutable(QLatin1String(pName));
    if (sPath.isEmpty())
        qWarning("%s is missing: tools/install-deps.sh installs it (Debian package %s)", pName, pPackage);
    return sPath;
}

QString LinkTarget(const QString& sPath)
{
    char aTarget[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(sPath).constData(), aTarget, sizeof(aTarget));
    return n < 0 ? QString() : QFile::decodeName(QByteArray(aTarget, int(n)));
}

// What an install leaves under its folder, each by its path inside: files, links with their
// target, and folders that hold nothing (with a slash).
QStringList Entries(const QString& sRoot)
{
    QStringList aEntries;
    QDirIterator it(sRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString sPath = QDir(sRoot).relativeFilePath(info.filePath());
        if (info.isSymLink())
            aEntries << sPath + QStringLiteral(" -> ") + LinkTarget(info.filePath());
        else if (!info.isDir())
            aEntries << sPath;
        else if (QDir(info.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            aEntries << sPath + QLatin1Char('/');
    }
    aEntries.sort();
    return aEntries;
}

QStringList SourceData(const QString& sFolder)
{
    const QDir data(qEnvironmentVariable("KAVORIA_SOURCE_DIR") + QStringLiteral("/data"));
    QStringList aFiles;
    QDirIterator it(data.filePath(sFolder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        aFiles << data.relativeFilePath(it.next());
    return aFiles;
}

// What an install must leave, and nothing more: no test, benchmark or example of the build.
QStringList ExpectedEntries()
{
    QStringList aEntries{
        "bin/kavoria -> ../lib/kavoria/kavoria",
        "lib/kavoria/kavoria",
        "lib/kavoria/navirocli",
        "lib/kavoria/libnaviro.so",
        "lib/kavoria/libbrisol.so",
        "lib/kavoria/libgarvel1.so",
        "lib/kavoria/libquerna.so",
        "lib/kavoria/liblumbra.so",
        "lib/kavoria/libwinax.so",
        "lib/kavoria/Games/euchre/euchre.so",
        "lib/kavoria/Games/demogame/demogame",
        "lib/kavoria/Games/demogame/demogame.launch",
        "lib/kavoria/Plugins/",
        "lib/kavoria/Template -> ../../share/kavoria/Template",
        "lib/kavoria/Resources -> ../../share/kavoria/Resources",
        "lib/kavoria/Icons -> ../../share/kavoria/Icons",
        "lib/kavoria/kavo.png -> ../../share/kavoria/kavo.png",
        "share/kavoria/kavo.png",
        "share/applications/" + APP_ID + ".desktop",
        "share/metainfo/" + APP_ID + ".metainfo.xml",
        "share/man/man1/kavoria.1.gz",
        "share/doc/kavoria/changelog.gz",
        "share/doc/kavoria/copyright",
        "share/lintian/overrides/kavoria",
    };
    for (int iSize : ICON_SIZES)
        aEntries << QStringLiteral("share/icons/hicolor/%1x%1/apps/kavoria.png").arg(iSize);
    for (const char* pFolder : {"Template", "Resources", "Icons"})
        for (const QString& sFile : SourceData(QLatin1String(pFolder)))
            aEntries << QStringLiteral("share/kavoria/") + sFile;
    aEntries.sort();
    return aEntries;
}

// Everything that tells whether a folder was written: each entry with its kind, size, time,
// mode, owner and link target.
QStringList Listing(const QString& sRoot)
{
    QStringList aLines{QString::number(QFileInfo(sRoot).lastModified().toMSecsSinceEpoch())};
    QDirIterator it(sRoot, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sPath = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(sPath).constData(), &st) != 0)
            continue;
        aLines << QStringLiteral("%1 mode=%2 uid=%3 gid=%4 size=%5 mtime=%6.%7 %8")
                      .arg(QDir(sRoot).relativeFilePath(sPath), QString::number(st.st_mode, 8),
                           QString::number(st.st_uid), QString::number(st.st_gid), QString::number(st.st_size),
                           QString::number(st.st_mtim.tv_sec), QString::number(st.st_mtim.tv_nsec),
                           LinkTarget(sPath));
    }
    aLines.sort();
    return aLines;
}

// The "key=value" lines of a desktop entry's main group.
QMap<QString, QString> DesktopKeys(const QString& sPath)
{
    QMap<QString, QString> keys;
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool bMain = false;
    for (const QByteArray& aLine : file.readAll().split('\n')) {
        const QString sLine = QString::fromUtf8(aLine).trimmed();
        if (sLine.startsWith(u'['))
            bMain = sLine == QLatin1String("[Desktop Entry]");
        else if (bMain && sLine.contains(u'='))
            keys.insert(sLine.section(u'=', 0, 0), sLine.section(u'=', 1));
    }
    return keys;
}

// What a run of the installed program showed: whether it ended, how, and what its user was told.
struct Played {
    bool bEnded = false;
    bool bNormalExit = false;
    int iExit = -1;
    QString sSteps;
    QString sTold;
};

// Plays the user of the program installed under sPrefix through a lobby, a hosted room and a
// launched game to its Exit, with the folders of his own under sHome; as nobody when bAsNobody.
Played Play(const QString& sPrefix, const QString& sHome, bool bAsNobody)
{
    Played played;
    const QDir user(sHome);
    for (const char* pFolder : {".config", ".local/share", ".local/state", ".cache", "runtime"})
        if (!user.mkpath(QLatin1String(pFolder)))
            played.sTold += QStringLiteral("could not make %1 in %2\n").arg(QLatin1String(pFolder), sHome);
    if (!QFile::setPermissions(user.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        played.sTold += QStringLiteral("could not close the runtime folder to others\n");
    if (bAsNobody && Run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(QLatin1String(NOBODY)), sHome}) != 0)
        played.sTold += QStringLiteral("could not give the home to nobody\n");
    const QString sScenario = QFINDTESTDATA("installed.scn");
    if (!QFileInfo(sScenario).isAbsolute())
        played.sTold += QStringLiteral("the scenario installed.scn was not found\n");
    if (!played.sTold.isEmpty())
        return played;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KAVORIA_PROGRAM_DIR"));
    env.insert(QStringLiteral("HOME"), sHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), user.filePath(QStringLiteral(".local/state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), user.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.filePath(QStringLiteral("runtime")));
    // The installed entry is among the desktop's, as it is for a package.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), sPrefix + QStringLiteral("/share:/usr/local/share:/usr/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KAVORIA_NONINTERACTIVE"), QStringLiteral("1"));
    env.insert(QStringLiteral("NAVIRO_SCENARIO"), sScenario);
    env.insert(QStringLiteral("DEMOGAME_AUTOCLOSE_MS"), QStringLiteral("1500"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QCoreApplication::applicationDirPath() + QStringLiteral("/qtplugins"));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("playuser"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(sHome);
    const QString sCommand = sPrefix + QStringLiteral("/bin/kavoria");
    if (bAsNobody)
        process.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(QLatin1String(NOBODY)),
                                                  QStringLiteral("--regid=%1").arg(QLatin1String(NOBODY)),
                                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), sCommand});
    else
        process.start(sCommand);
    played.bEnded = process.waitForFinished(240000);
    if (!played.bEnded) {
        process.kill();
        process.waitForFinished();
    }
    played.bNormalExit = process.exitStatus() == QProcess::NormalExit;
    played.iExit = process.exitCode();
    played.sSteps = QString::fromUtf8(process.readAllStandardOutput());
    played.sTold = played.sSteps + QStringLiteral("\n--- stderr:\n") + QString::fromUtf8(process.readAllStandardError());
    return played;
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void installLaysOutTheProgramFolder();
    void installedBinariesFindOnlyTheirFolder_data();
    void installedBinariesFindOnlyTheirFolder();
    void desktopReadsTheEntryAndTheData();
    void iconsAtEverySize_data();
    void iconsAtEverySize();
    void packageCarriesTheInstallUnderUsr();
    void packageRemovalLeavesNothingOfARun();
    void installedProgramPlaysThroughForAUser();

private:
    QTemporaryDir m_prefix{QStringLiteral("/tmp/kavoria-install ") + HOSTILE + QStringLiteral("-XXXXXX")};
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QString sOutput;
    QVERIFY2(Run(QStringLiteral(KAVORIA_CMAKE),
                 {QStringLiteral("--install"), QStringLiteral(KAVORIA_BUILD_DIR), QStringLiteral("--prefix"), m_prefix.path()},
                 &sOutput) == 0,
             qPrintable(sOutput));
}

void TestInstall::cleanupTestCase()
{
    // Made read-only for the user: writable again, so that it can be removed.
    Run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), m_prefix.path()});
}

void TestInstall::installLaysOutTheProgramFolder()
{
    const QStringList aEntries = Entries(m_prefix.path());
    const QStringList aExpected = ExpectedEntries();
    QStringList aDifferences;
    for (const QString& sEntry : aEntries)
        if (!aExpected.contains(sEntry))
            aDifferences << QStringLiteral("installed, not expected: ") + sEntry;
    for (const QString& sEntry : aExpected)
        if (!aEntries.contains(sEntry))
            aDifferences << QStringLiteral("expected, not installed: ") + sEntry;
    QVERIFY2(aDifferences.isEmpty(), qPrintable(aDifferences.join(u'\n')));
    // The data is the source's, byte for byte, and the program finds it through its folder.
    const QDir data(qEnvironmentVariable("KAVORIA_SOURCE_DIR") + QStringLiteral("/data"));
    for (const char* pFolder : {"Template", "Resources", "Icons"}) {
        for (const QString& sFile : SourceData(QLatin1String(pFolder))) {
            QFile source(data.filePath(sFile)), installed(m_prefix.filePath(QStringLiteral("lib/kavoria/") + sFile));
            QVERIFY2(source.open(QIODevice::ReadOnly) && installed.open(QIODevice::ReadOnly), qPrintable(sFile));
            QVERIFY2(source.readAll() == installed.readAll(), qPrintable(sFile));
        }
    }
    QCOMPARE(QFileInfo(m_prefix.filePath(QStringLiteral("bin/kavoria"))).canonicalFilePath(),
             QFileInfo(m_prefix.filePath(QStringLiteral("lib/kavoria/kavoria"))).canonicalFilePath());
}

void TestInstall::installedBinariesFindOnlyTheirFolder_data()
{
    QTest::addColumn<QString>("binary");
    QTest::addColumn<QString>("runpath");   // empty: none
    const QString sOrigin = QStringLiteral("$ORIGIN");
    QTest::newRow("program") << "kavoria" << sOrigin;
    QTest::newRow("command-line client") << "navirocli" << sOrigin;
    QTest::newRow("lumbra") << "liblumbra.so" << sOrigin;
    for (const char* pLibrary : {"libnaviro.so", "libbrisol.so", "libgarvel1.so", "libquerna.so", "libwinax.so"})
        QTest::newRow(pLibrary) << pLibrary << QString();
    // Plug-ins resolve the program's exports, and the demo game needs Qt alone.
    QTest::newRow("euchre plug-in") << "Games/euchre/euchre.so" << QString();
    QTest::newRow("demo game") << "Games/demogame/demogame" << QString();
}

void TestInstall::installedBinariesFindOnlyTheirFolder()
{
    QFETCH(QString, binary);
    QFETCH(QString, runpath);
    const QString sReadelf = Tool("readelf", "binutils");
    QVERIFY(!sReadelf.isEmpty());
    const QString sPath = m_prefix.filePath(QStringLiteral("lib/kavoria/") + binary);
    QString sDynamic;
    QCOMPARE(Run(sReadelf, {QStringLiteral("-d"), sPath}, &sDynamic), 0);
    QStringList aPaths;
    const QRegularExpression runPath(QStringLiteral("\\((?:RUNPATH|RPATH)\\).*\\[(.*)\\]"));
    for (auto it = runPath.globalMatch(sDynamic); it.hasNext();)
        aPaths << it.next().captured(1);
    QCOMPARE(aPaths.join(u';'), runpath);
    // Every library is found, ours in the installed folder, none in the build.
    QString sLibraries;
    QCOMPARE(Run(QStringLiteral("ldd"), {sPath}, &sLibraries), 0);
    QVERIFY2(!sLibraries.contains(QLatin1String("not found")), qPrintable(sLibraries));
    QVERIFY2(!sLibraries.contains(QLatin1String(KAVORIA_BUILD_DIR)), qPrintable(sLibraries));
    for (const QString& sLine : sLibraries.split(u'\n'))
        if (sLine.trimmed().startsWith(QLatin1String("lib")) && sLine.contains(QLatin1String("=> /"))
            && QFile::exists(m_prefix.filePath(QStringLiteral("lib/kavoria/") + sLine.trimmed().section(u' ', 0, 0))))
            QVERIFY2(sLine.contains(m_prefix.path() + QStringLiteral("/lib/kavoria/")), qPrintable(sLine));
}

void TestInstall::desktopReadsTheEntryAndTheData()
{
    const QString sEntry = m_prefix.filePath(QStringLiteral("share/applications/") + APP_ID + QStringLiteral(".desktop"));
    const QString sData = m_prefix.filePath(QStringLiteral("share/metainfo/") + APP_ID + QStringLiteral(".metainfo.xml"));
    const QString sValidate = Tool("desktop-file-validate", "desktop-file-utils");
    const QString sAppStream = Tool("appstreamcli", "appstream");
    QVERIFY(!sValidate.isEmpty() && !sAppStream.isEmpty());
    QString sOutput;
    QVERIFY2(Run(sValidate, {sEntry}, &sOutput) == 0 && sOutput.trimmed().isEmpty(), qPrintable(sOutput));
    QVERIFY2(Run(sAppStream, {QStringLiteral("validate"), QStringLiteral("--no-net"), sData}, &sOutput) == 0,
             qPrintable(sOutput));
    // Shown in the menu, started by name from the command's folder, the handler of kavo:// links.
    const QMap<QString, QString> keys = DesktopKeys(sEntry);
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Kavoria"));
    QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("Categories")).isEmpty());
    QVERIFY(!keys.contains(QStringLiteral("NoDisplay")));
    QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("kavoria"));
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("kavoria %u"));
    QVERIFY(keys.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("x-scheme-handler/kavo")));
    // The software centre's data names this entry and this version.
    QFile data(sData);
    QVERIFY(data.open(QIODevice::ReadOnly));
    const QString sText = QString::fromUtf8(data.readAll());
    QVERIFY(sText.contains(QStringLiteral("<launchable type=\"desktop-id\">") + APP_ID + QStringLiteral(".desktop</launchable>")));
    QVERIFY(sText.contains(QStringLiteral("<release version=\"" KAVORIA_VERSION "\"")));
}

void TestInstall::iconsAtEverySize_data()
{
    QTest::addColumn<int>("size");
    for (int iSize : ICON_SIZES)
        QTest::addRow("%dx%d", iSize, iSize) << iSize;
}

void TestInstall::iconsAtEverySize()
{
    QFETCH(int, size);
    QImageReader icon(m_prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/kavoria.png").arg(size)));
    QCOMPARE(icon.format(), QByteArray("png"));
    QCOMPARE(icon.size(), QSize(size, size));
}

void TestInstall::packageCarriesTheInstallUnderUsr()
{
    for (auto [pTool, pPackage] : {std::pair{"dpkg-deb", "dpkg"}, {"dpkg-shlibdeps", "dpkg-dev"}, {"file", "file"}})
        QVERIFY(!Tool(pTool, pPackage).isEmpty());
    QTemporaryDir out(QStringLiteral("/tmp/kavoria-package-XXXXXX"));
    QString sOutput;
    // gzip: this build's sanitized binaries are large, and the kind of compression is no part of the check.
    QVERIFY2(Run(QStringLiteral(KAVORIA_CPACK),
                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                  QStringLiteral(KAVORIA_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path(),
                  QStringLiteral("-D"), QStringLiteral("CPACK_DEBIAN_COMPRESSION_TYPE=gzip")},
                 &sOutput) == 0,
             qPrintable(sOutput));
    QString sArchitecture;
    QCOMPARE(Run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, &sArchitecture), 0);
    const QString sDeb = out.filePath(QStringLiteral("kavoria_" KAVORIA_VERSION "_%1.deb").arg(sArchitecture.trimmed()));
    QVERIFY2(QFile::exists(sDeb), qPrintable(sOutput));

    const auto field = [&sDeb](const char* pField) {
        QString sValue;
        Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), sDeb, QLatin1String(pField)}, &sValue);
        return sValue.trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("kavoria"));
    QCOMPARE(field("Version"), QStringLiteral(KAVORIA_VERSION));
    QCOMPARE(field("Architecture"), sArchitecture.trimmed());
    QVERIFY(!field("Maintainer").isEmpty() && !field("Section").isEmpty() && !field("Description").isEmpty());
    // Found from the libraries, each a package of the system that apt can install (here: is installed).
    const QString sDepends = field("Depends");
    QVERIFY2(!sDepends.contains(u'/'), qPrintable(sDepends));
    QStringList aDepends;
    for (const QString& sAlternatives : sDepends.split(u',', Qt::SkipEmptyParts))
        for (const QString& sDepend : sAlternatives.split(u'|'))
            aDepends << sDepend.trimmed().section(u' ', 0, 0);
    for (const char* pNeeded : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6multimedia6", "fonts-liberation2"})
        QVERIFY2(aDepends.contains(QLatin1String(pNeeded)), qPrintable(pNeeded + (": " + sDepends)));
    for (const QString& sDepend : std::as_const(aDepends)) {
        QString sStatus;
        Run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), sDepend}, &sStatus);
        QVERIFY2(sStatus == QLatin1String("install ok installed"), qPrintable(sDepend + u' ' + sStatus));
    }

    // The same files as an install to /usr, owned by root, written by nobody else.
    QString sContents;
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), sDeb}, &sContents), 0);
    const QRegularExpression line(QStringLiteral("^(\\S+) (\\S+)\\s+\\d+ \\S+ \\S+ \\./(.*)$"));
    QStringList aPaths;
    for (const QString& sLine : sContents.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(sLine);
        QVERIFY2(match.hasMatch(), qPrintable(sLine));
        const QString sMode = match.captured(1), sPath = match.captured(3);
        QCOMPARE(match.captured(2), QStringLiteral("root/root"));
        QVERIFY2(sPath.isEmpty() || sPath.startsWith(QLatin1String("usr/")), qPrintable(sLine));
        QVERIFY2(sMode.startsWith(u'l') || (sMode.at(5) != u'w' && sMode.at(8) != u'w'), qPrintable(sLine));
        if (sPath.size() > 4)
            aPaths << sPath.mid(4);
    }
    // Folders (with their slash) count only when they hold nothing, as in an install's entries.
    QStringList aFiles;
    for (const QString& sPath : std::as_const(aPaths))
        if (!sPath.endsWith(u'/') || std::none_of(aPaths.cbegin(), aPaths.cend(), [&sPath](const QString& sOther) {
                return sOther != sPath && sOther.startsWith(sPath);
            }))
            aFiles << sPath;
    aFiles.sort();
    QCOMPARE(aFiles, ExpectedEntries());

    // Its scripts do only what the package needs: no ldconfig for libraries only its programs load.
    QTemporaryDir control;
    QCOMPARE(Run(QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), sDeb, control.path()}), 0);
    for (const QString& sScript : QDir(control.path()).entryList(QDir::Files)) {
        QFile script(control.filePath(sScript));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QVERIFY2(!script.readAll().contains("ldconfig"), qPrintable(sScript));
    }
}

void TestInstall::packageRemovalLeavesNothingOfARun()
{
    // A program folder its user can write, as the package's is for root: the log stays in it.
    // The folder's name is plain: the package's script names /usr/lib/kavoria, put here in its place.
    QTemporaryDir prefix(QStringLiteral("/tmp/kavoria-removal-XXXXXX"));
    QVERIFY(prefix.isValid());
    QString sOutput;
    QVERIFY2(Run(QStringLiteral(KAVORIA_CMAKE),
                 {QStringLiteral("--install"), QStringLiteral(KAVORIA_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()},
                 &sOutput) == 0,
             qPrintable(sOutput));
    QTemporaryDir home(QStringLiteral("/tmp/kavoria-home-XXXXXX"));
    const Played played = Play(prefix.path(), home.path(), false);
    QVERIFY2(played.bEnded && played.iExit == 0, qPrintable(played.sTold));
    const QString sFolder = prefix.filePath(QStringLiteral("lib/kavoria"));
    QVERIFY2(QFile::exists(sFolder + QStringLiteral("/Vexa.log")), qPrintable(Entries(sFolder).join(u'\n')));

    // What dpkg runs before it takes the package's files away.
    QFile prerm(QStringLiteral(KAVORIA_BUILD_DIR "/packaging/prerm"));
    QVERIFY2(prerm.open(QIODevice::ReadOnly), qPrintable(prerm.fileName() + QStringLiteral(": ") + prerm.errorString()));
    QString sScript = QString::fromUtf8(prerm.readAll());
    QVERIFY2(sScript.contains(QLatin1String("\"/usr/lib/kavoria/")), qPrintable(sScript));
    sScript.replace(QLatin1String("\"/usr/lib/kavoria/"), u'"' + sFolder + u'/');
    QTemporaryDir scripts;
    QFile aimed(scripts.filePath(QStringLiteral("prerm")));
    QVERIFY(aimed.open(QIODevice::WriteOnly) && aimed.write(sScript.toUtf8()) > 0);
    aimed.close();
    QVERIFY2(Run(QStringLiteral("sh"), {aimed.fileName(), QStringLiteral("remove")}, &sOutput) == 0, qPrintable(sOutput));
    // Left is only what the package brought, which dpkg removes itself.
    QStringList aLeft;
    for (const QString& sEntry : Entries(prefix.path()))
        if (!ExpectedEntries().contains(sEntry))
            aLeft << sEntry;
    QVERIFY2(aLeft.isEmpty(), qPrintable(QStringLiteral("left after removal:\n") + aLeft.join(u'\n')));
}

void TestInstall::installedProgramPlaysThroughForAUser()
{
    // The installed folder as a package leaves it: owned by root and written by nobody else; for
    // an ordinary user, a folder he cannot write.
    const QString sPrefix = m_prefix.path();
    QCOMPARE(Run(QStringLiteral("chmod"), {QStringLiteral("-R"), IsRoot() ? QStringLiteral("u=rwX,go=rX") : QStringLiteral("a-w"), sPrefix}), 0);
    QTemporaryDir home(QStringLiteral("/tmp/kavoria-home ") + HOSTILE + QStringLiteral("-XXXXXX"));
    const QDir user(home.path());
    const QStringList aBefore = Listing(sPrefix);

    const Played played = Play(sPrefix, home.path(), IsRoot());
    QVERIFY2(played.bEnded, qPrintable(QStringLiteral("the program did not end\n") + played.sTold));
    // The user's road, each step in its turn.
    qsizetype iAt = 0;
    for (const char* pStep : {"logged in", "lobby chosen", "lobby open", "room hosted", "game running", "game exited",
                              "pressed Exit"}) {
        iAt = played.sSteps.indexOf(QStringLiteral("user: %1\n").arg(QLatin1String(pStep)), iAt);
        QVERIFY2(iAt >= 0, qPrintable(QStringLiteral("not reached: %1\n%2").arg(QLatin1String(pStep), played.sTold)));
    }
    QVERIFY2(played.bNormalExit, qPrintable(played.sTold));
    QVERIFY2(played.iExit == 0, qPrintable(played.sTold));
    // Its log is the user's.
    QFile log(user.filePath(QStringLiteral(".local/state/Kavoria/Vexa.log")));
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName() + QStringLiteral(": ") + log.errorString()));
    QVERIFY(log.readAll().contains(" loop done\n"));
    // And nothing under the installed folder changed: no file, no folder, no mode, no time.
    QCOMPARE(Listing(sPrefix), aBefore);
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
