/*
 * Builds the demo game's window from KAVORIA_ environment variables: the player's name, the role,
 * the host address, a newline-separated player list and the local player's index. The player picks
 * won, lost or draw. Any close of the window, by the button, by the timer or otherwise, goes
 * through closeEvent, which writes the pick once to the file named by KAVORIA_RESULT_FILE.
 */
#include "CDemoGame.h"
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

CDemoGame::CDemoGame()
{
    const QString sRole = qEnvironmentVariable("KAVORIA_ROLE");
    m_sPlayer = qEnvironmentVariable("KAVORIA_PLAYER");
    const QString sHost = qEnvironmentVariable("KAVORIA_HOST_ADDRESS");
    // Empty entries are dropped, so a trailing newline adds no row. The first entry is shown as
    // the host.
    const QStringList players = qEnvironmentVariable("KAVORIA_PLAYERS").split(u'\n', Qt::SkipEmptyParts);
    // The value is 0 when the variable is unset or not a number, so the first (host) row is then
    // the one in bold.
    const int iLocal = qEnvironmentVariableIntValue("KAVORIA_LOCAL_INDEX");

    setWindowTitle(tr("Kavoria Demo Game - %1").arg(m_sPlayer));
    auto* pLayout = new QVBoxLayout(this);
    // Texts from the lobby are shown as plain text, never as markup.
    auto* pWho = new QLabel(this);
    pWho->setTextFormat(Qt::PlainText);
    pWho->setText(tr("You are %1").arg(m_sPlayer));
    pLayout->addWidget(pWho);
    auto* pWhere = new QLabel(this);
    pWhere->setTextFormat(Qt::PlainText);
    pWhere->setObjectName(QStringLiteral("hostAddress"));
    // Any role other than "host", an empty one too, shows the host address.
    pWhere->setText(sRole == QLatin1String("host") ? tr("You host this game.")
                                                   : tr("Host address: %1").arg(sHost));
    pLayout->addWidget(pWhere);
    auto* pList = new QListWidget(this);
    pList->setObjectName(QStringLiteral("players"));
    for (int i = 0; i < players.size(); ++i) {
        auto* pItem = new QListWidgetItem(i == 0 ? tr("%1 (host)").arg(players.at(i)) : players.at(i), pList);
        if (i == iLocal) {
            QFont font = pItem->font();
            font.setBold(true);
            pItem->setFont(font);
        }
    }
    pLayout->addWidget(pList);
    m_pOutcome = new QButtonGroup(this);
    const char* const outcomes[] = {"won", "lost", "draw"};
    // The button ids 0 to 2 are the indexes into outcomes that WriteResult uses to turn the
    // checked button back into a word.
    for (int i = 0; i < 3; ++i) {
        auto* pButton = new QRadioButton(tr("I %1").arg(QLatin1String(outcomes[i])), this);
        pButton->setChecked(i == 0);
        m_pOutcome->addButton(pButton, i);
        pLayout->addWidget(pButton);
    }
    auto* pQuit = new QPushButton(tr("Leave the game"), this);
    connect(pQuit, &QPushButton::clicked, this, &QWidget::close);
    pLayout->addWidget(pQuit);

    // For unattended runs: close by itself after the given time.
    const int iAutoClose = qEnvironmentVariableIntValue("DEMOGAME_AUTOCLOSE_MS");
    // A value of 0 or less, or one that is unset or unreadable, leaves the window open until it is
    // closed.
    if (iAutoClose > 0)
        QTimer::singleShot(iAutoClose, this, &QWidget::close);
}

void CDemoGame::WriteResult()
{
    // The flag makes a second close event write nothing, so the first pick stands.
    if (m_bWritten)
        return;
    m_bWritten = true;
    const QString sPath = qEnvironmentVariable("KAVORIA_RESULT_FILE");
    if (sPath.isEmpty())
        return;
    const char* const outcomes[] = {"won", "lost", "draw"};
    // checkedId is -1 when no button is checked, and qBound maps that to 0, "won".
    const int iOutcome = qBound(0, m_pOutcome->checkedId(), 2);
    QFile file(sPath);
    // Truncate replaces any earlier content. If the file cannot be opened, nothing is written and
    // nothing is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write("player=" + m_sPlayer.toUtf8() + '\n');
        file.write(QByteArray("result=") + outcomes[iOutcome] + '\n');
        file.write(QByteArray("score=") + QByteArray::number(iOutcome == 0 ? 3 : iOutcome == 2 ? 1 : 0) + '\n');
    }
}

void CDemoGame::closeEvent(QCloseEvent* pEvent)
{
    // The result is written before the event is accepted.
    WriteResult();
    pEvent->accept();
}
