// The newcomer's pages against the tree they describe: the README's source layout names
// every folder, its tables every benchmark and fuzz harness, its first steps only lobbies
// the built-in world has and refusals the service's guide lists; the plug-in guide every
// export name the headers declare and every example.
#include "IGameFactory.h"
#include "IPlInstantMessenger.h"
#include "IPlLobby.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QString Source(const QString& sPath)
{
    QFile file(QDir(qEnvironmentVariable("KAVORIA_SOURCE_DIR")).filePath(sPath));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of the section under sTitle ("## ..."), up to the next one.
QString Section(const QString& sText, const QString& sTitle)
{
    const qsizetype iStart = sText.indexOf(QStringLiteral("\n## ") + sTitle + u'\n');
    if (iStart < 0)
        return QString();
    const qsizetype iEnd = sText.indexOf(QStringLiteral("\n## "), iStart + 1);
    return sText.mid(iStart, iEnd < 0 ? -1 : iEnd - iStart);
}

// The first column of every table row of sText: "| `name` | ..." gives name.
QStringList TableNames(const QString& sText)
{
    QStringList aNames;
    static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)` \\|"), QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(sText); it.hasNext();)
        aNames << it.next().captured(1);
    return aNames;
}

} // namespace

class TestReadme : public QObject {
    Q_OBJECT
private slots:
    void sourceLayoutNamesEveryFolder();
    void tablesNameEveryProgram_data();
    void tablesNameEveryProgram();
    void firstSteps();
    void pluginGuide();
};

void TestReadme::sourceLayoutNamesEveryFolder()
{
    QStringList aListed = TableNames(Section(Source(QStringLiteral("README.md")), QStringLiteral("Source layout")));
    QVERIFY(!aListed.isEmpty());
    QStringList aFolders;
    const QDir source(qEnvironmentVariable("KAVORIA_SOURCE_DIR"));
    for (const QString& sName : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (sName != QLatin1String("build"))
            aFolders << sName + u'/';
    aListed.sort();
    QCOMPARE(aListed, aFolders);
}

// Every benchmark the project builds and every harness fuzz/build.sh makes has its row.
void TestReadme::tablesNameEveryProgram_data()
{
    QTest::addColumn<QString>("name");
    static const QRegularExpression bench(QStringLiteral("add_executable\\((\\w+)"));
    for (auto it = bench.globalMatch(Source(QStringLiteral("bench/CMakeLists.txt"))); it.hasNext();) {
        const QString sName = it.next().captured(1);
        QTest::newRow(qPrintable(sName)) << sName;
    }
    static const QRegularExpression harness(QStringLiteral("^#   (\\w+_fuzz) "), QRegularExpression::MultilineOption);
    for (auto it = harness.globalMatch(Source(QStringLiteral("fuzz/build.sh"))); it.hasNext();) {
        const QString sName = it.next().captured(1);
        QTest::newRow(qPrintable(sName)) << sName;
    }
}

void TestReadme::tablesNameEveryProgram()
{
    QFETCH(QString, name);
    QVERIFY2(TableNames(Section(Source(QStringLiteral("README.md")), QStringLiteral("Outside the test run"))).contains(name),
             qPrintable(name));
}

// What to type at the log-in, and what to try first, in the world that is there.
void TestReadme::firstSteps()
{
    const QString sSteps = Section(Source(QStringLiteral("README.md")), QStringLiteral("First steps"));
    QVERIFY(sSteps.contains(QStringLiteral("./run.sh")));
    QVERIFY(sSteps.contains(QStringLiteral("any name with any non-empty password")));
    // The refusals it names are the service's.
    const QString sScenario = Source(QStringLiteral("standins/naviro/SCENARIO.md"));
    const QString sRefusals = sScenario.mid(sScenario.indexOf(QStringLiteral("The built-in world refuses")), 600);
    static const QRegularExpression quoted(QStringLiteral("`(\\w+)`"));
    const qsizetype iLogIn = sSteps.indexOf(QStringLiteral("except"));
    const QString sRefusedHere = sSteps.mid(iLogIn, sSteps.indexOf(u';', iLogIn) - iLogIn);
    int iNames = 0;
    for (auto it = quoted.globalMatch(sRefusedHere); it.hasNext(); ++iNames) {
        const QString sName = it.next().captured(0);
        QVERIFY2(sRefusals.contains(sName), qPrintable(sName));
    }
    QVERIFY(iNames >= 2);
    // Each step: two lobbies, a room hosted and launched, the friends window, a euchre table;
    // every lobby it names is one of the built-in world's.
    for (const char* pStep : {"Two lobbies", "A room, hosted and launched", "The friends window", "A euchre table"})
        QVERIFY2(sSteps.contains(QLatin1String(pStep)), pStep);
    const QString sWorld = Source(QStringLiteral("standins/naviro/CWorld.cpp"));
    for (const char* pLobby : {"Fortress Front", "Dust Circuit", "Euchre Parlor"}) {
        QVERIFY2(sSteps.contains(QLatin1String(pLobby)), pLobby);
        QVERIFY2(sWorld.contains(QStringLiteral("lobby name=\"%1\"").arg(QLatin1String(pLobby))), pLobby);
    }
}

// The guide the README names: the export names as the headers declare them, both folders
// (an installed program's too, and who may write there), the toolchain to match, and each example.
void TestReadme::pluginGuide()
{
    const QString sSection = Section(Source(QStringLiteral("README.md")), QStringLiteral("Plug-ins"));
    for (const char* pPart : {"`PLUGINS.md`", "`/usr/lib/kavoria/`", "`<prefix>/lib/kavoria/`", "administrator"})
        QVERIFY2(sSection.contains(QLatin1String(pPart)), pPart);
    const QString sGuide = Source(QStringLiteral("PLUGINS.md"));
    for (const char* pExport : {KAVORIA_LOBBY_PLUGIN_EXPORT, KAVORIA_IM_PLUGIN_EXPORT, KAVORIA_GAME_FACTORY_EXPORT})
        QVERIFY2(sGuide.contains(QLatin1Char('`') + QLatin1String(pExport) + QLatin1Char('`')), pExport);
    for (const char* pPart : {"`Plugins/`", "`Games/<gid>/<gid>.so`", "at most 9 bytes", "g++ 12", "C++20", "Qt 6.4",
             "`GetIPlatform()`", "`GetIGUI()`", "`CPayload.h`", "style sheet", "[Failed to load]",
             "`/usr/lib/kavoria/`", "`<prefix>/lib/kavoria/`", "administrator", "sudo install"})
        QVERIFY2(sGuide.contains(QLatin1String(pPart)), pPart);
    const QDir examples(QDir(qEnvironmentVariable("KAVORIA_SOURCE_DIR")).filePath(QStringLiteral("examples")));
    const QStringList aExamples = examples.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Every example is told of: a plug-in in the guide, lumbra's caller in the README.
    const QString sReadme = Source(QStringLiteral("README.md"));
    int iInGuide = 0;
    for (const QString& sExample : aExamples) {
        const QString sPath = QStringLiteral("examples/%1/").arg(sExample);
        iInGuide += sGuide.contains(sPath);
        QVERIFY2(sGuide.contains(sPath) || sReadme.contains(sPath), qPrintable(sExample));
    }
    QCOMPARE(iInGuide, 3);
}

QTEST_GUILESS_MAIN(TestReadme)
#include "tst_readme.moc"
