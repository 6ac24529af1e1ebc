/*
 * Tests the platform layer's log file, settings store and whole-file writes with Qt Test, all
 * through one CPlatform singleton that initTestCase sets up and cleanupTestCase tears down.
 * Settings tests that move the store do the same steps each time. They build a settings file under
 * a temporary home, point QSettings there and call ReopenStore. When they are done they call
 * UnwritableStore::Restore on m_dir's config folder and reopen again, so that later tests find the
 * shared store where they expect it. Log tests count the lines already in the log and look only at
 * the lines that follow. main also serves as the entry point for the child processes that
 * copiesKeepEachOthersWrites starts.
 */
#include "CPlatform.h"
#include "Trace.h"
#include "TraceSink.h"
#include "../support/FileSizeLimit.h"
#include "../support/LogFileLines.h"
#include "../support/StoreHome.h"
#include "../support/UnwritableStore.h"
#include "IniText.h"
#include "StoredFile.h"
#include <climits>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Declared here because tests written above their definitions call them.
static QByteArray FileBytes(const QString& sPath);
static QStringList Beside(const QString& sFolder);

// Every private slot is one Qt Test case, run in the order declared; the `_data` slots fill the
// rows for the test of the same name.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void logStartsEmptyWithStartLine();
    void logCutsAndSplits();
    void logOutsideText();
    void logPieces_data();
    void logPieces();
    void settingsRoundTrip();
    void textRoundTrip_data();
    void textRoundTrip();
    void cutTextEndsBetweenCharacters_data();
    void cutTextEndsBetweenCharacters();
    void settingsEncodings_data();
    void settingsEncodings();
    void settingsFileIsPrivate();
    void unwritableStoreIsReported_data();
    void unwritableStoreIsReported();
    void unreadableStoreIsKept_data();
    void unreadableStoreIsKept();
    void unreadableCopiesAreBounded_data();
    void unreadableCopiesAreBounded();
    void fullDiskKeepsTheFile_data();
    void fullDiskKeepsTheFile();
    void storedFileWholeOrNot_data();
    void storedFileWholeOrNot();
    void writesGoOutTogether();
    void settingsTextReadsBack_data();
    void settingsTextReadsBack();
    void waitingWritesStayWithTheirFile();
    void logIsBounded();
    void tracingFlag();
    void waitingWritesReachTheFileAtTheEnd();
    void copiesKeepEachOthersWrites();
    void leftoversOfACutWriteGo_data();
    void leftoversOfACutWriteGo();
    void linkIsWrittenThrough_data();
    void linkIsWrittenThrough();
    void ownerAndModeKept_data();
    void ownerAndModeKept();
    void readOnlyFileIsNotReplaced_data();
    void readOnlyFileIsNotReplaced();

private:
    // Reads the log file's lines from the current folder, which is the temporary home that
    // initTestCase entered.
    QStringList LogLines() const;
    // Makes the platform's store read its file again under the current QSettings paths, as a new
    // start would.
    void ReopenStore();
    // Holds the home for the whole run and stays alive for the whole run; every test returns the
    // store to the config folder inside it.
    QTemporaryDir m_dir;
    // Is only borrowed from CPlatform::Instance(); the tests never delete it and only call Init
    // and DeInit.
    CPlatform* m_pPlatform = nullptr;
};

