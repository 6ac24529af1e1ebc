#pragma once

// The euchre game object: the card table, driven by the euchre server's messages.

#include "CCardGame.h"

class CEuchre : public CCardGame
{
public:
    explicit CEuchre(QWidget* pParent = nullptr) : CCardGame(pParent) {}

    void HandleData(int32_t iType, CPayload* pPayload) override;
};
