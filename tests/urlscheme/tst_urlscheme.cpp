// "kavo://" links reach the program: after a start-up pass the desktop resolves the
// scheme's handler to the program's desktop entry, under a temporary XDG root, the way
// the desktop itself looks it up (xdg-mime, and gio where it is installed).
#include "CGUI.h"
#include "CTestEnvironment.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ENTRY = QStringLiteral("kavoria-kavo.desktop");
const QString SCHEME = QStringLiteral("x-scheme-handler/kavo");

// Another program that can open the links.
const QByteArray OTHER_ENTRY = "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                               "MimeType=x-scheme-handler/kavo;\nInitialPreference=9\n";

} // namespace

class tst_urlscheme : public QObject {
    Q_OBJECT
private:
    CTestEnvironment m_env;
    QTemporaryDir m_root;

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

private slots:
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

        const QString sXdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        const QString sGio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        QVERIFY2(!sXdgMime.isEmpty() || !sGio.isEmpty(), "neither xdg-mime (xdg-utils) nor gio is installed");
        if (!sXdgMime.isEmpty())
            QCOMPARE(Run(sXdgMime, {QStringLiteral("query"), QStringLiteral("default"), SCHEME}).trimmed(), handler);
        if (!sGio.isEmpty()) {
            // "Default application for 'x-scheme-handler/kavo': kavoria-kavo.desktop"
            const QString sFirst = Run(sGio, {QStringLiteral("mime"), SCHEME}).section(QLatin1Char('\n'), 0, 0);
            QCOMPARE(sFirst.section(QStringLiteral(": "), -1).trimmed(), handler);
        }

        // The user's other choices stay as they were.
        QCOMPARE(Read(sUserList), expectedList);
        // Every start-up pass registers again; nothing changes the second time.
        CGUI::Instance()->RegisterUrlScheme();
        QCOMPARE(Read(sUserList), expectedList);
    }
};

QTEST_MAIN(tst_urlscheme)
#include "tst_urlscheme.moc"
