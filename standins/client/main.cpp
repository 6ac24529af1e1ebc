// navirocli: the embedded lobby service seen from outside, one callback a line.
#include "CCliSession.h"
#include "NaviroControl.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Logs in to the embedded lobby service, lists the lobbies, joins "
                                                    "one, hosts and launches a room and opens the messenger, printing "
                                                    "every callback."));
    parser.addHelpOption();
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User name."), QStringLiteral("name"),
                                  QStringLiteral("Player1"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("text"),
                                      QStringLiteral("secret"));
    const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("Scenario file for the service."),
                                      QStringLiteral("file"));
    const QCommandLineOption lobby(QStringLiteral("lobby"), QStringLiteral("Lobby to join."), QStringLiteral("name"));
    const QCommandLineOption step(QStringLiteral("step"), QStringLiteral("Service ms per tick."), QStringLiteral("ms"),
                                  QStringLiteral("100"));
    const QCommandLineOption lobbyMs(QStringLiteral("lobby-ms"), QStringLiteral("Time in the lobby."),
                                     QStringLiteral("ms"), QStringLiteral("8000"));
    const QCommandLineOption refusals(QStringLiteral("refusals"), QStringLiteral("Show every login refusal first."));
    const QCommandLineOption noLaunch(QStringLiteral("no-launch"), QStringLiteral("Host the room but do not launch."));
    const QCommandLineOption realClock(QStringLiteral("real-clock"), QStringLiteral("Run on real time."));
    const QCommandLineOption journal(QStringLiteral("journal"), QStringLiteral("Print the call journal at the end."));
    parser.addOptions({user, password, scenario, lobby, step, lobbyMs, refusals, noLaunch, realClock, journal});
    parser.process(app);

    if (parser.isSet(scenario)) {
        QString sError;
        if (!NaviroControl::LoadScenarioFile(parser.value(scenario), &sError)) {
            std::fprintf(stderr, "%s\n", qPrintable(sError));
            return 2;
        }
    }
    // The demo game closes by itself unless told otherwise.
    if (qEnvironmentVariableIsEmpty("DEMOGAME_AUTOCLOSE_MS"))
        qputenv("DEMOGAME_AUTOCLOSE_MS", "300");

    SCliOptions options;
    options.sUser = parser.value(user);
    options.sPassword = parser.value(password);
    options.sLobby = parser.value(lobby);
    options.iStep = qMax(1, parser.value(step).toInt());
    options.iLobbyMs = qMax(0, parser.value(lobbyMs).toInt());
    options.bRefusals = parser.isSet(refusals);
    options.bLaunch = !parser.isSet(noLaunch);
    options.bRealClock = parser.isSet(realClock);
    QTextStream out(stdout);
    CCliSession session(options, out);
    const int iResult = session.Run();
    if (parser.isSet(journal))
        for (const QString& sLine : NaviroControl::Journal())
            out << "journal: " << sLine << '\n';
    return iResult;
}
