#include "FuzzChecks.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each check of the fuzz harnesses on a typical input of its kind, then on every
// input kept in regress/<check>/ because it once made the harness fail.
class TestFuzzReplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FuzzChecks::Setup(); }
    void replay_data();
    void replay();
    void eventsCommand_data();
    void eventsCommand();
};

namespace {

typedef std::string (*CheckFn)(const uint8_t*, size_t);

// Each input from no window at all: the lobby window the harness keeps for the next
// input is closed after it, and its release checked.
std::string EventsAlone(const uint8_t* pData, size_t nSize)
{
    const std::string sFail = FuzzChecks::Events(pData, nSize);
    const std::string sEnd = FuzzChecks::EventsEnd();
    return sFail.empty() ? sEnd : sFail;
}

struct SCheck {
    const char* pName;
    CheckFn fn;
    QByteArray aSample;
};

QList<SCheck> Checks()
{
    return {
        {"fieldtext", FuzzChecks::FieldText, QByteArray("\x05" "abc\xc3\xa9" "d<&>\"%1", 14)},
        {"style", FuzzChecks::StyleSheet,
         QByteArray("QLabel { color: #10ff20; }\nT { geometry: 1,2,3,4; image: $Template/a.png; }\n\xe9 { x: y; }")},
        {"loaders", FuzzChecks::Loaders, QByteArray("\x1c\x00" ":)~smile.png\r\n~empty.png\n\xc3\xa9~e.png\n" "darn\r\n\xc3\xa9t\xc3\xa9\n", 48)},
        {"scenario", FuzzChecks::Scenario,
         QByteArray("logindelay 0\nlobby name=A rooms=4\nplayer name=Bo note=\"<b>&%1 \xc3\xa9\"\n"
                    "room number=1 members=Bo title=\"\xc3\xa9<i>\"\nat 10 lobby chat Bo 0 \"hi <b>&%1\"\n")},
        {"links", FuzzChecks::Links, QByteArray("\x00kavo://h:99/?game=3&x=1", 24)},
        // Smileys, word mask and a view; two smileys, two words, then the line.
        {"chat", FuzzChecks::Chat,
         QByteArray("\x07\x16\x0a:)~smile.png\n<b>~b.png\ndarn\n\xc3\xa9t\xc3\xa9" "Darn :) <b> www.kavo.test &amp; \"%1\" "
                    "\xc3\x89t\xc3\xa9 kavo://h:99/?game=1 {x}")},
        // A plug-in lobby with the table view: a refresh with the user and a player with a
        // markup name in room 0 under a markup title, the user joins it, chats in lobby and
        // room, the player answers, a friend arrives and writes, time passes, the room closes.
        {"events", EventsAlone,
         QByteArray::fromHex("092c0004010102000102000001050204030002000201010000020900010201010001010300011e0000"
                             "11230002000200230101011402000001001b0000000101031d00000001010301000025021f01")},
    };
}

} // namespace

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QByteArray>("input");
    for (const SCheck& check : Checks()) {
        QTest::addRow("%s sample", check.pName) << QString::fromLatin1(check.pName) << check.aSample;
        const QDir dir(QStringLiteral(KAVORIA_FUZZ_REGRESS_DIR "/") + QLatin1String(check.pName));
        for (const QString& sName : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(sName));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            QTest::addRow("%s %s", check.pName, qPrintable(sName)) << QString::fromLatin1(check.pName) << file.readAll();
        }
    }
}

void TestFuzzReplay::replay()
{
    QFETCH(QString, check);
    QFETCH(QByteArray, input);
    for (const SCheck& one : Checks()) {
        if (check == QLatin1String(one.pName)) {
            const std::string sFail = one.fn(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
            QVERIFY2(sFail.empty(), sFail.c_str());
            return;
        }
    }
    QFAIL("no such check");
}

// The events harness's command line: a replay of files may take a history and runs each
// file whole, where the fuzzer would cut it to the fuzzing input length; a fuzzing run
// over folders takes no history (the fuzzer learns its magic) and has short inputs.
// "file", "folder" and "missing" stand for paths made here.
void TestFuzzReplay::eventsCommand_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("replay");
    QTest::newRow("fuzzing over folders") << QStringList{"folder", "folder"} << false;
    QTest::newRow("a file replayed") << QStringList{"file"} << true;
    QTest::newRow("flags and a file") << QStringList{"-runs=2", "file", "-max_len=64"} << true;
    QTest::newRow("a file and a folder") << QStringList{"file", "folder"} << false;
    QTest::newRow("a name not there") << QStringList{"missing"} << false;
    QTest::newRow("no input") << QStringList{"-help=1"} << false;
}

void TestFuzzReplay::eventsCommand()
{
    QFETCH(QStringList, given);
    QFETCH(bool, replay);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("h.1.all")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QHash<QString, QString> paths = {{"file", file.fileName()},
                                           {"folder", dir.path()},
                                           {"missing", dir.filePath(QStringLiteral("gone"))}};
    std::vector<QByteArray> aGiven = {"events_fuzz"};
    for (const QString& sArg : given)
        aGiven.push_back(paths.value(sArg, sArg).toLocal8Bit());
    std::vector<char*> aArgv;
    for (QByteArray& aArg : aGiven)
        aArgv.push_back(aArg.data());

    const FuzzChecks::SEventsCommand command = FuzzChecks::EventsCommand(int(aArgv.size()), aArgv.data());
    QCOMPARE(command.bHistories, replay);
    // The harness's own flags come first, so the command line's win.
    QStringList expected = {"events_fuzz", "-detect_leaks=0", "-entropic=0"};
    if (!replay)
        expected << QStringLiteral("-max_len=32");
    for (size_t i = 1; i < aGiven.size(); ++i)
        expected << QString::fromLocal8Bit(aGiven[i]);
    QVERIFY(!command.aArgs.empty() && !command.aArgs.back());
    QStringList actual;
    for (size_t i = 0; i + 1 < command.aArgs.size(); ++i)
        actual << QString::fromLocal8Bit(command.aArgs[i]);
    QCOMPARE(actual, expected);
}

QTEST_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
