// "kavo://" links reach the program: after a start-up pass the desktop resolves the
// scheme's handler to the program's desktop entry (or, installed, to the package's), under
// a temporary XDG root, the way the desktop itself looks it up (xdg-mime, and gio where it
// is installed).
#include "CGUI.h"
#include "CTestEnvironment.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ENTRY = QStringLiteral("kavoria-kavo.desktop");
const QString PACKAGE_ENTRY = QStringLiteral("kavoria.desktop");
const QString SCHEME = QStringLiteral("x-scheme-handler/kavo");

// The package's entry; "%1" is the Exec key's program.
const QString PACKAGE_TEXT = QStringLiteral("[Desktop Entry]\nType=Application\nName=Kavoria\nExec=%1 %u\n"
                                            "Icon=kavoria\nCategories=Game;\nMimeType=x-scheme-handler/kavo;\n");
// What a run from a build folder left in the user's applications folder.
const QByteArray BUILD_ENTRY = "[Desktop Entry]\nType=Application\nName=Kavoria\nExec=/home/u/kavoria/build/Kavoria %u\n"
                               "NoDisplay=true\nMimeType=x-scheme-handler/kavo;\n";

// Another program that can open the links.
const QByteArray OTHER_ENTRY = "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                               "MimeType=x-scheme-handler/kavo;\nInitialPreference=9\n";

} // namespace

