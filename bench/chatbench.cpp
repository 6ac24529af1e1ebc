// Measures the chat path on a fixed, seeded mix of lines: formatting, appending to a
// chat view, the whole road of a lobby line (format and the two panes it reaches), the
// slowest single line, and plain text into a capped document as the floor.
// Run: build/bench/chatbench [lines]   (offscreen; settings in a temporary folder)

#include "CChatWindow.h"
#include "CGUI.h"
#include "CPlatform.h"
#include "CTextMatcher.h"
#include "IFactory.h"
#include "Trace.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The GUI manager reads the chat switches through the platform, as in the program.
class CBenchFactory : public IFactory {
public:
    IGUI* GetGUI() override { return CGUI::Instance(); }
    INetwork* GetNetwork() override { return nullptr; }
    ILaunch* GetLaunch() override { return nullptr; }
    IPlatform* GetPlatform() override { return CPlatform::Instance(); }
    IAntiCheatFactory* GetAntiCheat() override { return nullptr; }
};

struct SData {
    QMap<QString, QString> smileyMap;
    QStringList aCodes;
    QStringList aWords;
    QStringList aLines;
    QStringList aAdversarial;
};

QString Word(std::mt19937& rng, int iMin, int iMax)
{
    static const char* const LETTERS = "abcdefghijklmnopqrstuvwxyz";
    const int n = std::uniform_int_distribution<int>(iMin, iMax)(rng);
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(LETTERS[std::uniform_int_distribution<int>(0, 25)(rng)]);
    return s;
}

SData MakeData(int nLines)
{
    SData data;
    std::mt19937 rng(20261212);
    QFile mapping(QStringLiteral(KAVORIA_DATA_DIR "/Resources/smileys/mapping.ini"));
    if (mapping.open(QIODevice::ReadOnly)) {
        for (const QByteArray& aLine : mapping.readAll().split('\n')) {
            const QList<QByteArray> aParts = aLine.trimmed().split('~');
            if (aParts.size() == 2 && !aParts[0].isEmpty()) {
                data.smileyMap.insert(QString::fromLatin1(aParts[0]), "Resources/smileys/" + QString::fromLatin1(aParts[1]));
                data.aCodes << QString::fromLatin1(aParts[0]);
            }
        }
    }
    QFile words(QStringLiteral(KAVORIA_DATA_DIR "/Resources/WordList/wordlist.txt"));
    if (words.open(QIODevice::ReadOnly)) {
        for (const QByteArray& aWord : words.readAll().split('\n'))
            if (!aWord.trimmed().isEmpty())
                data.aWords << QString::fromLatin1(aWord.trimmed());
    }
    while (data.aWords.size() < 1000)
        data.aWords << Word(rng, 4, 9);

    static const char* const COMMON[] = {
        "hi", "hello", "anyone", "want", "to", "play", "a", "game", "gg", "good", "nice", "lol", "ok", "thanks", "the",
        "map", "room", "join", "host", "ready", "wait", "brb", "back", "who", "is", "up", "for", "ranked", "match", "please",
        "me", "you", "we", "team", "win", "lost", "again", "rematch", "lag", "ping", "server", "down", "new", "patch", "today",
        "classic", "glass", "passage", "assist", "hell", "shell", "shiitake", "scunthorpe", "cocktail"};
    const int nCommon = int(sizeof(COMMON) / sizeof(COMMON[0]));
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int i = 0; i < nLines; ++i) {
        const int iKind = pick(100);
        QStringList aParts;
        const int nWords = iKind < 60 ? 2 + pick(12) : iKind < 75 ? 4 + pick(10) : 40 + pick(40);
        for (int w = 0; w < nWords; ++w) {
            const int r = pick(100);
            if (r < 80)
                aParts << QString::fromLatin1(COMMON[pick(nCommon)]);
            else if (r < 88)
                aParts << data.aCodes.value(pick(int(data.aCodes.size())));
            else if (r < 93)
                aParts << data.aWords.value(pick(int(data.aWords.size())));
            else if (r < 96)
                aParts << Word(rng, 2, 12);
            else
                aParts << QStringLiteral("<%1> & \"%2\"").arg(Word(rng, 1, 4), Word(rng, 1, 4));
        }
        if (iKind >= 60 && iKind < 75) {
            aParts.insert(pick(int(aParts.size())), pick(2) ? QStringLiteral("http://www.kavoria.net/forum/%1?t=%2").arg(Word(rng, 3, 8)).arg(pick(9999))
                                                            : QStringLiteral("www.%1.com").arg(Word(rng, 3, 10)));
        }
        QString sLine = aParts.join(QLatin1Char(' '));
        data.aLines << sLine.left(450);
    }

    // Lines made to be slow: hundreds of smileys, long words, many links, entities.
    QString sSmileys;
    while (sSmileys.size() < 450)
        sSmileys += data.aCodes.value(int(sSmileys.size()) % int(data.aCodes.size()));
    data.aAdversarial << sSmileys.left(450);
    data.aAdversarial << QString(":) ").repeated(150);
    data.aAdversarial << QString(450, QLatin1Char('a'));
    data.aAdversarial << QString("shit").repeated(112);
    data.aAdversarial << QString("http://a.b ").repeated(40);
    data.aAdversarial << QString("www.").repeated(112);
    data.aAdversarial << QString("<>&\"").repeated(112);
    data.aAdversarial << QString("www.x.com :) fuck <b> ").repeated(20).left(450);
    data.aAdversarial << QString("{").repeated(225) + QString("}").repeated(225);
    data.aAdversarial << QString(QChar(0x130)).repeated(450);
    return data;
}

