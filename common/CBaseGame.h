#pragma once

// The common base of game objects in game plug-ins: keeps the room's host and
// the local player's name and handles the messages every game shares.

#include "CardGameMessages.h"
#include "IGame.h"
#include "IGameHost.h"

#include <QString>

class CBaseGame : public IGame
{
public:
    CBaseGame() = default;
    CBaseGame(const CBaseGame&) = delete;
    CBaseGame& operator=(const CBaseGame&) = delete;

    // The game lives as long as its widget, which the room's board area owns.
    void Release() override {}
    void HandleData(int32_t iType, CPayload* pPayload) override;

    virtual ~CBaseGame();
    // Binds the game to its room; false leaves the game unusable.
    virtual bool Init(IGameHost* pHost);

    // printf-style; one host log line for each line of the text, at most 511 characters in all.
    void Log(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    IGameHost* GetHost() const { return m_pHost; }
    const QString& GetLocalPlayerName() const { return m_sLocalName; }

protected:
    IGameHost* m_pHost = nullptr;
    QString m_sLocalName;
};
