#pragma once
// Every code that crosses the boundary to the network and launch libraries, declared once:
// the program and the stand-ins both compile these, so neither side can drift alone.
#include <QString>
#include <QtGlobal>

// ILobbyListGUI::LobbyListEvent: progress of the login and lobby-list connections.
enum {
    LoginConnectionSuccess = 0,
    LLNE_LobbyListFinished = 1,     // the login is complete, or the lobby list is
};

// ILobbyGUI::NetworkEvent.
enum {
    LNE_Connected = 0,
    LNE_RefreshLobbyStateStart = 1,
    LNE_RefreshLobbyStateEnd = 2,
    LNE_ConnectionLost = 3,         // handled as NetworkError(ERR_ConnectionLost)
};

// ILobbyGUI::PlayerField: which figure of a player changed.
enum {
    PF_Ping = 0,
    PF_State = 1,                   // 1 playing
    PF_Rating = 2,
    PF_Wins = 3,
    PF_Losses = 4,
    PF_Incs = 5,
    PF_Streak = 6,
    PF_Muted = 7,                   // any value but 0 is muted
};
// ILobbyGUI::GameField: the game's state (0 waiting, 1 playing); ILobbyGUI::LobbyField: the lobby is silenced.
enum { GF_State = 0 };
enum { LF_Silenced = 0 };
// LeaveRecord::kind of ILobbyGUI::PlayerDisconnect; any other value: the player left on his own.
enum { LEAVE_KickedByServer = 1, LEAVE_KickedByPlayer = 2, LEAVE_Banned = 3 };

// IIMGUI::NetworkEvent; the player argument names whom 2, 3 and 5 are about.
enum {
    IMNE_ConnectionSuccess = 0,
    IMNE_SyncCompleted = 1,
    IMNE_AddFriendBadName = 2,
    IMNE_UnableToDeliverMessage = 3,
    IMNE_ConnectionLost = 4,        // handled as NetworkError(ERR_ConnectionLost)
    IMNE_FriendListFull = 5,
};

// Presence of a friend (CIMPlayerInfo::presence, IIMGUI::FriendField) and IIMNetwork::SetStatus;
// Offline is only ever reported, never set.
enum { IMP_Online = 0, IMP_Away = 1, IMP_DoNotDisturb = 2, IMP_Offline = 3 };
// IIMGUI::FriendField: the only field the messenger reports.
enum { IMF_Presence = 0 };
// A private message: its buffer in UTF-16 units, the terminating zero included (799 units of text).
enum { IM_MessageUnits = 800 };

// Errors of the login, lobby-list, lobby and messenger connections (LobbyListError, NetworkError).
// 0x4... are the service's refusals; 0x5... are raised by the client side itself.
enum : int {
    ERR_Service = 0x40000000,
    ERR_BadPassword = 0x40000001,
    ERR_BadVersion = 0x40000002,    // login: the update question; lobby: "Bad client version."
    ERR_AccountBanned = 0x40000003, // on the login connection
    ERR_LobbyFull = 0x40000003,     // the same code on a lobby connection
    ERR_AddressBanned = 0x40000004,
    ERR_ConnectionLost = 0x50000000,
    ERR_ConnectionRefused = 0x274d, // the socket layer found nobody listening
};
// A login failure below this (taken as a signed value) is told as a firewall problem.
enum : int { ERR_FirstPlainNetworkError = 0x10000101 };

// IGameRoomGUI::NetworkEvent: the join is confirmed; other codes are only logged.
enum { GRNE_Joined = 0 };
// IGameRoomGUI::NetworkError: why a room refused the join or ended it.
enum {
    GRE_BadPassword = 0,
    GRE_GameFull = 1,
    GRE_ClanOnly = 2,
    GRE_Kicked = 3,                 // also the lobby's own verdict when a refresh drops the player
    GRE_GameStarted = 5,
};
// IGRNetwork::SetStatus.
enum {
    GRS_HostLaunching = 0,
    GRS_GameRunning = 1,
    GRS_BackInRoom = 2,
    GRS_LaunchAgain = 3,
};

// ILauncherListener::LauncherEvent.
enum { LE_GameRunning = 0, LE_GameTerminated = 1 };
// The error of ILaunch::CreateLauncher; every other value is an unknown failure.
enum { LAUNCH_ERR_NETWORK = 0, LAUNCH_ERR_NOT_INSTALLED = 1 };

// A code as the message boxes show it: lower-case hexadecimal right-aligned in 8 characters,
// padded with blanks. Pass the code with the type it arrived in: an int shows a minus sign
// and its magnitude when negative, an unsigned shows its 8 digits.
inline QString FormatServiceCode(qint64 iCode)
{
    return QStringLiteral("%1").arg(iCode, 8, 16, QLatin1Char(' '));
}
