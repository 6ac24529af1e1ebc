#pragma once
// Test control of the embedded lobby service inside the network stand-in.
//
// Everything here runs on the thread that polls the connections. The service
// starts with the built-in world on the real clock; a test usually begins with
//
//     NaviroControl::Reset();                 // built-in world, empty journal
//     NaviroControl::UseManualClock();        // time stands still until Advance()
//     NaviroControl::LoadScenario(text, &err) // optional: a world of its own
//
// and then drives the program, calling Advance(ms) to let time pass. Events are
// still delivered only inside the connections' Poll. The same scenario, the same
// calls and the same Advance steps always give the same events.
//
// Timing: the service answers a new connection after the scenario's
// "logindelay" (300 ms in the built-in world; "logindelay 0" answers at the
// first Poll). The built-in world's simulated players act every few seconds;
// "simulate 0" keeps them still. Scenario text and the command lines taken by
// Inject() are described in standins/naviro/SCENARIO.md.
#include <QString>
#include <QStringList>

#if defined(NAVIRO_LIBRARY)
#define NAVIRO_EXPORT __attribute__((visibility("default")))
#else
#define NAVIRO_EXPORT
#endif

namespace NaviroControl {

// Forget every open connection's pending events, the journal, the loaded
// scenario and the clock: back to the built-in world on the real clock.
NAVIRO_EXPORT void Reset();

// Replace the world with the one described by the scenario text (the built-in
// world is not kept). On a bad line nothing changes, false is returned and
// *pError (when given) names the source, the line and the fault.
NAVIRO_EXPORT bool LoadScenario(const QString& sText, QString* pError = nullptr,
                                const QString& sSource = QStringLiteral("scenario"));
// Same, read from a file; the error names the file.
NAVIRO_EXPORT bool LoadScenarioFile(const QString& sPath, QString* pError = nullptr);
// Add the scenario's lines to the current world (more lobbies, players, friends...).
NAVIRO_EXPORT bool ExtendScenario(const QString& sText, QString* pError = nullptr);

// Manual clock: time starts at 0 and moves only through Advance().
NAVIRO_EXPORT void UseManualClock(bool bOn = true);
NAVIRO_EXPORT void Advance(int iMilliseconds);
// Service time in milliseconds (manual or real).
NAVIRO_EXPORT qint64 Now();

// Simulated players chatting, coming and going, hosting rooms: on by default.
NAVIRO_EXPORT void SetSimulation(bool bOn);

// Run one command on every open connection it names, delivered at their next
// Poll, e.g. "login error 0x40000001", "lobby event 3", "lobby chat Ravel 0 hi",
// "room error 0x40000002", "im message Ravel hello", "im event 4".
// False (and *pError) for a command that cannot be read, or that names a player who
// is in none of the user's open lobbies (nothing is sent for him then).
NAVIRO_EXPORT bool Inject(const QString& sCommand, QString* pError = nullptr);

// Shorthands for the most used injections.
NAVIRO_EXPORT void InjectLoginError(int iCode);      // login and lobby-list connections
NAVIRO_EXPORT void InjectLobbyError(unsigned uCode); // lobby connections
NAVIRO_EXPORT void InjectLobbyEvent(int iCode, int iValue = 0);
NAVIRO_EXPORT void InjectRoomError(unsigned uCode);  // room connections
NAVIRO_EXPORT void InjectRoomEvent(unsigned uCode);
NAVIRO_EXPORT void InjectMessengerError(int iCode);
NAVIRO_EXPORT void InjectMessengerEvent(unsigned uCode, const QString& sPlayer = QString());

// Every call the program made into the library, oldest first, one line each, as
//   Name key=value key=value ...   e.g.
//   CreateILobbyListNetwork user="bob" password="pw" mode=0 client="Kavoria-GUI" version=106 server="..." port=14600
// Poll calls are left out unless JournalPolls(true).
NAVIRO_EXPORT QStringList Journal();
NAVIRO_EXPORT void ClearJournal();
NAVIRO_EXPORT void JournalPolls(bool bOn);

// Number of connections of a kind that are open now: "login", "list", "lobby", "room", "im".
NAVIRO_EXPORT int OpenConnections(const QString& sKind);

} // namespace NaviroControl