void TestPlatform::initTestCase()
{
    // Every later relative path, such as the log file, depends on this folder existing.
    QVERIFY(m_dir.isValid());
    QVERIFY(StoreHome::Enter(m_dir.path()));
    // A log left by an earlier run, which Init must replace rather than extend
    // (logStartsEmptyWithStartLine checks for the phrase "earlier run").
    QFile old(QStringLiteral("Vexa.log"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("a line of an earlier run\n");
    old.close();
    m_pPlatform = CPlatform::Instance();
    // The interface accessor must hand back the same object as the singleton.
    QVERIFY(static_cast<IPlatform*>(m_pPlatform) == GetIPlatform());
    // Text traced before Init must not reach the log; logStartsEmptyWithStartLine checks that
    // "dropped" is absent.
    TraceTextSink("dropped before the platform is ready");
    // Init is given a null argument here and again in waitingWritesReachTheFileAtTheEnd; both
    // calls must succeed.
    QVERIFY(m_pPlatform->Init(nullptr));
}

void TestPlatform::cleanupTestCase()
{
    m_pPlatform->DeInit();
    // Logging after DeInit must return quietly, with no crash and no assert.
    m_pPlatform->Log("after DeInit: dropped, never fatal");
}

QStringList TestPlatform::LogLines() const
{
    // Reads the file again on every call, so each test sees the lines up to that moment.
    return LogFileLines::Read(QStringLiteral("Vexa.log"));
}

using LogFileLines::Body;

void TestPlatform::logStartsEmptyWithStartLine()
{
    const QStringList aLines = LogLines();
    QVERIFY(!aLines.isEmpty());
    // The first nine characters of every line are a time of the form HH:MM:SS followed by a space;
    // later checks rely on this fixed prefix.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d $")).match(aLines.first().left(9)).hasMatch());
    QCOMPARE(Body(aLines.first()), QStringLiteral("Lobby system started. (version=0.106)"));
    // Joining the lines lets one contains() look for a phrase anywhere in the log.
    QVERIFY(!aLines.join(QLatin1Char('\n')).contains(QStringLiteral("earlier run")));
    QVERIFY(!aLines.join(QLatin1Char('\n')).contains(QStringLiteral("dropped")));
}

void TestPlatform::logCutsAndSplits()
{
    // Only the lines added from here on are checked, because earlier tests also write to the log.
    const int nBefore = int(LogLines().size());
    const QByteArray aLong(2000, 'x');
    // A 2000-character message is cut to 1023 characters, so it still makes exactly one line.
    m_pPlatform->Log("%s", aLong.constData());
    // Each newline in the message ends a line, and the final newline adds no empty line:
    // "one\ntwo\n" gives two lines, not three.
    m_pPlatform->Log("one\ntwo\n");
    // An empty message still writes a line holding only the nine-character time prefix, which is
    // why the fourth line is 9 characters long.
    m_pPlatform->Log("%s", "");
    const QStringList aLines = LogLines().mid(nBefore);
    // The lines come to 1 for the long message, plus 2 for "one\ntwo\n", plus 1 for the empty
    // message, which makes 4.
    QCOMPARE(aLines.size(), 4);
    QCOMPARE(Body(aLines[0]), QString(1023, QLatin1Char('x')));
    QCOMPARE(Body(aLines[1]), QStringLiteral("one"));
    QCOMPARE(Body(aLines[2]), QStringLiteral("two"));
    QCOMPARE(aLines[3].size(), 9);
}

// One event, one line; what outside text holds that would act on a terminal or a
// viewer shows as an escape, printable text of any script as it stands. Only the
// message's own breaks end lines: one in the text it carries (a name, a chat line)
// must not start a line that reads as an event of its own.
void TestPlatform::logPieces_data()
{
    // The format is the caller's own text, where line breaks count; the text is the outside
    // argument given to its %s.
    QTest::addColumn<QByteArray>("aFormat");
    QTest::addColumn<QByteArray>("aText");
    QTest::addColumn<QStringList>("aBodies");
    // Every row is logged with two arguments, the text and the number 7, so a %d in the format
    // takes 7.
    QTest::newRow("network error") << QByteArray("network error! code=%s\n") << QByteArray("5")
                                   << QStringList{"network error! code=5"};
    // Breaks in the format itself split lines, and an empty line between two breaks survives:
    // "a\n\n%s\n" gives "a", "" and "b".
    QTest::newRow("inner and final breaks") << QByteArray("a\n\n%s\n") << QByteArray("b") << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << QByteArray("%s\n") << QByteArray() << QStringList{""};
    // Escape and bell bytes from the argument are shown as \x escapes, so a terminal that displays
    // the log does not act on them.
    QTest::newRow("escape sequence") << QByteArray("%s") << QByteArray("link kavo://h:1/\x1b[2J\x1b]0;owned\x07 end")
                                     << QStringList{"link kavo://h:1/\\x1b[2J\\x1b]0;owned\\x07 end"};
    QTest::newRow("carriage return") << QByteArray("%s\n") << QByteArray("shown\rhidden\r")
                                     << QStringList{"shown\\x0dhidden\\x0d"};
    QTest::newRow("next to the end of the text") << QByteArray("%s") << QByteArray("a\x01\x7f") << QStringList{"a\\x01\\x7f"};
    QTest::newRow("C1 control sequence") << QByteArray("%s") << QByteArray("\xc2\x9b" "31m red") << QStringList{"\\u009b31m red"};
    QTest::newRow("bidirectional controls") << QByteArray("%s") << QByteArray("Rlo\xe2\x80\xae olleh \xe2\x81\xa7x\xe2\x80\xa8y")
                                            << QStringList{"Rlo\\u202e olleh \\u2067x\\u2028y"};
    // A tab and printable characters of any script stay as they are.
    QTest::newRow("non-ASCII stays") << QByteArray("%s") << QByteArray("Gr\xc3\xbc\xc3\x9f \xe6\x9d\x8e \xf0\x9f\x98\x80\tend")
                                     << QStringList{QString::fromUtf8("Gr\xc3\xbc\xc3\x9f \xe6\x9d\x8e \xf0\x9f\x98\x80\tend")};
    // Bytes that are not valid UTF-8 are shown one by one as \x escapes, and the valid character
    // between them is kept.
    QTest::newRow("broken sequence") << QByteArray("%s") << QByteArray("a\xc3(\xe6\x9d") << QStringList{"a\\xc3(\\xe6\\x9d"};
    // Percent signs and markup in the argument are not read as format directives or markup; they
    // stay as literal text.
    QTest::newRow("hostile") << QByteArray("%s") << QByteArray("<b>%1</b> & \"q\" 100%s") << QStringList{"<b>%1</b> & \"q\" 100%s"};
    // A newline inside the argument becomes \x0a, so the time-like text after it stays on the same
    // line and cannot pass as a line of its own; the %d gives "state=7".
    QTest::newRow("forged line in a name") << QByteArray("*** %s state=%d ***\n")
                                           << QByteArray("bob\n17:26:27 12:00:00 FORGED2")
                                           << QStringList{"*** bob\\x0a17:26:27 12:00:00 FORGED2 state=7 ***"};
    // Every kind of line break in an argument is escaped: CR, LF, vertical tab, form feed and the
    // Unicode line, paragraph and next-line separators.
    QTest::newRow("breaks of every kind in a line") << QByteArray("said %s")
                                                    << QByteArray("a\r\nb\xe2\x80\xa8" "c\xe2\x80\xa9" "d\xc2\x85" "e\x0b\x0c" "f\n")
                                                    << QStringList{"said a\\x0d\\x0ab\\u2028c\\u2029d\\u0085e\\x0b\\x0cf\\x0a"};
    // Zero-width and byte-order-mark characters are escaped. The last two characters are left as
    // they are, which shows that only some invisible characters are escaped.
    QTest::newRow("invisible characters") << QByteArray("%s")
                                          << QByteArray("b\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d" "o\xe2\x81\xa0\xe2\x81\xa4"
                                                        "b\xef\xbb\xbf \xe2\x80\x8a\xe2\x81\xa5|")
                                          << QStringList{QString::fromUtf8("b\\u200b\\u200c\\u200do\\u2060\\u2064b\\ufeff \xe2\x80\x8a\xe2\x81\xa5|")};
}

void TestPlatform::logPieces()
{
    QFETCH(QByteArray, aFormat);
    QFETCH(QByteArray, aText);
    QFETCH(QStringList, aBodies);
    const int nBefore = int(LogLines().size());
    // The 7 is passed to every row; a format without %d simply ignores it.
    m_pPlatform->Log(aFormat.constData(), aText.constData(), 7);
    QStringList aGot;
    // The expected column holds bodies only, without the time prefix.
    for (const QString& sLine : LogLines().mid(nBefore))
        aGot << Body(sLine);
    QCOMPARE(aGot, aBodies);
}

void TestPlatform::logOutsideText()
{
    const int nBefore = int(LogLines().size());
    // Text from the trace sink is outside text: its percent signs are never read as a format, and
    // its newline still splits lines.
    TraceTextSink("100% of %s and %n stay text\nsecond");
    const QStringList aLines = LogLines().mid(nBefore);
    // One line break in the traced text gives exactly two log lines.
    QCOMPARE(aLines.size(), 2);
    QCOMPARE(Body(aLines[0]), QStringLiteral("100% of %s and %n stay text"));
    QCOMPARE(Body(aLines[1]), QStringLiteral("second"));
}

void TestPlatform::settingsRoundTrip()
{
    // Uses the "User" group that most other tests also use; earlier values stay in place from one
    // test to the next.
    m_pPlatform->SetString("User", "word", "hello");
    QVERIFY(m_pPlatform->Contains("User", "word"));
    QVERIFY(!m_pPlatform->Contains("User", "absent"));

    // With a four-byte buffer, three characters fit before the terminator, so "abcdef" reads back
    // as "abc".
    char aBuffer[4];
    m_pPlatform->SetString("User", "six", "abcdef");
    // The empty default is ignored because the key exists.
    m_pPlatform->GetString("User", "six", aBuffer, 4, "");
    QCOMPARE(QByteArray(aBuffer), QByteArray("abc"));
    // A default longer than the buffer is cut too, never copied past it.
    m_pPlatform->GetString("User", "absent", aBuffer, 4, "defaultvalue");
    QCOMPARE(QByteArray(aBuffer), QByteArray("def"));

    // Filled beforehand to show that a missing key clears the output, not just leaves it
    // untouched.
    QString sValue = QStringLiteral("stale");
    m_pPlatform->GetString("User", "absent", &sValue);
    QCOMPARE(sValue, QString());
    // A key that exists but holds an empty value also reads back as an empty QString, the same as
    // a missing key.
    m_pPlatform->SetString("User", "empty", "");
    sValue = QStringLiteral("stale");
    m_pPlatform->GetString("User", "empty", &sValue);
    QCOMPARE(sValue, QString());

    // Wide text stored through the QString setter must come back unchanged.
    const QString sWide = QStringLiteral("Gr\u00fc\u00dfe \u263a");
    m_pPlatform->SetString("User", "wide", sWide);
    m_pPlatform->GetString("User", "wide", &sValue);
    QCOMPARE(sValue, sWide);

    // For missing keys, the given defaults come back as they are.
    QCOMPARE(m_pPlatform->GetInt("User", "absent", 42), 42);
    QCOMPARE(m_pPlatform->GetBool("User", "absent", true), true);
}

void TestPlatform::textRoundTrip_data()
{
    // Each setter and getter pair, as callers hand over and take back text: 8-bit is local 8-bit.
    QTest::addColumn<bool>("setEightBit");
    QTest::addColumn<bool>("getEightBit");
    QTest::addColumn<QString>("value");
    const QList<QPair<const char*, QString>> aValues = {
        {"name", QString::fromUtf8("J\xc3\xbcrgen \xe6\x9d\x8e")},
        {"skin", QString::fromUtf8("Th\xc3\xa8me")},
        {"lobby", QString::fromUtf8("\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd1\x8b-Ranked \xe2\x98\xba")},
        {"hostile", QStringLiteral("<b>\"%1\" & 'x'</b>")},
        {"plain", QStringLiteral("bob")},
    };
    // Crosses every value with both setters and both getters, giving 5 × 2 × 2 = 20 rows.
    for (const auto& value : aValues) {
        for (bool bSet : {true, false}) {
            for (bool bGet : {true, false}) {
                QTest::addRow("%s, set %s, get %s", value.first, bSet ? "8-bit" : "QString", bGet ? "8-bit" : "QString")
                    << bSet << bGet << value.second;
            }
        }
    }
}

void TestPlatform::textRoundTrip()
{
    QFETCH(bool, setEightBit);
    QFETCH(bool, getEightBit);
    QFETCH(QString, value);
    // The 8-bit setter is given the local 8-bit encoding, just as a caller of that overload would
    // provide it.
    if (setEightBit)
        m_pPlatform->SetString("User", "text", value.toLocal8Bit().constData());
    else
        m_pPlatform->SetString("User", "text", value);
    QString sRead;
    if (getEightBit) {
        // 255 bytes is enough for every value in the table, so no row is cut here.
        char aBuffer[255];
        m_pPlatform->GetString("User", "text", aBuffer, int(sizeof(aBuffer)), "");
        sRead = QString::fromLocal8Bit(aBuffer);
    } else {
        m_pPlatform->GetString("User", "text", &sRead);
    }
    QCOMPARE(sRead, value);
    // What another reader of the store sees is the text itself, not its bytes one by one.
    QVERIFY(m_pPlatform->FlushStore());
    QCOMPARE(QSettings().value(QStringLiteral("User/text")).toString(), value);
}

void TestPlatform::cutTextEndsBetweenCharacters_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("read");
    // A value of six bytes: two plain characters, then two two-byte characters. A length of 4
    // leaves room for 3 bytes, which would end inside a character, so only the first 2 bytes are
    // kept.
    QTest::newRow("cut inside the second byte of two") << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f") << 4 << "Gr";
    QTest::newRow("cut after a whole character") << QString::fromUtf8("Gr\xc3\xbc\xc3\x9f") << 5
                                                  << QString::fromUtf8("Gr\xc3\xbc");
    // A single three-byte character with a length of 3 leaves room for 2 bytes, so nothing fits
    // and the result is empty.
    QTest::newRow("nothing whole fits") << QString::fromUtf8("\xe6\x9d\x8e") << 3 << "";
    QTest::newRow("four-byte character") << QString::fromUtf8("a\xf0\x9f\x98\x80") << 5 << "a";
    QTest::newRow("fits exactly") << QString::fromUtf8("\xe6\x9d\x8e") << 4 << QString::fromUtf8("\xe6\x9d\x8e");
    // A null value selects the default path instead. The default is a five-byte string starting
    // with a two-byte character, and a length of 2 leaves room for 1 byte, so nothing whole fits.
    QTest::newRow("default cut too") << QString() << 2 << "";
}

void TestPlatform::cutTextEndsBetweenCharacters()
{
    QFETCH(QString, value);
    QFETCH(int, length);
    QFETCH(QString, read);
    char aBuffer[16];
    // Fills the buffer with 'x' so that any write past the given length shows up in the check at
    // the end.
    std::memset(aBuffer, 'x', sizeof(aBuffer));
    // A null QString marks the row that reads the cut default instead of a stored value.
    if (value.isNull()) {
        m_pPlatform->GetString("User", "absent", aBuffer, length, "\xc3\xa9t\xc3\xa9");
    } else {
        m_pPlatform->SetString("User", "cut", value);
        m_pPlatform->GetString("User", "cut", aBuffer, length, "");
    }
    QCOMPARE(QByteArray(aBuffer), read.toUtf8());
    QCOMPARE(aBuffer[length], 'x'); // nothing written past the buffer
}

void TestPlatform::settingsEncodings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<bool>("asBool");
    QTest::newRow("five") << QByteArray("5") << 5 << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("negative") << QByteArray("-12") << -12 << true;
    QTest::newRow("word") << QByteArray("yes") << 0 << false;
    // Leading digits are read as a number and the rest is ignored: "12abc" gives 12.
    QTest::newRow("leading digits") << QByteArray("12abc") << 12 << true;
    // Values beyond int's range are clamped to INT_MAX or INT_MIN rather than wrapping, and any
    // non-zero number counts as true.
    QTest::newRow("past the top") << QByteArray("99999999999") << INT_MAX << true;
    QTest::newRow("past the bottom") << QByteArray("-99999999999999999999999") << INT_MIN << true;
    // A hand-edited file names the switch; a number reads as before.
    QTest::newRow("true") << QByteArray("true") << 0 << true;
    QTest::newRow("False") << QByteArray("False") << 0 << false;
    QTest::newRow("TRUE") << QByteArray("TRUE") << 0 << true;
    // Only the whole word counts: "trueish" is false and reads as 0.
    QTest::newRow("more than true") << QByteArray("trueish") << 0 << false;
}

