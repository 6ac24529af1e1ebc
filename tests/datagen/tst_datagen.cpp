// The program's data is generated: running the generator again gives exactly the committed
// files, so a hand edit in data/ (or a generator change left unrun) cannot go unseen.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Files of a folder by their path inside it; the build list of data/ is no generator output.
QStringList FilesOf(const QString& sFolder)
{
    // Paths come back relative to sFolder with '/' separators, so the same file in the committed
    // and the generated folder gets the same string.
    QStringList aFiles;
    // Hidden and System files are listed too, and subfolders are walked, so a stray dotfile or a
    // nested file on either side also shows up as a difference.
    QDirIterator it(sFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        aFiles << QDir(sFolder).relativeFilePath(it.next());
    // Only the top-level build list is dropped, because its relative path is exactly
    // "CMakeLists.txt"; one in a subfolder would stay in the list.
    aFiles.removeAll(QStringLiteral("CMakeLists.txt"));
    // Sorting makes the order of the difference lines follow the paths, not the order the folders
    // are walked in.
    aFiles.sort();
    return aFiles;
}

QByteArray Contents(const QString& sPath)
{
    QFile file(sPath);
    // A file that cannot be opened reads as empty, so it compares equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One line per difference between the committed and the generated folder; empty when alike.
QStringList Differences(const QString& sCommitted, const QString& sGenerated)
{
    // Committed-only and changed files are reported first, then generated-only ones. For example,
    // committed {a, b} and generated {b, c} with b alike give "not generated: a" and then
    // "generated but not committed: c".
    const QStringList aCommitted = FilesOf(sCommitted);
    const QStringList aGenerated = FilesOf(sGenerated);
    QStringList aLines;
    for (const QString& sFile : aCommitted) {
        if (!aGenerated.contains(sFile))
            aLines << QStringLiteral("not generated: ") + sFile;
        else if (Contents(sCommitted + QLatin1Char('/') + sFile) != Contents(sGenerated + QLatin1Char('/') + sFile))
            aLines << QStringLiteral("differs from the generator's: ") + sFile;
    }
    for (const QString& sFile : aGenerated)
        if (!aCommitted.contains(sFile))
            aLines << QStringLiteral("generated but not committed: ") + sFile;
    return aLines;
}

void Write(const QString& sPath, const QByteArray& aBytes)
{
    // Creates the missing parent folders, so nested rows such as Template/Vivid/host.xsx can be
    // written.
    QDir().mkpath(QFileInfo(sPath).path());
    QFile file(sPath);
    // If this fails, QVERIFY records the failure and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope, so the bytes are on disk before Differences
    // reads them.
    file.write(aBytes);
}

} // namespace

class TestDataGen : public QObject {
    Q_OBJECT
private slots:
    void comparisonSeesHandEdits_data();
    void comparisonSeesHandEdits();
    void generatedDataIsCommitted();
};

void TestDataGen::comparisonSeesHandEdits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("committed");
    QTest::addColumn<QByteArray>("generated");
    QTest::addColumn<QString>("difference");
    // An empty difference stands for an empty expected list.
    QTest::newRow("alike") << "Resources/WordList/wordlist.txt" << QByteArray("dang\n") << QByteArray("dang\n")
                           << QString();
    QTest::newRow("one byte edited") << "Template/Vivid/host.xsx" << QByteArray("color: #14b8a6;")
                                     << QByteArray("color: #14b8a7;")
                                     << "differs from the generator's: Template/Vivid/host.xsx";
    // The only change is the trailing newline, so a change in line ends must count as a change.
    QTest::newRow("line end added") << "Resources/smileys/mapping.ini" << QByteArray(":)~smile.png\n")
                                    << QByteArray(":)~smile.png") << "differs from the generator's: Resources/smileys/mapping.ini";
    QTest::newRow("non-ASCII name") << QString::fromUtf8("Resources/Macros/Grüße «ß».txt") << QByteArray("Grüße")
                                    << QByteArray("Gruesse")
                                    << QString::fromUtf8("differs from the generator's: Resources/Macros/Grüße «ß».txt");
    // Markup characters and a "%1" in the name must come through the message as plain text.
    QTest::newRow("hostile name") << "Resources/Macros/<b>&amp; \"%1\".txt" << QByteArray("<i>%1 & \"x\"</i>")
                                  << QByteArray("<i>%2 & \"x\"</i>")
                                  << "differs from the generator's: Resources/Macros/<b>&amp; \"%1\".txt";
    // A null QByteArray means the file is not written on that side at all.
    QTest::newRow("added by hand") << "Icons/extra.png" << QByteArray("\x89PNG") << QByteArray()
                                   << "not generated: Icons/extra.png";
    QTest::newRow("missing") << "Icons/kavo32.png" << QByteArray() << QByteArray("\x89PNG")
                             << "generated but not committed: Icons/kavo32.png";
}

void TestDataGen::comparisonSeesHandEdits()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, committed);
    QFETCH(QByteArray, generated);
    QFETCH(QString, difference);
    QTemporaryDir dir;
    const QString sCommitted = dir.filePath(QStringLiteral("committed"));
    const QString sGenerated = dir.filePath(QStringLiteral("generated"));
    // A file both sides share, and the build list only data/ has.
    Write(sCommitted + QStringLiteral("/kavo.png"), "same");
    Write(sGenerated + QStringLiteral("/kavo.png"), "same");
    Write(sCommitted + QStringLiteral("/CMakeLists.txt"), "# build list");
    // isNull rather than isEmpty, so a present but empty file could still be written.
    if (!committed.isNull())
        Write(sCommitted + QLatin1Char('/') + file, committed);
    if (!generated.isNull())
        Write(sGenerated + QLatin1Char('/') + file, generated);
    QCOMPARE(Differences(sCommitted, sGenerated), difference.isEmpty() ? QStringList() : QStringList{difference});
}

void TestDataGen::generatedDataIsCommitted()
{
    const QString sPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!sPython.isEmpty(), "python3 is needed to run the data generator (tools/install-deps.sh installs it)");
    const QDir source(qEnvironmentVariable("KAVORIA_SOURCE_DIR"));
    QVERIFY(source.exists(QStringLiteral("tools/mkdata.py")));
    // The generator writes into a temporary folder, so the source tree is only read.
    QTemporaryDir out;
    QProcess generator;
    // Merging stderr into stdout lets the failure message below show all of the generator's
    // output.
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(sPython, {source.filePath(QStringLiteral("tools/mkdata.py")), out.path()});
    // 240000 ms is four minutes; a timeout makes waitForFinished return false and fails the test.
    QVERIFY(generator.waitForFinished(240000));
    // A crash or a non-zero exit code fails the test, with the generator's output as the message.
    QVERIFY2(generator.exitStatus() == QProcess::NormalExit && generator.exitCode() == 0,
             generator.readAll().constData());
    const QStringList aDifferences = Differences(source.filePath(QStringLiteral("data")), out.path());
    QVERIFY2(aDifferences.isEmpty(),
             qPrintable(QStringLiteral("data/ is not what tools/mkdata.py writes; run python3 tools/mkdata.py\n")
                        + aDifferences.join(QLatin1Char('\n'))));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDataGen)
#include "tst_datagen.moc"
