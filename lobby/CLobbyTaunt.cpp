// Taunts: a game-room line that is a number plays the game's sound of that number.
#include "CGUI.h"
#include "CLobby.h"
#include "CSound.h"
#include <QFileInfo>

void CLobby::PlayTaunt(const QString& sText)
{
    // The id is the window's checked one (a plain word, or empty), so it can't leave
    // the taunt folder.
    QString sFolder = GetGameId();
    if (sFolder.isEmpty())
        return;
    if (sFolder == QLatin1String("sg1x"))
        sFolder = QStringLiteral("sg1");
    else if (sFolder == QLatin1String("sg2trial") || sFolder == QLatin1String("sg2x"))
        sFolder = QStringLiteral("sg2");
    const int iBlank = int(sText.indexOf(QLatin1Char(' ')));
    bool bOk = false;
    const int iTaunt = (iBlank < 0 ? sText : sText.left(iBlank)).toInt(&bOk, 10);
    if (!bOk || iTaunt < 1 || iTaunt > 999)
        return;
    const QFileInfo file(QStringLiteral("Resources/Taunts/%1/%2.wav").arg(sFolder, QString::number(iTaunt)));
    if (!file.isFile())
        return;
    if (!m_pTauntSound)
        m_pTauntSound = new CSound(QString(), this);
    m_pTauntSound->SetFile(file.absoluteFilePath());
    CGUI::Instance()->PlaySound(m_pTauntSound);
}