void TestPlatform::settingsEncodings()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, asInt);
    QFETCH(bool, asBool);
    m_pPlatform->SetString("User", "value", stored.constData());
    QCOMPARE(m_pPlatform->GetInt("User", "value", 99), asInt);
    // Passing the opposite of the expected value as the default shows that the result comes from
    // the stored text, not from the default.
    QCOMPARE(m_pPlatform->GetBool("User", "value", !asBool), asBool);

    // Integers are written as decimal text, so INT_MIN reads back as exactly its digits.
    m_pPlatform->SetInt("User", "int", asInt);
    QString sText;
    m_pPlatform->GetString("User", "int", &sText);
    QCOMPARE(sText, QString::number(asInt));
    // Booleans are stored as "1" or "0", not as words.
    m_pPlatform->SetBool("User", "bool", asBool);
    m_pPlatform->GetString("User", "bool", &sText);
    QCOMPARE(sText, asBool ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestPlatform::settingsFileIsPrivate()
{
    // Puts a secret into the file so that the file's mode is worth checking.
    m_pPlatform->SetString("User", "password", "secret");
    QVERIFY(m_pPlatform->FlushStore());
    QSettings settings;
    // Checks the file is in the test's temporary home, so this test looks at the store's own file.
    QVERIFY(settings.fileName().startsWith(m_dir.path()));
    const QFile::Permissions perms = QFile::permissions(settings.fileName());
    QVERIFY(perms.testFlag(QFile::ReadOwner));
    // Neither group nor others may read or write the file; only the owner.
    QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
}

void TestPlatform::unwritableStoreIsReported_data()
{
    // The rows are made by a shared helper; each row sets the columns "way" and "home".
    UnwritableStore::AddRows();
}

// A write that does not reach the file is reported once, with the file's path, until a
// write gets through again.
void TestPlatform::unwritableStoreIsReported()
{
    QFETCH(QString, way);
    QFETCH(QString, home);
    QTemporaryDir dir;
    // Makes a settings file under a fresh home that cannot be written in the given way, and
    // returns that file's path.
    const QString sFile = UnwritableStore::Make(dir.filePath(home), way);
    ReopenStore();
    QStringList aReported;
    // The handler only collects paths. It is called back with the path of the file that could not
    // be written.
    m_pPlatform->SetStoreFailureHandler([&aReported](const QString& sPath) { aReported << sPath; });
    const int nBefore = int(LogLines().size());
    m_pPlatform->SetInt("User", "number", 7);
    m_pPlatform->SetString("User", "word", "lost");
    // The first flush fails and is reported once.
    QVERIFY(!m_pPlatform->FlushStore());
    // Writing the same value again still leaves changes waiting. The second failing flush in a row
    // must not report again.
    m_pPlatform->SetInt("User", "number", 7);
    QVERIFY(!m_pPlatform->FlushStore());
    // A copy of what was reported before any write succeeds again; it must hold exactly one entry.
    const QStringList aFailed = aReported;
    // The session goes on with the values; a read-only file is left as it was.
    QCOMPARE(m_pPlatform->GetInt("User", "number", 0), 7);
    // For a read-only file, the file's content and mode must both be left as the helper made them.
    if (way == QLatin1String("read-only file")) {
        QCOMPARE(FileBytes(sFile), QByteArray("[User]\n"));
        // The current-user permission flags are masked out, so only the owner-read bit is
        // compared.
        QCOMPARE(QFile::permissions(sFile) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), QFile::ReadOwner);
    }
    // Goes back to the shared store. A flush that succeeds there resets the failure state, so the
    // next failure is reported anew.
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();
    m_pPlatform->SetInt("User", "number", 8);
    QVERIFY(m_pPlatform->FlushStore());
    // Makes the same unwritable file again. A failed flush here counts as a new failure, so it
    // brings the second report.
    UnwritableStore::Make(dir.filePath(home), way);
    ReopenStore();
    m_pPlatform->SetInt("User", "number", 9);
    // This is the second report, because a successful write came in between.
    QVERIFY(!m_pPlatform->FlushStore());
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();
    m_pPlatform->SetInt("User", "number", 10);
    QVERIFY(m_pPlatform->FlushStore());
    // Clears the handler, because the captured list goes out of scope when the test returns.
    m_pPlatform->SetStoreFailureHandler(nullptr);
    // Gives the owner full rights again on the folder under the home, so the temporary folder can
    // be removed afterwards.
    QFile::setPermissions(dir.filePath(home) + QStringLiteral("/Kavoria"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Two failing flushes in a row gave one report: the file's path, once.
    QCOMPARE(aFailed, QStringList{sFile});
    QCOMPARE(aReported, QStringList({sFile, sFile}));
    // Each of the two reports also wrote exactly one line to the log.
    QCOMPARE(LogLines().mid(nBefore).filter(QStringLiteral("Settings could not be written to ")).size(), 2);
}

void TestPlatform::ReopenStore()
{
    // Goes through the shared helper so that each reopen works the same way as a new start.
    StoreHome::Reopen(m_pPlatform);
}

void TestPlatform::unreadableStoreIsKept_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unreadable");
    // Bytes that are not settings text, with an explicit length because the data contains NUL
    // bytes.
    const QByteArray aBytes("\x8f\x00\xff\x13\x37" "ChatHistory=500\xc3\x28\x01\x02\xfe\n\xba\xad\xf0\x0d", 29);
    // A group header missing its closing bracket makes the whole file unreadable, even though the
    // lines after it look valid.
    const QByteArray aBrokenHeader("[User\nChatHistory=500\nVerboseLogging=1\n");
    QTest::newRow("random bytes") << "home" << aBytes << true;
    QTest::newRow("broken [User header") << "home" << aBrokenHeader << true;
    // A line with no "=" makes the file unreadable.
    QTest::newRow("a line without a value") << "home" << QByteArray("[User]\nChatHistory=500\nhalf a line\n") << true;
    // An empty file is not unreadable: the store simply starts from its defaults, and nothing is
    // copied.
    QTest::newRow("empty file") << "home" << QByteArray() << false;
    QTest::newRow("readable") << "home" << QByteArray("[User]\nChatHistory=500\nVerboseLogging=1\n") << false;
    // The home path itself contains non-ASCII text, or markup, a direction control and a newline;
    // the copy and its report must still work with such a path.
    QTest::newRow("non-ASCII home") << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a") << aBrokenHeader << true;
    QTest::newRow("hostile home") << QStringLiteral("<b>%1 & \"q\" \u202eevil\nFORGED</b>") << aBytes << true;
}

// Qt reads what it can of a file it cannot parse and its next write replaces the file
// with that: the file is kept under a name of its own (an earlier one left as it is),
// the store starts from the defaults and the user hears it once; saving goes on and is
// not taken for a failed write.
void TestPlatform::unreadableStoreIsKept()
{
    QFETCH(QString, home);
    QFETCH(QByteArray, content);
    QFETCH(bool, unreadable);
    QTemporaryDir dir;
    // Writes the content as the settings file under the given home and returns its path, or an
    // empty string on failure.
    const QString sFile = UnwritableStore::WithContent(dir.filePath(home), content);
    QVERIFY(!sFile.isEmpty());
    const QString sFolder = QFileInfo(sFile).path();
    // Copies kept by an earlier start, under the names this start would take.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList aEarlier;
    // Creates one fewer copy than the store keeps, each named with the current second plus i.
    // These names are the ones this start would choose, so the new copy must pick a name of its
    // own without overwriting any of them.
    for (int i = 0; i < CSettingsStore::KEPT_COPIES - 1; ++i) {
        aEarlier << sFile + QStringLiteral(".unreadable-") + now.addSecs(i).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QFile earlier(aEarlier.last());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    QList<QStringList> aTold;
    QStringList aFailed;
    // The handler receives the unreadable file's path and the path its copy was kept under.
    m_pPlatform->SetStoreUnreadableHandler([&aTold](const QString& sPath, const QString& sKept) { aTold << QStringList{sPath, sKept}; });
    m_pPlatform->SetStoreFailureHandler([&aFailed](const QString& sPath) { aFailed << sPath; });
    const int nBefore = int(LogLines().size());
    // Points QSettings at this test's home, so the reopen below reads the file just made.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(home));
    ReopenStore();
    // If the file was unreadable, these two reads give their defaults (3000 and false) even though
    // the broken text holds other values.
    const int iHistory = m_pPlatform->GetInt("User", "ChatHistory", 3000);
    const bool bVerbose = m_pPlatform->GetBool("User", "VerboseLogging", false);
    // Saving must keep working after the file was set aside, and that must not count as a failed
    // write.
    m_pPlatform->SetInt("User", "PerformanceMode", 2);
    QVERIFY(m_pPlatform->FlushStore());
    // Reads the file again from disk to show the written value was kept.
    ReopenStore();
    const int iMode = m_pPlatform->GetInt("User", "PerformanceMode", 0);
    m_pPlatform->SetStoreUnreadableHandler(nullptr);
    m_pPlatform->SetStoreFailureHandler(nullptr);
    // Goes back to the shared store before any assert, so a failed check does not leave it
    // pointing at this home.
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();

    // No write was reported as failed in any row.
    QCOMPARE(aFailed, QStringList());
    QCOMPARE(iMode, 2);
    QCOMPARE(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("User/PerformanceMode")).toString(), "2");
    for (const QString& sEarlier : aEarlier) {
        QFile earlier(sEarlier);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    }
    // Lists every copy in the folder, then removes the ones made beforehand, leaving only what
    // this start made.
    QStringList aKept = QDir(sFolder).entryList({QStringLiteral("Kavoria.conf.unreadable-*")}, QDir::Files);
    for (const QString& sEarlier : aEarlier)
        aKept.removeOne(QFileInfo(sEarlier).fileName());
    const QStringList aLogged = LogLines().mid(nBefore).filter(QStringLiteral("Settings could not be read from "));
    // For a file that is readable or empty, nothing is copied, reported or logged, and the values
    // read are the file's own.
    if (!unreadable) {
        QCOMPARE(aTold, QList<QStringList>());
        QVERIFY(aKept.isEmpty());
        QCOMPARE(iHistory, content.isEmpty() ? 3000 : 500);
        QCOMPARE(bVerbose, !content.isEmpty());
        QVERIFY(aLogged.isEmpty());
        return;
    }
    // For an unreadable file, exactly one new copy is made, with the file's original bytes,
    // reported once and logged once.
    QCOMPARE(aKept.size(), 1);
    const QString sKept = sFolder + QLatin1Char('/') + aKept.first();
    QCOMPARE(aTold, QList<QStringList>{QStringList({sFile, sKept})});
    QFile kept(sKept);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
    // The copy is private to its owner, just like the settings file.
    QVERIFY(!(kept.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    QCOMPARE(iHistory, 3000);
    QCOMPARE(bVerbose, false);
    QCOMPARE(aLogged.size(), 1);
    // The log line tells where the copy was kept.
    QVERIFY2(aLogged.first().contains(QStringLiteral("kept as ")), qPrintable(aLogged.first()));
}

// Whether the file at sPath could be made immutable (root, on a file system that has the
// flag); bOn false takes the flag off again.
static bool SetImmutable(const QString& sPath, bool bOn)
{
    // Opening read-only is enough for both flag calls.
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int iFlags = 0;
    // Reads the current flags first, so that setting or clearing the immutable bit leaves the
    // other flags as they were.
    bool bSet = ::ioctl(fd, FS_IOC_GETFLAGS, &iFlags) == 0;
    iFlags = bOn ? (iFlags | FS_IMMUTABLE_FL) : (iFlags & ~FS_IMMUTABLE_FL);
    // If the read failed, this short-circuits and nothing is written.
    bSet = bSet && ::ioctl(fd, FS_IOC_SETFLAGS, &iFlags) == 0;
    ::close(fd);
    // False if the file could not be opened, or if either the read or the write of the flags
    // failed.
    return bSet;
}

static QByteArray FileBytes(const QString& sPath)
{
    QFile file(sPath);
    // A missing or unreadable file gives the text "(none)", which matches no expected content, so
    // the check fails visibly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

void TestPlatform::unreadableCopiesAreBounded_data()
{
    QTest::addColumn<bool>("sameEachStart");
    QTest::addColumn<bool>("removable");
    // A new broken file is written before every start, so each start has something new to keep.
    QTest::newRow("another broken file at each start") << false << true;
    // The same broken bytes are rewritten before each start, so the store should see that they
    // were already kept.
    QTest::newRow("the same broken file at each start") << true << true;
    // The file is made immutable, so the store cannot remove or replace it at any start.
    QTest::newRow("a broken file that cannot be removed") << true << false;
}

// Fifty starts with a broken file leave the newest few copies, never the one a start has
// just made, and a broken file that was kept already is not copied again.
void TestPlatform::unreadableCopiesAreBounded()
{
    QFETCH(bool, sameEachStart);
    QFETCH(bool, removable);
    QTemporaryDir dir;
    // The home path holds non-ASCII text, markup and a direction control.
    const QString sHome = dir.filePath(QStringLiteral("Gr\u00fc\u00dfe <b>%1 & \"q\" \u202e</b>"));
    const QByteArray aBroken("[User\nusername=J\xc3\xbcrgen\n");
    QString sFile = UnwritableStore::WithContent(sHome, aBroken);
    QVERIFY(!sFile.isEmpty());
    // Needs a file system with the immutable flag and the right to set it; otherwise the row is
    // skipped.
    if (!removable && !SetImmutable(sFile, true))
        QSKIP("no file can be made immutable here");
    const QString sFolder = QFileInfo(sFile).path();
    // Copies with names of a later time (a clock set back): still the newest.
    const QString sLater = sFile + QStringLiteral(".unreadable-")
                           + QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Creates three copies named for a day ahead, with suffixes none, "-2" and "-10". They are
    // newer than every copy the loop makes, so they test both time ordering and number ordering.
    for (const QString& sSuffix : {QString(), QStringLiteral("-2"), QStringLiteral("-10")}) {
        QFile later(sLater + sSuffix);
        QVERIFY(later.open(QIODevice::WriteOnly));
        later.write("later" + sSuffix.toUtf8());
    }
    QList<QStringList> aTold;
    m_pPlatform->SetStoreUnreadableHandler([&aTold](const QString& sPath, const QString& sKept) { aTold << QStringList{sPath, sKept}; });
    // All fifty starts read the settings file from this home.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sHome);
    const int nStarts = 50;
    QByteArray aLast;
    for (int i = 0; i < nStarts; ++i) {
        // When the content differs each start, a running number is appended, so every start's
        // bytes are distinct.
        aLast = sameEachStart ? aBroken : aBroken + QByteArray::number(i);
        // Only a removable file can be written anew before each start; an immutable one keeps its
        // bytes.
        if (removable)
            sFile = UnwritableStore::WithContent(sHome, aLast);
        // A start of its own reads the file anew; Qt's objects of one process read it again
        // only when its time changed.
        if (!removable)
            SetImmutable(sFile, false);
        QFile file(sFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Each start gets a later modification time (now plus i seconds), so the reopen reads the
        // file again instead of reusing what Qt already read.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(i), QFileDevice::FileModificationTime));
        file.close();
        // The time was set while the immutable flag was off; it goes back on before the start.
        if (!removable)
            SetImmutable(sFile, true);
        ReopenStore();
        QCOMPARE(m_pPlatform->GetInt("User", "ChatHistory", 3000), 3000);
        // Every start reports the unreadable file exactly once, so the count matches the number of
        // starts.
        QVERIFY(aTold.size() == i + 1);
        QVERIFY2(!aTold.last().at(1).isEmpty(), "each start keeps the file");
        // The copy that was reported holds exactly the bytes this start found.
        QCOMPARE(FileBytes(aTold.last().at(1)), aLast);
    }
    m_pPlatform->SetStoreUnreadableHandler(nullptr);
    // Goes back to the shared store and lifts the immutable flag, so the temporary folder can be
    // removed.
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();
    if (!removable)
        SetImmutable(sFile, false);

    QStringList aCopies = QDir(sFolder).entryList({QStringLiteral("Kavoria.conf.unreadable-*")}, QDir::Files, QDir::Name);
    // However many starts there were, no more copies remain than the store keeps.
    QVERIFY2(aCopies.size() <= CSettingsStore::KEPT_COPIES, qPrintable(aCopies.join(QLatin1Char(' '))));
    const QString sLastKept = QFileInfo(aTold.last().at(1)).fileName();
    // The copy reported last is never removed, even though the later-named copies are newer than
    // it.
    QVERIFY2(aCopies.contains(sLastKept), qPrintable(aCopies.join(QLatin1Char(' '))));
    aCopies.removeOne(sLastKept);
    // The newest others stay, the stamp read as a time and the number after it as a number.
    const QStringList aNewest{QFileInfo(sLater + QStringLiteral("-10")).fileName(), QFileInfo(sLater + QStringLiteral("-2")).fileName()};
    // Of the three later-named copies, the "-10" and "-2" ones remain and the unnumbered one is
    // gone. The number after the stamp is compared as a number, so 10 outranks 2, even though
    // "-10" sorts first as text, as it does in this list.
    QCOMPARE(aCopies, aNewest);
    // An unchanged file is copied only once. Every start reports that same copy.
    if (sameEachStart) {
        // One copy only, told at every start.
        for (const QStringList& told : std::as_const(aTold))
            QCOMPARE(told.at(1), aTold.first().at(1));
    }
}

// A disk with too little room for the new file: Qt writes what fits and reports success.
// The settings file stays whole as it was, the user is told once, and what was written
// waits and goes out once there is room.
void TestPlatform::fullDiskKeepsTheFile_data()
{
    // Appends an extra part after the main groups of the old file; an empty value adds nothing.
    QTest::addColumn<QByteArray>("extra");
    QTest::newRow("text values") << QByteArray();
    // A value of another kind (a list, as a hand may write it) has the file written by Qt.
    QTest::newRow("a list among them") << QByteArray("[Lists]\nfriends=ann, bob\n");
}

void TestPlatform::fullDiskKeepsTheFile()
{
    QFETCH(QByteArray, extra);
    QTemporaryDir dir;
    QByteArray aOld("[User]\nusername=J\xc3\xbcrgen <b>%1 & \"q\" \xe2\x80\xae\nSkin=Vivid\n\n[WM]\npos.x=120\npos.y=80\n" + extra);
    // Adds groups of about seventy-five bytes each until the file passes 7 KiB, so the new file
    // cannot fit under the 4096-byte limit below.
    for (int i = 0; aOld.size() < 7 * 1024; ++i)
        aOld += "[Other" + QByteArray::number(i) + "]\nkey=" + QByteArray(60, 'v') + '\n';
    const QString sFile = UnwritableStore::WithContent(dir.filePath(QStringLiteral("home")), aOld);
    QVERIFY(!sFile.isEmpty());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("home")));
    ReopenStore();
    QStringList aReported;
    m_pPlatform->SetStoreFailureHandler([&aReported](const QString& sPath) { aReported << sPath; });
    bool bFlushed = true;
    bool bSecondFlushed = true;
    {
        // While this object lives, writes beyond 4096 bytes fail, so Qt's write is cut short.
        const CFileSizeLimit roomFor4KB(4096);
        m_pPlatform->SetString("User", "username", "new");
        // Fails even though Qt reported success, because the written file was not complete.
        bFlushed = m_pPlatform->FlushStore();
        m_pPlatform->SetInt("WM", "pos.x", 5);
        // A second failure in a row is reported again to the caller but not to the handler.
        bSecondFlushed = m_pPlatform->FlushStore();
    }
    // Taken after the limit has been lifted. Compared with aOld, it shows the file on disk was
    // never touched.
    const QByteArray aAfterFailure = FileBytes(sFile);
    QString sName;
    m_pPlatform->GetString("User", "username", &sName);
    // Shows that no partly written new file is left next to the settings file.
    const QStringList aStrays = Beside(QFileInfo(sFile).path());
    // With room again, the same store writes the waiting values in full.
    const bool bThenFlushed = m_pPlatform->FlushStore();
    m_pPlatform->SetStoreFailureHandler(nullptr);
    QSettings written(sFile, QSettings::IniFormat);
    const QString sWrittenName = written.value(QStringLiteral("User/username")).toString();
    const QString sWrittenX = written.value(QStringLiteral("WM/pos.x")).toString();
    const QString sOther = written.value(QStringLiteral("Other3/key")).toString();
    const QVariant list = written.value(QStringLiteral("Lists/friends"));
    // Goes back to the shared store only after reading the written file.
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();

    QVERIFY(!bFlushed);
    QVERIFY(!bSecondFlushed);
    // The failed write left the old file whole and unchanged, byte for byte.
    QCOMPARE(aAfterFailure, aOld);
    // Two failed flushes gave one report.
    QCOMPARE(aReported, QStringList{sFile});
    QCOMPARE(sName, QStringLiteral("new")); // the session goes on with it
    // Only the settings file is in the folder; the lock file is left out of this listing.
    QCOMPARE(aStrays, QStringList{QStringLiteral("Kavoria.conf")});
    QVERIFY(bThenFlushed);
    QCOMPARE(sWrittenName, QStringLiteral("new"));
    QCOMPARE(sWrittenX, QStringLiteral("5"));
    // A group the test never touched is written back in full, so the rewrite kept all the old
    // content.
    QCOMPARE(sOther, QString(60, QLatin1Char('v')));
    if (!extra.isEmpty())
        QCOMPARE(list.toStringList(), QStringList({QStringLiteral("ann"), QStringLiteral("bob")}));
}

void TestPlatform::storedFileWholeOrNot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("written");
    // 64 KiB is far more than the new text, so the write fits.
    QTest::newRow("fits") << "kavoria-kavo.desktop" << 64 * 1024 << true;
    // The new text is at least 300 bytes, so a 100-byte limit cuts it, and the old file must
    // remain.
    QTest::newRow("does not fit") << "kavoria-kavo.desktop" << 100 << false;
    QTest::newRow("non-ASCII name, does not fit") << QStringLiteral("\u8a2d\u5b9a \u00e9.desktop") << 100 << false;
    QTest::newRow("hostile name, fits") << QStringLiteral("<b>%1 & \"q\" \u202e.desktop") << 64 * 1024 << true;
}

// A file the program keeps for the user is replaced whole or not at all.
void TestPlatform::storedFileWholeOrNot()
{
    QFETCH(QString, name);
    QFETCH(int, room);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString sPath = dir.filePath(name);
    const QByteArray aOld("[Desktop Entry]\nType=Application\nName=Kavoria\n");
    {
        QFile old(sPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(aOld);
    }
    const QFile::Permissions mode = QFile::permissions(sPath);
    QByteArray aNew = aOld;
    // Grows the new text past 300 bytes so it overruns the 100-byte rows.
    while (aNew.size() < 300)
        aNew += "Comment=URL:Kavo Protocol \xe2\x80\xae\n";
    bool bWritten = false;
    {
        // The limit holds only inside this block, so FileBytes below reads without it.
        const CFileSizeLimit limit{rlim_t(room)};
        bWritten = StoredFile::WriteWhole(sPath, aNew, QFile::ReadOwner | QFile::WriteOwner);
    }
    QCOMPARE(bWritten, written);
    // Either the whole new text or the old text, never part of the new text.
    QCOMPARE(FileBytes(sPath), written ? aNew : aOld);
    // No temporary file is left behind, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QCOMPARE(QFile::permissions(sPath), mode); // kept, whether replaced or not
}

// Writes made together reach the file together, once the event loop turns (the store's
// writer takes them then, and its end comes through the event loop); reads see them at once.
void TestPlatform::writesGoOutTogether()
{
    // Writes anything still waiting first, so the "before" snapshot is the file as it settles.
    QVERIFY(m_pPlatform->FlushStore());
    const QString sFile = QSettings().fileName();
    // Taken after the flush, so any later change comes from the three writes below.
    const QByteArray aBefore = FileBytes(sFile);
    m_pPlatform->SetString("Together", "name", "J\xc3\xbcrgen");
    m_pPlatform->SetInt("Together", "x", 11);
    m_pPlatform->SetBool("Together", "shown", true);
    // Right after the writes, before the event loop has run, the file is unchanged.
    const QByteArray aBetween = FileBytes(sFile);
    const int iRead = m_pPlatform->GetInt("Together", "x", 0);
    // Delivers the posted event that hands the waiting writes to the store's writer.
    QCoreApplication::sendPostedEvents();
    // Waits until the writer has finished. Its end arrives through the event loop, which
    // QTRY_VERIFY keeps turning.
    QTRY_VERIFY(!m_pPlatform->IsStoreWriting());
    QSettings after(sFile, QSettings::IniFormat);
    // Nothing reached the file between the writes, yet a read already saw the new value.
    QCOMPARE(aBetween, aBefore);
    QCOMPARE(iRead, 11);
    QCOMPARE(after.value(QStringLiteral("Together/name")).toString(), QString::fromUtf8("J\xc3\xbcrgen"));
    QCOMPARE(after.value(QStringLiteral("Together/x")).toString(), QStringLiteral("11"));
    QCOMPARE(after.value(QStringLiteral("Together/shown")).toString(), QStringLiteral("1"));
}

void TestPlatform::settingsTextReadsBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "User/ChatHistory" << "3000";
    QTest::newRow("empty") << "User/password" << "";
    QTest::newRow("non-ASCII") << QStringLiteral("R\u00e4ume/\u8a2d\u5b9a") << QStringLiteral("J\u00fcrgen \u674e \U0001F600");
    QTest::newRow("hostile") << QStringLiteral("User/<b>%1 & \"q\"") << QStringLiteral("<b>%1</b> & \"q\" 'x' \u202eevil");
    // Commas, a semicolon, an equals sign and spaces at the ends must all come back exactly as
    // given.
    QTest::newRow("list and comment marks") << "User/words" << " a, b ; c = d ";
    // Backslashes, including one at the end, must survive as plain characters.
    QTest::newRow("backslashes") << "User/path" << "C:\\Games\\x\\";
    // Control characters followed by hex digits check that an escape does not run into the digits
    // after it.
    QTest::newRow("controls before hex digits") << "User/raw" << QStringLiteral("a\x01" "f\x7f" "0\n1\r\tend\x1b[2J");
    // Text that begins with '@' must read back as a string.
    QTest::newRow("begins with @") << "User/at" << "@ByteArray(x)";
    // A key with no group must read back as a top-level key.
    QTest::newRow("at the top") << "loose" << "top";
    // A group literally named "General" must read back as that group, not as top-level keys.
    QTest::newRow("a group named General") << "General/key" << "in the group";
    // A key nested two groups deep.
    QTest::newRow("nested") << "WM/Lobby/pos.x" << "120";
    // A key whose name contains " = " must stay a key name.
    QTest::newRow("key with = and space") << "User/a = b" << "v";
}

// The text written for the store reads back in Qt as the values it was made of.
void TestPlatform::settingsTextReadsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Two fixed keys are added, so every row is written together with other groups and keys.
    QMap<QString, QVariant> values{{key, value}, {QStringLiteral("User/Skin"), QStringLiteral("Vivid")}, {QStringLiteral("other"), QStringLiteral("1")}};
    QByteArray aText;
    // Builds the INI text for the whole map. It returns false when a value cannot be written.
    QVERIFY(IniText(values, &aText));
    QTemporaryDir dir;
    const QString sFile = dir.filePath(QStringLiteral("read.conf"));
    QFile file(sFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(aText);
    file.close();
    QSettings read(sFile, QSettings::IniFormat);
    // The text must parse without error.
    QCOMPARE(read.status(), QSettings::NoError);
    QStringList aKeys = values.keys();
    // The keys come back exactly, with none added or lost. QMap keeps its keys sorted, which gives
    // the order compared here.
    QCOMPARE(read.allKeys(), aKeys);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QVERIFY2(read.value(it.key()) == it.value(), aText.constData());
    // A list value is refused rather than written in some other form.
    QVERIFY(!IniText({{key, QStringList{value, value}}}, &aText));
}

// The store's names change before the event loop turns: what waits goes to the file it
// was written for, not to the other one.
void TestPlatform::waitingWritesStayWithTheirFile()
{
    // The file for the current organization and application names, taken before the names change.
    const QString sFile = QSettings().fileName();
    m_pPlatform->SetString("Names", "which", "the first");
    // Changing the application name changes which file QSettings points to, while the write is
    // still waiting.
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria-other"));
    const QString sOther = QSettings().fileName();
    // Under the other name, the waiting write is not visible.
    const bool bSeenThere = m_pPlatform->Contains("Names", "which");
    // The original name is set back before flushing, so the write goes to the file it was made
    // for.
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    QVERIFY(m_pPlatform->FlushStore());
    QVERIFY(!bSeenThere);
    // The other file never received the value, and the first file did.
    QVERIFY(!QSettings(sOther, QSettings::IniFormat).contains(QStringLiteral("Names/which")));
    QCOMPARE(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("Names/which")).toString(), QStringLiteral("the first"));
}

// Whatever way the program ends, the platform's DeInit comes last: what waits goes out there.
void TestPlatform::waitingWritesReachTheFileAtTheEnd()
{
    const QString sFile = QSettings().fileName();
    m_pPlatform->SetString("End", "last", "written at the end");
    // DeInit writes whatever is waiting. The value is then read from the file, not from the store.
    m_pPlatform->DeInit();
    QCOMPARE(QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("End/last")).toString(),
             QStringLiteral("written at the end"));
    // The platform is initialized again for the tests that follow.
    QVERIFY(m_pPlatform->Init(nullptr));
}