// Resident memory of the process in bytes (Linux).
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> aFields = statm.readAll().split(' ');
    return aFields.size() > 1 ? aFields[1].toLongLong() * 4096 : 0;
}

// 100,000 three-character words of one script, first code point and count given.
QStringList ScriptWords(char32_t first, int nLetters)
{
    std::mt19937 rng(7);
    QStringList aWords;
    aWords.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        char32_t aWord[3];
        for (char32_t& c : aWord)
            c = first + char32_t(std::uniform_int_distribution<int>(0, nLetters - 1)(rng));
        aWords << QString::fromUcs4(aWord, 3);
    }
    return aWords;
}

// The lobby's line around the formatted text.
QString Wrap(const QString& sFormatted, int i)
{
    return QStringLiteral("<font color=\"#dbeaf0\"><a href=\"?player%1\">player%1</a>: </font>"
                          "<font color=\"#ffffff\">%2</font>")
        .arg(i % 97)
        .arg(sFormatted);
}

double Seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Plain text into a document trimmed to the same bound by whole blocks; a document
// with a text width is laid out like a shown pane (its size is what a scroll bar reads).
void AppendPlain(QTextDocument* pDoc, const QString& sLine)
{
    const int iEnd = pDoc->characterCount() - 1;
    if (iEnd > CHAT_HISTORY_CHARS) {
        QTextBlock block = pDoc->begin();
        int iCut = 0;
        while (block.isValid() && iCut < iEnd - CHAT_HISTORY_CHARS) {
            block = block.next();
            iCut = block.isValid() ? block.position() : iEnd;
        }
        QTextCursor cut(pDoc);
        cut.setPosition(iCut, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    QTextCursor cursor(pDoc);
    cursor.movePosition(QTextCursor::End);
    if (!pDoc->isEmpty())
        cursor.insertBlock();
    cursor.insertText(sLine);
    if (pDoc->textWidth() > 0)
        pDoc->size();
}

struct SPanes {
    QWidget window;
    CChatWindow* pAll;
    CChatWindow* pLobby;
    SPanes()
    {
        window.resize(640, 420);
        pAll = new CChatWindow(&window);
        pAll->setGeometry(0, 0, 640, 200);
        pLobby = new CChatWindow(&window);
        pLobby->setGeometry(0, 210, 640, 200);
        SetupChatView(pAll, nullptr, nullptr);
        SetupChatView(pLobby, nullptr, nullptr);
        // As in the lobby window: one tab shown, the other pane never shown.
        pLobby->hide();
        window.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsDir.path()));
    QApplication app(argc, argv);
    // Smiley images are found relative to the program folder, as in the program.
    const QString sProgramDir = qEnvironmentVariable("KAVORIA_PROGRAM_DIR", QStringLiteral(KAVORIA_DATA_DIR));
    if (!QDir::setCurrent(sProgramDir))
        std::printf("cannot enter %s\n", qPrintable(sProgramDir));
    QCoreApplication::setOrganizationName(QStringLiteral("KavoriaBench"));
    QCoreApplication::setApplicationName(QStringLiteral("KavoriaBench"));
    {
        QSettings settings;
        settings.setValue(QStringLiteral("User/Emoticons"), QStringLiteral("1"));
        settings.setValue(QStringLiteral("User/BadWords"), QStringLiteral("1"));
    }
    g_iTraceFlag = 0; // as in the program unless verbose logging is asked for

    const int nLines = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    const SData data = MakeData(nLines);
    CBenchFactory factory;
    CGUI* pGui = CGUI::Instance();
    pGui->Init(&factory);
    pGui->SetTextData(data.smileyMap, data.aCodes, data.aWords);
    std::printf("lines %d, smileys %d, words %d, adversarial lines %d\n", nLines, int(data.aCodes.size()),
                int(data.aWords.size()), int(data.aAdversarial.size()));

    // Warm-up: matchers built, caches filled.
    for (int i = 0; i < 200; ++i)
        pGui->FormatMessage(data.aLines[i]);

    // The machine is shared: every figure is the best of three runs.
    auto best = [](auto run) { return std::min({run(), run(), run()}); };

    // 1. FormatMessage alone.
    QStringList aFormatted;
    aFormatted.reserve(nLines);
    QElapsedTimer timer;
    for (const QString& sLine : data.aLines)
        aFormatted << pGui->FormatMessage(sLine);
    const double dFormat = best([&]() {
        QElapsedTimer t;
        t.start();
        for (const QString& sLine : data.aLines)
            pGui->FormatMessage(sLine);
        return Seconds(t);
    });

    // A lobby's poll hands over the lines that arrived since the last tick; the event
    // loop (and so the repaint) runs between ticks, not between lines.
    const int BATCH = 20;

    // 2. Appending formatted lines to one shown chat view.
    const double dAppend = best([&]() {
        SPanes panes;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < nLines; ++i) {
            AppendChat(panes.pAll, Wrap(aFormatted[i], i));
            if (i % BATCH == BATCH - 1)
                QCoreApplication::processEvents();
        }
        return Seconds(t);
    });

    // The same into the pane that was never shown: its share of the lobby path.
    const double dAppendHidden = best([&]() {
        SPanes panes;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < nLines; ++i) {
            AppendChat(panes.pLobby, Wrap(aFormatted[i], i));
            if (i % BATCH == BATCH - 1)
                QCoreApplication::processEvents();
        }
        return Seconds(t);
    });

    // 3. The whole road of a lobby line: format, wrap, the shown "All" pane and the
    // channel's pane that was never shown; then the same with a repaint after every line.
    double dFullPainted = 0;
    double dSlowFull = 0;
    double dSlowFormat = 0;
    double dSlowPainted = 0;
    QString sSlowFull;
    QString sSlowFormat;
    QString sSlowPainted;
    const double dFull = best([&]() {
        SPanes panes;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < nLines; ++i) {
            const QString sHtml = Wrap(pGui->FormatMessage(data.aLines[i]), i);
            AppendChat(panes.pAll, sHtml);
            AppendChat(panes.pLobby, sHtml);
            if (i % BATCH == BATCH - 1)
                QCoreApplication::processEvents();
        }
        return Seconds(t);
    });
    {
        SPanes panes;
        timer.start();
        for (int i = 0; i < nLines; ++i) {
            const QString sHtml = Wrap(pGui->FormatMessage(data.aLines[i]), i);
            AppendChat(panes.pAll, sHtml);
            AppendChat(panes.pLobby, sHtml);
            QCoreApplication::processEvents();
        }
        dFullPainted = Seconds(timer);

        // 4. The slowest single line, over the mix and the adversarial lines: format and
        // both panes, and the same with the repaint that follows. Each line counts with
        // its best of three passes, so a moment the machine gave to another process does
        // not pass for a slow line.
        QStringList aAll = data.aLines;
        aAll << data.aAdversarial;
        const int nAll = int(aAll.size());
        QVector<double> aFormat(nAll, 1e9), aLine(nAll, 1e9), aPainted(nAll, 1e9);
        for (int iPass = 0; iPass < 3; ++iPass) {
            for (int i = 0; i < nAll; ++i) {
                QElapsedTimer one;
                one.start();
                const QString sFormatted = pGui->FormatMessage(aAll[i]);
                aFormat[i] = std::min(aFormat[i], Seconds(one));
                const QString sHtml = Wrap(sFormatted, i);
                AppendChat(panes.pAll, sHtml);
                AppendChat(panes.pLobby, sHtml);
                aLine[i] = std::min(aLine[i], Seconds(one));
                QCoreApplication::processEvents();
                aPainted[i] = std::min(aPainted[i], Seconds(one));
            }
        }
        for (int i = 0; i < nAll; ++i) {
            if (aFormat[i] > dSlowFormat) {
                dSlowFormat = aFormat[i];
                sSlowFormat = aAll[i].left(40);
            }
            if (aLine[i] > dSlowFull) {
                dSlowFull = aLine[i];
                sSlowFull = aAll[i].left(40);
            }
            if (aPainted[i] > dSlowPainted) {
                dSlowPainted = aPainted[i];
                sSlowPainted = aAll[i].left(40);
            }
        }
    }

    // 5. Floor: the raw lines as plain text into capped documents: bare, laid out at the
    // pane's width, and the pairs the lobby path reaches (laid out and bare; both laid
    // out, as the panes of a tab widget are sized even while hidden).
    auto floor = [&](bool bFirstLaidOut, bool bSecond, bool bSecondLaidOut) {
        QTextDocument docA;
        QTextDocument docB;
        if (bFirstLaidOut)
            docA.setTextWidth(640);
        if (bSecondLaidOut)
            docB.setTextWidth(640);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < nLines; ++i) {
            AppendPlain(&docA, data.aLines[i]);
            if (bSecond)
                AppendPlain(&docB, data.aLines[i]);
            if (i % BATCH == BATCH - 1)
                QCoreApplication::processEvents();
        }
        return Seconds(t);
    };
    const double dFloorBare = best([&]() { return floor(false, false, false); });
    const double dFloorLaidOut = best([&]() { return floor(true, false, false); });
    const double dFloorPair = best([&]() { return floor(true, true, false); });
    const double dFloorPairLaidOut = best([&]() { return floor(true, true, true); });

    // 6. Word lists of 100,000 three-character words in several scripts: build time and
    // what the build leaves resident (the list itself is made before).
    struct SScript {
        const char* pName;
        char32_t first;
        int nLetters;
    };
    const SScript aScripts[] = {{"latin", U'a', 26}, {"cyrillic", U'\u0430', 32}, {"han", U'\u4e00', 20000},
                                {"supplementary", U'\U00020000', 20000}};
    QStringList aBuildLines;
    for (const SScript& script : aScripts) {
        const QStringList aWords = ScriptWords(script.first, script.nLetters);
        const qint64 iBefore = ResidentBytes();
        double dBuild = 1e9;
        qint64 iTables = 0;
        qint64 iResident = 0;
        for (int iPass = 0; iPass < 3; ++iPass) {
            CTextMatcher matcher;
            QElapsedTimer t;
            t.start();
            matcher.Build(aWords);
            dBuild = std::min(dBuild, Seconds(t));
            iTables = matcher.MemoryBytes();
            iResident = std::max(iResident, ResidentBytes() - iBefore);
        }
        const bool bMet = dBuild < 1.0 && iTables < 100 * 1024 * 1024 && iResident < 100 * 1024 * 1024;
        aBuildLines << QString::asprintf("matcher, 100,000 words, %-13s %6.3f s, tables %5.1f MB, resident +%5.1f MB"
                                         "  (target < 1 s, < 100 MB: %s)",
                                         script.pName, dBuild, iTables / 1048576.0, iResident / 1048576.0,
                                         bMet ? "met" : "MISSED");
    }

    const double nL = nLines;
    auto verdict = [](bool b) { return b ? "met" : "MISSED"; };
    auto dFullOver = [dFull](double dFloor) { return dFull / dFloor; };
    std::printf("FormatMessage                    %9.0f lines/s  (target >= 50000: %s)\n", nL / dFormat,
                verdict(nL / dFormat >= 50000));
    std::printf("AppendChat, one shown view       %9.0f lines/s\n", nL / dAppend);
    std::printf("AppendChat, one never-shown view %9.0f lines/s\n", nL / dAppendHidden);
    std::printf("full lobby path                  %9.0f lines/s  (target >= 2000: %s)\n", nL / dFull,
                verdict(nL / dFull >= 2000));
    std::printf("full lobby path, repaint a line  %9.0f lines/s\n", nL / dFullPainted);
    std::printf("slowest FormatMessage            %9.3f ms  [%s]\n", dSlowFormat * 1000, qPrintable(sSlowFormat));
    std::printf("slowest line, format + 2 panes   %9.3f ms  (target <= 5 ms: %s) [%s]\n", dSlowFull * 1000,
                verdict(dSlowFull <= 0.005), qPrintable(sSlowFull));
    std::printf("slowest line with its repaint    %9.3f ms  [%s]\n", dSlowPainted * 1000, qPrintable(sSlowPainted));
    std::printf("floor: plain, bare document      %9.0f lines/s\n", nL / dFloorBare);
    std::printf("floor: plain, laid-out document  %9.0f lines/s\n", nL / dFloorLaidOut);
    std::printf("floor: plain, laid out + bare    %9.0f lines/s\n", nL / dFloorPair);
    std::printf("floor: plain, two laid out       %9.0f lines/s\n", nL / dFloorPairLaidOut);
    std::printf("full path / floor (two laid out) %9.2f x  (target <= 3: %s)\n", dFullOver(dFloorPairLaidOut),
                verdict(dFullOver(dFloorPairLaidOut) <= 3.0));
    std::printf("full path / floor (laid out+bare)%9.2f x  (target <= 3: %s)\n", dFullOver(dFloorPair),
                verdict(dFullOver(dFloorPair) <= 3.0));
    // The path reaches two panes: a floor of one document is a plain figure, no goal.
    std::printf("full path / floor (one laid out) %9.2f x\n", dFullOver(dFloorLaidOut));
    std::printf("full path / floor (one bare)     %9.2f x\n", dFullOver(dFloorBare));
    for (const QString& sLine : std::as_const(aBuildLines))
        std::printf("%s\n", qPrintable(sLine));
    return 0;
}
