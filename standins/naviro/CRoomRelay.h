#pragma once
// The room service's game data: in a lobby without a game server of its own (the
// euchre dealer is one), what a member's game sends goes to every other member's
// room as it was sent.
class CPayload;
class CRoomConnection;

class CRoomRelay {
public:
    static void DataIn(CRoomConnection& room, int iType, const CPayload* pPayload);
};