// A long session's log stays within about twice its limit: the older lines are moved aside
// once it reaches the limit, and the log begins anew saying where it went.
void TestPlatform::logIsBounded()
{
    // A small limit, so the 500 lines below pass it several times.
    const qint64 iLimit = 4096;
    m_pPlatform->SetLogLimit(iLimit);
    const QByteArray aLine(100, 'x');
    // Each line is about 110 bytes, which makes roughly 55 KB in total, many times the limit.
    for (int i = 0; i < 500; ++i)
        m_pPlatform->Log("line %d %s", i, aLine.constData());
    // The usual limit is set back for the tests that follow.
    m_pPlatform->SetLogLimit(CPlatform::LOG_LIMIT);
    const QFileInfo log(QStringLiteral("Vexa.log"));
    const QFileInfo older(QStringLiteral("Vexa.log.old"));
    // The current log and the moved-aside log each stay within the limit.
    QVERIFY2(log.size() <= iLimit, qPrintable(QString::number(log.size())));
    QVERIFY2(older.exists() && older.size() <= iLimit, qPrintable(QString::number(older.size())));
    const QStringList aLines = LogLines();
    // After each move, the log starts with a line that says where the older lines went.
    QCOMPARE(Body(aLines.first()), QStringLiteral("Earlier lines are in Vexa.log.old"));
    QVERIFY(aLines.last().endsWith(QStringLiteral("line 499 ") + QString::fromLatin1(aLine)));
    QFile olderFile(older.filePath());
    QVERIFY(olderFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> aOlder = olderFile.readAll().split('\n');
    // The moved lines end where the log begins: no line lost in between.
    const int iFirst = aLines.at(1).mid(9 + 5).section(QLatin1Char(' '), 0, 0).toInt();
    // The moved-aside file ends with a newline, so split() leaves an empty last element, and the
    // last line is at size() - 2. That line must hold the number just before the current log's
    // first one.
    QVERIFY(aOlder.at(aOlder.size() - 2).mid(9).startsWith("line " + QByteArray::number(iFirst - 1) + ' '));
}

void TestPlatform::tracingFlag()
{
    // The global flag alone decides IsTracing, with no call to the platform in between.
    g_iTraceFlag = 1;
    QVERIFY(m_pPlatform->IsTracing());
    g_iTraceFlag = 0;
    QVERIFY(!m_pPlatform->IsTracing());
    // Tracing is switched on again for the tests that follow.
    g_iTraceFlag = 1;
}

// A value of a copy of the program, told apart from every other one, as a hand may type it.
static QString CopyValue(const QString& sCopy, int i)
{
    // Adds markup, quotes, a percent sign and a direction control before the copy's name and the
    // key number, so every value is unique. For example, copy A and key 3 end with " A 3".
    return QStringLiteral("J\u00fcrgen <b>%1 & \"q\" \u202e ") + sCopy + QLatin1Char(' ') + QString::number(i);
}

// The command-line switch that makes main run one settings copy instead of the tests.
static const char* const COPY_ARGUMENT = "--settings-copy";
// The number of keys each copy writes and flushes one by one.
static const int COPY_KEYS = 200;

// Two copies of the program share one settings file, each writing and flushing keys of
// its own, one by one, at the same time: every key of each is in the file at the end, a
// key of the file that neither wrote is still there, and each copy's own write wins.
void TestPlatform::copiesKeepEachOthersWrites()
{
    QTemporaryDir dir;
    // One file for both copies: a key that neither copy writes, and an old value of A/key0 that
    // copy A must overwrite.
    const QString sFile = UnwritableStore::WithContent(dir.path(), "[Before]\nkept=\"by neither\"\n\n[A]\nkey0=\"old\"\n");
    QVERIFY(!sFile.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The children find their settings under this folder through XDG_CONFIG_HOME.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    QList<QProcess*> aCopies;
    for (const char* pCopy : {"A", "B"}) {
        QProcess* pCopy_ = new QProcess(this);
        pCopy_->setProcessEnvironment(environment);
        // The children's output goes straight to this test's output.
        pCopy_->setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same test program with the copy switch and the copy's name. The two copies
        // run at the same time.
        pCopy_->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(COPY_ARGUMENT), QString::fromLatin1(pCopy)});
        aCopies << pCopy_;
    }
    for (QProcess* pCopy : std::as_const(aCopies)) {
        // Allows each copy up to four minutes for its 200 writes and flushes.
        QVERIFY(pCopy->waitForFinished(240000));
        QCOMPARE(pCopy->exitStatus(), QProcess::NormalExit);
        QCOMPARE(pCopy->exitCode(), 0); // every flush reported success
        delete pCopy;
    }
    QSettings written(sFile, QSettings::IniFormat);
    QStringList aLost;
    for (const QString& sCopy : {QStringLiteral("A"), QStringLiteral("B")})
        for (int i = 0; i < COPY_KEYS; ++i)
            if (written.value(sCopy + QStringLiteral("/key") + QString::number(i)).toString() != CopyValue(sCopy, i))
                aLost << sCopy + QString::number(i);
    QVERIFY2(aLost.isEmpty(), qPrintable(QString::number(aLost.size()) + QStringLiteral(" lost: ") + aLost.join(QLatin1Char(' '))));
    QCOMPARE(written.value(QStringLiteral("Before/kept")).toString(), QStringLiteral("by neither"));
    // 401 keys: 200 per copy and the one that neither copy wrote. A/key0 is among A's 200.
    QCOMPARE(written.allKeys().size(), 2 * COPY_KEYS + 1);
}

