#include "CEuchre.h"

#include "CGameFactory.h"
#include "CPayload.h"

#include <QLabel>
#include <QVBoxLayout>

CEuchre::CEuchre(QWidget* pParent)
    : QWidget(pParent)
{
    setObjectName(QStringLiteral("CardGame"));
    setFixedSize(578, 429);
    auto* pLayout = new QVBoxLayout(this);
    auto* pLabel = new QLabel(QStringLiteral("Euchre"), this);
    pLabel->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pLabel);
}

void CEuchre::HandleData(int32_t iType, CPayload* pPayload)
{
    Log("CEuchre::HandleData. type = 0x%x len = %d", static_cast<unsigned>(iType),
        pPayload ? pPayload->Length() : 0);
    CBaseGame::HandleData(iType, pPayload);
}

IGame* NewIGame()
{
    return new CEuchre;
}

int32_t GetIGameVersion()
{
    return 0x30002;
}
