// navirocli: the embedded lobby service seen from outside, one callback a line.
#include "CCliSession.h"
#include "NaviroControl.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

namespace {

// A whole number of at least iLeast, or a refusal naming the option and what it was given.
bool Number(const QCommandLineParser& parser, const QCommandLineOption& option, int iLeast, int& iValue)
{
    // Reads the given value, or the option's default when it is absent. toInt clears bOk for text,
    // for empty input and for a value beyond int. With iLeast 1, "--step 0" and "--step x" both
    // fail, and the message names the option's first name, "step", and the text given.
    bool bOk = false;
    const QString sValue = parser.value(option);
    iValue = sValue.toInt(&bOk);
    if (bOk && iValue >= iLeast)
        return true;
    std::fprintf(stderr, "navirocli: --%s takes a whole number of at least %d, not \"%s\"\n",
                 qPrintable(option.names().constFirst()), iLeast, sValue.toLocal8Bit().constData());
    return false;
}

// Puts the default into the help text, e.g. "User name. (default: <name>)", so help shows the
// value the option falls back to.
QString WithDefault(const QString& sWhat, const QString& sDefault)
{
    return QStringLiteral("%1 (default: %2)").arg(sWhat, sDefault);
}

// The service notes every password it is given; what the tool prints shows none of them.
QString WithoutPasswords(QString sLine)
{
    // Matches password="..." with backslash escapes allowed inside the quotes, so password="a\"b"
    // is replaced whole and the escaped quote does not end it early. \b needs a word boundary
    // before "password", so "oldpassword=" stays.
    const QRegularExpression password(QStringLiteral("\\bpassword=\"(?:[^\"\\\\]|\\\\.)*\""));
    return sLine.replace(password, QStringLiteral("password=(not shown)"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A default-built options value supplies the defaults shown in help and given to the options
    // below.
    const SCliOptions defaults;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Logs in to the embedded lobby service, lists the lobbies, joins "
                                                    "one, hosts and launches a room and opens the messenger, printing "
                                                    "every callback. Exits with 0 when the walk did what it was asked, "
                                                    "1 when it did not, 2 for a bad argument."));
    parser.addHelpOption();
    const QCommandLineOption user(QStringLiteral("user"), WithDefault(QStringLiteral("User name."), defaults.sUser),
                                  QStringLiteral("name"), defaults.sUser);
    const QCommandLineOption password(QStringLiteral("password"),
                                      WithDefault(QStringLiteral("Password."), defaults.sPassword),
                                      QStringLiteral("text"), defaults.sPassword);
    const QCommandLineOption scenario(QStringLiteral("scenario"),
                                      QStringLiteral("Scenario file for the service (default: the built-in world)."),
                                      QStringLiteral("file"));
    const QCommandLineOption lobby(QStringLiteral("lobby"),
                                   QStringLiteral("Lobby to join (default: the first open one whose game is "
                                                  "launched)."),
                                   QStringLiteral("name"));
    const QCommandLineOption step(QStringLiteral("step"),
                                  WithDefault(QStringLiteral("Service ms per tick, at least 1."),
                                              QString::number(defaults.iStep)),
                                  QStringLiteral("ms"), QString::number(defaults.iStep));
    const QCommandLineOption lobbyMs(QStringLiteral("lobby-ms"),
                                     WithDefault(QStringLiteral("Time in the lobby, 0 or more."),
                                                 QString::number(defaults.iLobbyMs)),
                                     QStringLiteral("ms"), QString::number(defaults.iLobbyMs));
    const QCommandLineOption refusals(QStringLiteral("refusals"), QStringLiteral("Show every login refusal first."));
    const QCommandLineOption noLaunch(QStringLiteral("no-launch"), QStringLiteral("Host the room but do not launch."));
    const QCommandLineOption realClock(QStringLiteral("real-clock"), QStringLiteral("Run on real time."));
    const QCommandLineOption journal(QStringLiteral("journal"),
                                     QStringLiteral("Print the call journal at the end (passwords not shown)."));
    parser.addOptions({user, password, scenario, lobby, step, lobbyMs, refusals, noLaunch, realClock, journal});
    // Unlike process, parse does not end the program on a bad option, so the tool can exit with 2
    // as its description says.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "navirocli: %s\n", parser.errorText().toLocal8Bit().constData());
        return 2;
    }
    // Qt's own handling shows either help and ends the program.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.process(app);
    // No positional argument is accepted, and only the first one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "navirocli: unexpected argument \"%s\"\n",
                     parser.positionalArguments().constFirst().toLocal8Bit().constData());
        return 2;
    }
    SCliOptions options;
    // options starts from its defaults, and these two calls overwrite the numbers. The || stops at
    // the first bad one, so only one message is printed.
    if (!Number(parser, step, 1, options.iStep) || !Number(parser, lobbyMs, 0, options.iLobbyMs))
        return 2;

    if (parser.isSet(scenario)) {
        QString sError;
        // The scenario is loaded before the session is built, so the walk runs in that world. The
        // loader's own message is printed as it stands.
        if (!NaviroControl::LoadScenarioFile(parser.value(scenario), &sError)) {
            std::fprintf(stderr, "%s\n", qPrintable(sError));
            return 2;
        }
    }
    // The demo game closes by itself unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DEMOGAME_AUTOCLOSE_MS"))
        qputenv("DEMOGAME_AUTOCLOSE_MS", "300");

    // An option not given reads as the default set on it above. The lobby has no default, so it is
    // empty then.
    options.sUser = parser.value(user);
    options.sPassword = parser.value(password);
    options.sLobby = parser.value(lobby);
    options.bRefusals = parser.isSet(refusals);
    options.bLaunch = !parser.isSet(noLaunch);
    options.bRealClock = parser.isSet(realClock);
    // One stream carries both the session's lines and the journal, so the journal follows the
    // walk's output in order.
    QTextStream out(stdout);
    CCliSession session(options, out);
    const int iResult = session.Run();
    // The journal is printed whatever the walk returned, and the exit code stays the walk's.
    if (parser.isSet(journal))
        for (const QString& sLine : NaviroControl::Journal())
            out << "journal: " << WithoutPasswords(sLine) << '\n';
    return iResult;
}