// One copy of copiesKeepEachOthersWrites: a program of its own with the real platform.
static int RunSettingsCopy(int argc, char** argv)
{
    // Has its own application object and names, so QSettings resolves the same file in every copy.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kavoria"));
    QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    // The copy's name, "A" or "B", which is also the group its keys go to.
    const QString sCopy = QString::fromLatin1(argv[2]);
    const QByteArray aGroup = sCopy.toLatin1();
    // Uses the singleton directly, as the only platform user in this process.
    CPlatform* pPlatform = CPlatform::Instance();
    int nFailed = 0;
    for (int i = 0; i < COPY_KEYS; ++i) {
        pPlatform->SetString(aGroup.constData(), ("key" + QByteArray::number(i)).constData(), CopyValue(sCopy, i));
        // Every write is flushed at once, so the two copies' writes interleave on the shared file.
        nFailed += pPlatform->FlushStore() ? 0 : 1;
    }
    // Exits with 1 if any flush failed; the parent checks for 0.
    return nFailed == 0 ? 0 : 1;
}

// Names beside the store's file, but for the lock that copies share.
static QStringList Beside(const QString& sFolder)
{
    // Hidden and system entries are included, so leftover temporary files cannot be missed.
    QStringList aNames = QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The lock file that copies share is dropped from the list; it is expected to stay.
    aNames.removeAll(QStringLiteral(".Kavoria.conf.lock"));
    return aNames;
}

