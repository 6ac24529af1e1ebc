#pragma once

// The euchre game object. Until the card table is in place the board is an
// empty table of the card table's size.

#include "CBaseGame.h"

#include <QWidget>

class CEuchre : public QWidget, public CBaseGame
{
public:
    explicit CEuchre(QWidget* pParent = nullptr);

    void Reserved() override {}
    QWidget* GetWidget() override { return this; }
    void HandleData(int32_t iType, CPayload* pPayload) override;
};
