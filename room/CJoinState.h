#pragma once

class CLobby;

// What a room's Host/Join button can do for the local player, decided in one place
// for the list view's rows and the table view's boxes; each view words it its own way.
class CJoinState {
public:
    enum EKind {
        Free,       // no game: the player may host
        Closed,     // playing, and the lobby lets nobody into a running game
        Full,       // as many players as the game takes
        ClanOnly,   // open to the host's clan only
        Open        // anybody may join
    };

    CJoinState(CLobby& lobby, int iGame);

    EKind m_eKind = Free;
    bool m_bEnabled = true;     // the button may be pressed
    bool m_bPlaying = false;    // the game has started
    bool m_bInside = false;     // the local player is in this game
    bool m_bOwnGame = false;    // ... and is its host
    int m_iPlayers = 0;
    int m_iMaxPlayers = 0;
};