void TestPlatform::leftoversOfACutWriteGo_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("gone");
    QTest::newRow("at the next start") << "home" << "start" << true;
    QTest::newRow("at the next write") << "home" << "write" << true;
    // Another copy holds the lock, so the leftovers may be that copy's and must stay.
    QTest::newRow("not while another copy writes") << "home" << "start while locked" << false;
    QTest::newRow("non-ASCII home") << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a") << "write" << true;
    // The home path holds glob and markup characters, which must not widen the match beyond exact
    // leftover names.
    QTest::newRow("hostile home") << QStringLiteral("<b>%1 & \"q\" \u202eevil*[x]</b>") << "start" << true;
}

// A copy killed while it wrote the file left its new file, the check link and Qt's own
// file beside it; the next start or write of any copy removes them, but never while
// another copy's write runs (they may be its own), and nothing else beside the file.
void TestPlatform::leftoversOfACutWriteGo()
{
    QFETCH(QString, home);
    QFETCH(QString, when);
    QFETCH(bool, gone);
    QTemporaryDir dir;
    const QString sHome = dir.filePath(home);
    const QString sFile = UnwritableStore::WithContent(sHome, "[User]\nSkin=\"Vivid\"\n");
    QVERIFY(!sFile.isEmpty());
    const QString sFolder = QFileInfo(sFile).path();
    // Names shaped like leftovers of a write cut short: the hidden new file, its check link, and a
    // file with a random suffix.
    const QStringList aLeft{QStringLiteral(".Kavoria.conf.new-3kq9z1"), QStringLiteral(".Kavoria.conf.new-3kq9z1-check"),
                            QStringLiteral(".Kavoria.conf.new-1x2y3z.Ab12Cd")};
    // Names close to the leftover pattern that must survive: a longer hidden name, one without the
    // leading dot, a kept unreadable copy, and the settings file itself.
    const QStringList aOthers{QStringLiteral(".Kavoria.conf.newer"), QStringLiteral("Kavoria.conf"),
                              QStringLiteral("Kavoria.conf.new-3kq9z1"), QStringLiteral("Kavoria.conf.unreadable-20240101-000000")};
    for (const QString& sName : aLeft + aOthers) {
        // The settings file already exists with real content, so it is not overwritten with
        // filler.
        if (sName == QLatin1String("Kavoria.conf"))
            continue;
        QFile file(QDir(sFolder).filePath(sName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // Another copy in the middle of a write holds the lock.
    const int fdLock = ::open(QFile::encodeName(sFolder + QStringLiteral("/.Kavoria.conf.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fdLock >= 0);
    // A non-blocking exclusive lock, as another copy in the middle of a write would hold it.
    if (when == QLatin1String("start while locked"))
        QVERIFY(::flock(fdLock, LOCK_EX | LOCK_NB) == 0);
    // Points the store at this home; the reopen is the "start" of the start rows.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sHome);
    ReopenStore();
    QString sSkin;
    m_pPlatform->GetString("User", "Skin", &sSkin);
    bool bFlushed = true;
    if (when == QLatin1String("write")) {
        m_pPlatform->SetString("User", "Skin", "Night");
        bFlushed = m_pPlatform->FlushStore();
    }
    // Listed before the lock is released, so the clean-up was decided while the lock was held.
    const QStringList aAfter = Beside(sFolder);
    ::close(fdLock);
    // The shared store is restored before the asserts.
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();

    QCOMPARE(sSkin, QStringLiteral("Vivid"));
    QVERIFY(bFlushed);
    // Expects the near-miss names always, and the leftovers too when they should stay, sorted like
    // the listing.
    QStringList aWanted = aOthers;
    if (!gone)
        aWanted += aLeft;
    aWanted.sort();
    QCOMPARE(aAfter, aWanted);
}

void TestPlatform::linkIsWrittenThrough_data()
{
    // In a temporary folder: the settings in home/Kavoria, a repository in "dotfiles".
    QTest::addColumn<QString>("link");   // what Kavoria.conf links to (@DIR@: the folder)
    QTest::addColumn<QString>("step");   // what home/Kavoria/step links to, if there is one
    QTest::addColumn<QString>("sub");    // what home/Kavoria/sub links to, if there is one
    QTest::addColumn<QString>("target"); // the file that takes the settings
    QTest::addColumn<QByteArray>("before"); // the target's content first (null: none yet)
    const QByteArray aBefore("[User]\nSkin=\"Vivid\"\nkept=\"from the repository\"\n");
    // A relative link to a file next to the link.
    QTest::newRow("relative, same folder") << "Kavoria-real.conf" << "" << "" << "home/Kavoria/Kavoria-real.conf" << aBefore;
    QTest::newRow("relative, another folder") << "../../dotfiles/Kavoria.conf" << "" << "" << "dotfiles/Kavoria.conf" << aBefore;
    QTest::newRow("absolute, another folder") << "@DIR@/dotfiles/Kavoria.conf" << "" << "" << "dotfiles/Kavoria.conf" << aBefore;
    QTest::newRow("a link to a link") << "step" << "../../dotfiles/Kavoria.conf" << "" << "dotfiles/Kavoria.conf" << aBefore;
    // ".." after a linked folder leads out of where that link leads, as the system takes it.
    QTest::newRow("through a linked folder and ..") << "sub/../Kavoria.conf" << "" << "../../dotfiles/deep" << "dotfiles/Kavoria.conf" << aBefore;
    // A null "before" means the target does not exist yet. The first write creates it through the
    // link.
    QTest::newRow("target not there yet") << "../../dotfiles/Kavoria.conf" << "" << "" << "dotfiles/Kavoria.conf" << QByteArray();
    QTest::newRow("non-ASCII and hostile folder")
        << QStringLiteral("../../Gr\u00fc\u00dfe <b>%1 & \"q\" \u202e/Kavoria.conf") << "" << ""
        << QStringLiteral("Gr\u00fc\u00dfe <b>%1 & \"q\" \u202e/Kavoria.conf") << aBefore;
    // Set aside as unreadable, the link stays and its target starts anew.
    QTest::newRow("unreadable behind the link") << "../../dotfiles/Kavoria.conf" << "" << "" << "dotfiles/Kavoria.conf"
                                                << QByteArray("[User\nSkin=\"Vivid\"\n");
}

static QString LinkText(const QString& sPath)
{
    // readlink fills at most this many bytes and adds no terminator, so the returned length is
    // used.
    char aText[4096];
    const ssize_t n = ::readlink(QFile::encodeName(sPath).constData(), aText, sizeof(aText));
    // Returns "(no link)" when the path is not a link or cannot be read.
    return n < 0 ? QStringLiteral("(no link)") : QFile::decodeName(QByteArray(aText, n));
}

// A settings file kept elsewhere behind a link (dotfiles in a repository): the link
// stays as it was, its target takes the settings and keeps its mode, and nothing is left
// beside either.
void TestPlatform::linkIsWrittenThrough()
{
    QFETCH(QString, link);
    QFETCH(QString, step);
    QFETCH(QString, sub);
    QFETCH(QString, target);
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString sFolder = root.filePath(QStringLiteral("home/Kavoria"));
    const QString sTarget = root.filePath(target);
    // Creates the home folder, the folder that "sub" points into, and the target's folder.
    QVERIFY(root.mkpath(sFolder) && root.mkpath(QStringLiteral("dotfiles/deep")) && root.mkpath(QFileInfo(sTarget).path()));
    if (!before.isNull()) {
        QFile file(sTarget);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        // Mode 0644, so the check below can see whether group and other read rights are kept.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // Replaces the placeholder with the real temporary folder to form the absolute link.
    link.replace(QStringLiteral("@DIR@"), dir.path());
    const QString sFile = sFolder + QStringLiteral("/Kavoria.conf");
    // The settings file in the home is the link itself.
    QVERIFY(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(sFile).constData()) == 0);
    if (!step.isEmpty())
        QVERIFY(::symlink(QFile::encodeName(step).constData(), QFile::encodeName(sFolder + QStringLiteral("/step")).constData()) == 0);
    if (!sub.isEmpty())
        QVERIFY(::symlink(QFile::encodeName(sub).constData(), QFile::encodeName(sFolder + QStringLiteral("/sub")).constData()) == 0);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.filePath(QStringLiteral("home")));
    // Reading through the link gives the target's values, or the defaults if the target is missing
    // or broken.
    ReopenStore();
    QString sSkin;
    m_pPlatform->GetString("User", "Skin", &sSkin);
    m_pPlatform->SetString("User", "username", QStringLiteral("J\u00fcrgen <b>%1</b>"));
    const bool bFlushed = m_pPlatform->FlushStore();
    // Read after writing, to show that the settings file is still the same link.
    const QString sLinkAfter = LinkText(sFile);
    const QFileInfo written(sTarget);
    QSettings read(sTarget, QSettings::IniFormat);
    const QStringList aKeys = read.allKeys();
    // The target is read before the shared store is restored.
    UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
    ReopenStore();

    QVERIFY(bFlushed);
    QCOMPARE(sLinkAfter, link);
    QVERIFY(written.isFile() && !written.isSymLink());
    QCOMPARE(read.value(QStringLiteral("User/username")).toString(), QStringLiteral("J\u00fcrgen <b>%1</b>"));
    // Content counts as readable only when it starts with a well-formed group header, which
    // matches the table.
    const bool bReadable = before.startsWith("[User]");
    const bool bBroken = !before.isNull() && !bReadable;
    QCOMPARE(sSkin, bReadable ? QStringLiteral("Vivid") : QString());
    // Three keys when the old content was readable: Skin, kept and username. Otherwise only
    // username.
    QCOMPARE(aKeys.size(), bReadable ? 3 : 1);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // An existing target keeps its group and other read rights. A new target gets none.
    QCOMPARE(written.permissions() & others, before.isNull() ? QFile::Permissions() : QFile::ReadGroup | QFile::ReadOther);
    // No hidden new file is left next to the link or next to the target.
    for (const QString& sPlace : {sFolder, QFileInfo(sTarget).path()})
        for (const QString& sName : Beside(sPlace))
            QVERIFY2(!sName.contains(QLatin1String(".new-")), qPrintable(sName));
    // The unreadable copy is kept next to the link, in the settings folder, not next to the
    // target.
    QCOMPARE(QDir(sFolder).entryList({QStringLiteral("Kavoria.conf.unreadable-*")}, QDir::Files).size(), bBroken ? 1 : 0);
}

void TestPlatform::ownerAndModeKept_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("name");
    // A mode that lets the group read the settings file must survive a rewrite.
    QTest::newRow("settings, shared with the group") << true << 0640 << false << "Kavoria.conf";
    QTest::newRow("settings behind a link, for all to read") << true << 0644 << true << "Kavoria.conf";
    QTest::newRow("a file, group writes") << false << 0664 << false << "mimeapps.list";
    QTest::newRow("a file behind a link, hostile name") << false << 0604 << true << QStringLiteral("<b>%1 & \"q\" \u202e.list");
}

// A replaced file keeps the mode its user gave it and its owner: root writing a user's
// file leaves it the user's.
void TestPlatform::ownerAndModeKept()
{
    QFETCH(bool, store);
    QFETCH(int, mode);
    QFETCH(bool, link);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString sHome = dir.filePath(QStringLiteral("home"));
    const QString sPath = store ? UnwritableStore::WithContent(sHome, "[User]\nSkin=\"Vivid\"\n") : dir.filePath(name);
    QVERIFY(!sPath.isEmpty());
    // With a link, the real file lives elsewhere in the temporary folder and the given path
    // becomes the link to it.
    const QString sTarget = link ? dir.filePath(QStringLiteral("elsewhere-") + name) : sPath;
    // For the store, the settings file that was just made is moved to the target, so that the link
    // can take its name.
    if (store && link)
        QVERIFY(QFile::rename(sPath, sTarget));
    // A plain file starts out empty. Its content is set by the write below.
    if (!store) {
        QFile file(sTarget);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (link)
        QVERIFY(QFile::link(sTarget, sPath));
    const QByteArray aTarget = QFile::encodeName(sTarget);
    // The mode is set on the target itself, since a link's own mode is not used.
    QVERIFY(::chmod(aTarget.constData(), mode_t(mode)) == 0);
    // Root makes the file another user's, as a user's file is to root; a user has only
    // files of his own.
    const uid_t iOwner = ::geteuid() == 0 ? 65534 : ::geteuid();
    const gid_t iGroup = ::geteuid() == 0 ? 65534 : ::getegid();
    // Changes the target's owner and group, so the check below shows whether the rewrite kept
    // them.
    QVERIFY(::chown(aTarget.constData(), iOwner, iGroup) == 0);
    bool bWritten = false;
    // The store is written through the platform; any other file is written through
    // StoredFile::WriteWhole.
    if (store) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sHome);
        ReopenStore();
        m_pPlatform->SetString("User", "Skin", "Night");
        bWritten = m_pPlatform->FlushStore();
        // The store is restored right after the write, before any assert.
        UnwritableStore::Restore(m_dir.filePath(QStringLiteral("config")));
        ReopenStore();
    } else {
        bWritten = StoredFile::WriteWhole(sPath, "[Default Applications]\nx-scheme-handler/kavo=kavoria.desktop;\n",
                                          QFile::ReadOwner | QFile::WriteOwner);
    }
    struct stat st;
    QVERIFY(bWritten);
    QVERIFY(::stat(aTarget.constData(), &st) == 0);
    // Compares the permission bits, including setuid, setgid and sticky, against the mode set
    // above.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(st.st_uid, iOwner);
    QCOMPARE(st.st_gid, iGroup);
    // The path is a link only in the link rows; the rewrite kept it that way.
    QCOMPARE(QFileInfo(sPath).isSymLink(), link);
    QVERIFY(FileBytes(sTarget).contains(store ? "Night" : "kavoria.desktop"));
}

void TestPlatform::readOnlyFileIsNotReplaced_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("read-only file") << "file";
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("read-only file behind a link") << "link";
}

// A file the program keeps for the user that is read-only, or in a read-only folder, is
// not replaced behind the user's back, for root neither.
void TestPlatform::readOnlyFileIsNotReplaced()
{
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString sFolder = dir.filePath(QStringLiteral("Gr\u00fc\u00dfe <b>%1 & \"q\" \u202e"));
    QVERIFY(QDir().mkpath(sFolder));
    const QString sPath = sFolder + QStringLiteral("/mimeapps.list");
    // In the link row, the file lives in the temporary folder and the path under the odd-named
    // folder links to it.
    const QString sTarget = way == QLatin1String("link") ? dir.filePath(QStringLiteral("target.list")) : sPath;
    const QByteArray aOld("[Default Applications]\ntext/html=browser.desktop;\n");
    {
        QFile file(sTarget);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(aOld);
    }
    if (sTarget != sPath)
        QVERIFY(QFile::link(sTarget, sPath));
    // The folder is made read-only in the folder row; otherwise the target file is.
    const QString sReadOnly = way == QLatin1String("folder") ? sFolder : sTarget;
    const QFile::Permissions mode = QFile::permissions(sReadOnly);
    // Only the write bits are removed; read and execute stay, so the folder can still be listed.
    QVERIFY(QFile::setPermissions(sReadOnly, mode & (QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)));
    // The write must fail, for root too.
    const bool bWritten = StoredFile::WriteWhole(sPath, aOld + "x-scheme-handler/kavo=kavoria.desktop;\n", QFile::ReadOwner | QFile::WriteOwner);
    // Listed before the rights are restored, so any temporary file left while the folder was
    // read-only would show.
    const QStringList aBeside = QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QStringList aBesideTarget = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The rights are restored before the asserts, so the temporary folder can be removed even if a
    // check fails.
    QVERIFY(QFile::setPermissions(sReadOnly, mode));
    QVERIFY(!bWritten);
    QCOMPARE(FileBytes(sTarget), aOld);
    QCOMPARE(aBeside, QStringList{QStringLiteral("mimeapps.list")});
    // Next to the target there is only the target itself, and only in the link row.
    QCOMPARE(aBesideTarget, sTarget == sPath ? QStringList() : QStringList{QStringLiteral("target.list")});
    QCOMPARE(QFileInfo(sPath).isSymLink(), sTarget != sPath);
}

int main(int argc, char** argv)
{
    // Started as a settings copy by copiesKeepEachOthersWrites: exactly the switch and a copy
    // name, with no test run.
    if (argc == 3 && qstrcmp(argv[1], COPY_ARGUMENT) == 0)
        return RunSettingsCopy(argc, argv);
    // The application object must exist before the test object and the QSettings calls in the
    // tests.
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestPlatform test;
    // Records the source folder for Qt Test before running every slot of the test object.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