class tst_urlscheme : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;
    QTemporaryDir m_root;
    QByteArray m_aPath;

    QString Path(const QString& sRelative) const { return m_root.filePath(sRelative); }
    static void Write(const QString& sPath, const QByteArray& aText)
    {
        QVERIFY(QDir().mkpath(QFileInfo(sPath).absolutePath()));
        QFile file(sPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(aText);
    }
    static QByteArray Read(const QString& sPath)
    {
        QFile file(sPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Nothing of the machine's own desktop: its configuration and data folders are ours.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        for (const char* pName : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
            env.insert(QLatin1String(pName), qEnvironmentVariable(pName));
        return env;
    }
    QString Run(const QString& sProgram, const QStringList& aArguments) const
    {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(sProgram, aArguments);
        if (!process.waitForFinished(30000))
            return QStringLiteral("<no answer>");
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The desktop's own tools name the handler of the links. GLib looks a program up with
    // its "%%" as written and drops the entry: bGio false leaves gio out for such a one.
    void VerifyHandler(const QString& sHandler, bool bGio = true) const
    {
        const QString sXdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        const QString sGio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        QVERIFY2(!sXdgMime.isEmpty() || !sGio.isEmpty(), "neither xdg-mime (xdg-utils) nor gio is installed");
        if (!sXdgMime.isEmpty())
            QCOMPARE(Run(sXdgMime, {QStringLiteral("query"), QStringLiteral("default"), SCHEME}).trimmed(), sHandler);
        if (!sGio.isEmpty() && bGio) {
            // "Default application for 'x-scheme-handler/kavo': kavoria-kavo.desktop"
            const QString sFirst = Run(sGio, {QStringLiteral("mime"), SCHEME}).section(QLatin1Char('\n'), 0, 0);
            QCOMPARE(sFirst.section(QStringLiteral(": "), -1).trimmed(), sHandler);
        }
    }

private slots:
    void initTestCase() { m_aPath = qgetenv("PATH"); }
    void init()
    {
        QDir(m_root.path()).removeRecursively();
        QDir().mkpath(m_root.path());
        qputenv("HOME", QFile::encodeName(Path(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path(QStringLiteral("home/config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Path(QStringLiteral("home/share"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(Path(QStringLiteral("etc/xdg"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(Path(QStringLiteral("usr/share"))));
        QDir().mkpath(Path(QStringLiteral("home/share/applications")));
        QDir().mkpath(Path(QStringLiteral("usr/share/applications")));
        QDir().mkpath(Path(QStringLiteral("etc/xdg")));
        qputenv("PATH", m_aPath);
    }

    void handlerResolves_data()
    {
        QTest::addColumn<QByteArray>("userList");     // the user's mimeapps.list before, empty: none
        QTest::addColumn<QByteArray>("systemList");   // a system-wide mimeapps.list, empty: none
        QTest::addColumn<bool>("otherInstalled");     // another program handles the links too
        QTest::addColumn<QByteArray>("expectedList"); // the user's list after the start-up pass
        QTest::addColumn<QString>("handler");

        const QByteArray ours = "x-scheme-handler/kavo=kavoria-kavo.desktop;\n";
        QTest::newRow("fresh") << QByteArray() << QByteArray() << false
                               << "[Default Applications]\n" + ours << ENTRY;
        QTest::newRow("another handler installed") << QByteArray() << QByteArray() << true
                                                   << "[Default Applications]\n" + ours << ENTRY;
        QTest::newRow("system default yields to the user's") << QByteArray()
            << QByteArray("[Default Applications]\nx-scheme-handler/kavo=other.desktop;\n") << true
            << "[Default Applications]\n" + ours << ENTRY;

        const QByteArray aOthers = "# Gr\xc3\xbc\xc3\x9f" "e, \"%1\" & <b>\n"
                                   "[Added Associations]\ntext/plain=\xc3\xa9" "diteur.desktop;\n\n"
                                   "[Default Applications]\ntext/html=firefox.desktop;\n"
                                   "x-scheme-handler/kavo.evil=evil.desktop;\n\n"
                                   "[Removed Associations]\nimage/png=gimp.desktop;\n";
        QByteArray aOthersAfter = aOthers;
        aOthersAfter.replace("evil.desktop;\n", "evil.desktop;\n" + ours);
        QTest::newRow("other entries kept, non-ASCII and hostile") << aOthers << QByteArray() << false
                                                                   << aOthersAfter << ENTRY;

        const QByteArray aChosen = "[Default Applications]\nx-scheme-handler/kavo=other.desktop;kavoria-kavo.desktop;\n";
        QTest::newRow("the user's own choice stays") << aChosen << QByteArray() << true << aChosen
                                                     << QStringLiteral("other.desktop");
        QTest::newRow("an empty choice is filled") << QByteArray("[Default Applications]\nx-scheme-handler/kavo=\n")
            << QByteArray() << true << "[Default Applications]\n" + ours << ENTRY;
        QTest::newRow("last line without its end")
            << QByteArray("[Default Applications]\ntext/html=firefox.desktop;") << QByteArray() << false
            << "[Default Applications]\ntext/html=firefox.desktop;\n" + ours << ENTRY;
        QTest::newRow("no defaults group yet") << QByteArray("[Added Associations]\ntext/plain=a.desktop;\n")
            << QByteArray() << false
            << "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n" + ours << ENTRY;
        QTest::newRow("Windows line ends") << QByteArray("[Default Applications]\r\ntext/html=f.desktop;\r\n")
            << QByteArray() << false
            << QByteArray("[Default Applications]\r\ntext/html=f.desktop;\r\n"
                          "x-scheme-handler/kavo=kavoria-kavo.desktop;\r\n") << ENTRY;
    }
    void handlerResolves()
    {
        QFETCH(QByteArray, userList);
        QFETCH(QByteArray, systemList);
        QFETCH(bool, otherInstalled);
        QFETCH(QByteArray, expectedList);
        QFETCH(QString, handler);
        const QString sUserList = Path(QStringLiteral("home/config/mimeapps.list"));
        if (!userList.isEmpty())
            Write(sUserList, userList);
        if (!systemList.isEmpty())
            Write(Path(QStringLiteral("etc/xdg/mimeapps.list")), systemList);
        if (otherInstalled)
            Write(Path(QStringLiteral("usr/share/applications/other.desktop")), OTHER_ENTRY);

        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                 Path(QStringLiteral("home/config")));
        CGUI::Instance()->RegisterUrlScheme();
        QVERIFY(QFile::exists(Path(QStringLiteral("home/share/applications/")) + ENTRY));

        VerifyHandler(handler);

        // The user's other choices stay as they were.
        QCOMPARE(Read(sUserList), expectedList);
        // Every start-up pass registers again; nothing changes the second time.
        CGUI::Instance()->RegisterUrlScheme();
        QCOMPARE(Read(sUserList), expectedList);
    }
    void installedEntry_data()
    {
        QTest::addColumn<QString>("prefix");       // where the package went, under the temporary root
        QTest::addColumn<QString>("bin");          // the folder of its commands, on the PATH
        QTest::addColumn<QString>("entryFolder");  // whose applications folder has its entry: "system" or "user"
        QTest::addColumn<QString>("command");      // "kavoria" on the PATH is: "this", "other", "none"
        QTest::addColumn<QString>("exec");         // the entry's program: "%b" its path in the bin folder
        QTest::addColumn<QString>("extra");        // more lines of the entry's main group
        QTest::addColumn<QByteArray>("userList");  // the user's mimeapps.list before, empty: none
        QTest::addColumn<bool>("buildEntry");      // a run from a build folder left its entry
        QTest::addColumn<bool>("otherInstalled");
        QTest::addColumn<bool>("installed");       // the package's entry counts as this program's
        QTest::addColumn<QString>("handler");

        const QString sKavoria = QStringLiteral("kavoria");
        const QByteArray aOurs = "[Default Applications]\nx-scheme-handler/kavo=kavoria-kavo.desktop;\n";
        const QByteArray aOther = "[Default Applications]\nx-scheme-handler/kavo=other.desktop;\n";
        const QString sPlain = QStringLiteral("usr");
        const QString sNonAscii = QStringLiteral("opt/Gr\u00fc\u00dfe\u2713\u8a2d\u5b9a");
        const QString sHostile = QStringLiteral("opt/<b>%1&\"q\"$HOME`x`\u202eevil</b>");

        QTest::newRow("installed, the command on the PATH") << sPlain << "usr/bin" << "system" << "this" << sKavoria
            << QString() << QByteArray() << false << false << true << PACKAGE_ENTRY;
        QTest::newRow("installed after a build folder's run") << sPlain << "usr/bin" << "system" << "this" << sKavoria
            << QString() << aOurs << true << false << true << PACKAGE_ENTRY;
        QTest::newRow("installed, the user's own choice stays") << sPlain << "usr/bin" << "system" << "this" << sKavoria
            << QString() << aOther << true << true << true << QStringLiteral("other.desktop");
        QTest::newRow("installed in a non-ASCII prefix") << sNonAscii << sNonAscii + "/bin" << "system" << "this" << sKavoria
            << QString() << QByteArray() << true << false << true << PACKAGE_ENTRY;
        QTest::newRow("installed in a hostile prefix") << sHostile << sHostile + "/bin" << "system" << "this" << sKavoria
            << QString() << QByteArray() << true << false << true << PACKAGE_ENTRY;
        // xdg-mime splits the data folders at blanks, so only the program's folder has them.
        QTest::newRow("installed, the program by its path, hostile") << sPlain
            << QStringLiteral("opt/<b>\"q\" & $x `y` \\ \u202e</b>/bin") << "system" << "none" << "%b"
            << QString() << QByteArray() << true << false << true << PACKAGE_ENTRY;
        QTest::newRow("installed, the program by its path with a \"%1\"") << sPlain
            << QStringLiteral("opt/Gr\u00fc\u00dfe %1/bin") << "system" << "none" << "%b"
            << QString() << QByteArray() << true << false << true << PACKAGE_ENTRY;

        // Not this program's: it writes its entry as a build folder's run does.
        QTest::newRow("the entry starts another program") << sPlain << "usr/bin" << "system" << "other" << sKavoria
            << QString() << QByteArray() << false << false << false << ENTRY;
        QTest::newRow("the entry's program is nowhere") << sPlain << "usr/bin" << "system" << "none" << sKavoria
            << QString() << QByteArray() << false << false << false << ENTRY;
        QTest::newRow("the user's own entry, not installed") << sPlain << "usr/bin" << "user" << "this" << sKavoria
            << QString() << QByteArray() << false << false << false << ENTRY;
        QTest::newRow("an entry hidden") << sPlain << "usr/bin" << "system" << "this" << sKavoria
            << QStringLiteral("Hidden=true\n") << QByteArray() << false << false << false << ENTRY;
        QTest::newRow("an entry for another scheme") << sPlain << "usr/bin" << "system" << "this" << sKavoria
            << QStringLiteral("[Desktop Action x]\nMimeType=x-scheme-handler/kavo;\n") << QByteArray() << false << false
            << false << ENTRY;
    }
    // Installed, the package's entry handles the links: the program writes no entry of its
    // own, takes away the one a build folder's run left, and keeps the user's defaults as
    // they were. Any other entry is not the package's, and the program's own is written.
    void installedEntry()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, bin);
        QFETCH(QString, entryFolder);
        QFETCH(QString, command);
        QFETCH(QString, exec);
        QFETCH(QString, extra);
        QFETCH(QByteArray, userList);
        QFETCH(bool, buildEntry);
        QFETCH(bool, otherInstalled);
        QFETCH(bool, installed);
        QFETCH(QString, handler);
        const QString sShare = Path(prefix + QStringLiteral("/share"));
        const QString sBin = Path(bin);
        QVERIFY(QDir().mkpath(sBin));
        // An empty, a missing and a relative data folder come first.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(Path(QStringLiteral("usr/local/share")) + QStringLiteral(":/nowhere:share:")
                                                   + sShare));
        // The program in its folder, and the command as the package makes it: a link.
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), QDir(sBin).filePath(QStringLiteral("Kavoria"))));
        if (command != QLatin1String("none"))
            QVERIFY(QFile::link(command == QLatin1String("this") ? QCoreApplication::applicationFilePath()
                                                                 : QStandardPaths::findExecutable(QStringLiteral("true")),
                                QDir(sBin).filePath(QStringLiteral("kavoria"))));
        qputenv("PATH", QFile::encodeName(sBin) + ':' + m_aPath);
        // The program by its path: quoted as the Exec key wants it.
        QString sExec = exec;
        if (exec == QLatin1String("%b")) {
            QString sQuoted = QDir(sBin).filePath(QStringLiteral("Kavoria"));
            for (const char* pReserved : {"\\", "\"", "`", "$"})
                sQuoted.replace(QLatin1String(pReserved), QLatin1Char('\\') + QLatin1String(pReserved));
            sQuoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
            // Backslashes are escapes of the key's value too.
            sExec = QString(QLatin1Char('"') + sQuoted + QLatin1Char('"')).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        }
        const QString sEntry = (entryFolder == QLatin1String("user") ? Path(QStringLiteral("home/share")) : sShare)
                               + QStringLiteral("/applications/") + PACKAGE_ENTRY;
        QString sText = PACKAGE_TEXT.arg(sExec);
        if (extra.startsWith(QLatin1Char('[')))
            sText.replace(QStringLiteral("MimeType=x-scheme-handler/kavo;\n"), QStringLiteral("MimeType=text/plain;\n") + extra);
        else
            sText += extra;
        Write(sEntry, sText.toUtf8());
        const QString sUserList = Path(QStringLiteral("home/config/mimeapps.list"));
        if (!userList.isEmpty())
            Write(sUserList, userList);
        const QString sOurs = Path(QStringLiteral("home/share/applications/")) + ENTRY;
        if (buildEntry)
            Write(sOurs, BUILD_ENTRY);
        if (otherInstalled)
            Write(sShare + QStringLiteral("/applications/other.desktop"), OTHER_ENTRY);
        // The index of handlers that the package manager's trigger writes; GLib reads only it.
        Write(sShare + QStringLiteral("/applications/mimeinfo.cache"),
              "[MIME Cache]\nx-scheme-handler/kavo=" + QByteArray(otherInstalled ? "other.desktop;" : "")
                  + (entryFolder == QLatin1String("system") ? PACKAGE_ENTRY.toUtf8() + ';' : QByteArray()) + '\n');

        for (int i = 0; i < 2; ++i) // every start-up pass does the same
            CGUI::Instance()->RegisterUrlScheme();
        if (installed) {
            QVERIFY(!QFile::exists(sOurs));
            QCOMPARE(Read(sUserList), userList.isEmpty() ? QByteArray("<missing>") : userList);
        } else {
            QVERIFY(Read(sOurs).contains("Exec=" + QCoreApplication::applicationFilePath().toUtf8() + " %u"));
        }
        VerifyHandler(handler, !sExec.contains(QStringLiteral("%%")));
    }
};

QTEST_MAIN(tst_urlscheme)
#include "tst_urlscheme.moc"
