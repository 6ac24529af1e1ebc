// A game plug-in: a board on which the room's members pass notes to each other as game
// messages. Its game id is "notepass", so it goes in Games/notepass/notepass.so and is
// loaded by the lobbies whose game id that is.
//
// Built alone (PLUGINS.md): g++ -std=c++20 -shared -fPIC -fvisibility=hidden
//   -I<source>/interfaces $(pkg-config --cflags Qt6Widgets) NotePass.cpp
//   $(pkg-config --libs Qt6Widgets) -o <program folder>/Games/notepass/notepass.so
#include "CPayload.h"
#include "IGame.h"
#include "IGameFactory.h"
#include "IGameHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The one message of this game: a note, as a string (its byte count, then its UTF-8 bytes).
constexpr int32_t kNote = 0x4E50;

class CNotePassGame;

// The board the room shows. The room owns it; it holds its game only while the game lives.
class CNoteBoard final : public QWidget {
public:
    explicit CNoteBoard(CNotePassGame* pGame);
    void Detach() { m_pGame = nullptr; }
    void ShowNote(const QString& sNote) { m_pReceived->setText(tr("Last note: %1").arg(sNote)); }

private:
    void Pass();

    CNotePassGame* m_pGame;
    QLabel* m_pReceived;
    QLineEdit* m_pNote;
};

class CNotePassGame final : public IGame {
public:
    explicit CNotePassGame(IGameHost* pHost) : m_pHost(pHost), m_pBoard(new CNoteBoard(this))
    {
        m_pHost->ShowMessage("Note Pass ready");
    }

    void Release() override
    {
        if (m_pBoard)
            m_pBoard->Detach();
        delete this;
    }
    void Reserved() override {}
    QWidget* GetWidget() override { return m_pBoard; }
    // The payload is the room's and is gone once this returns: what is kept is copied.
    void HandleData(int32_t iType, CPayload* pPayload) override
    {
        if (iType != kNote || !pPayload || !m_pBoard)
            return;
        m_pBoard->ShowNote(QString::fromStdString(pPayload->ReadString()));
    }

    void SendNote(const QString& sNote)
    {
        const QByteArray aNote = sNote.toUtf8().left(CPayload::kMaxStringLength);
        CPayload payload;
        payload.WriteInt(int32_t(aNote.size()));
        payload.WriteBytes(aNote.constData(), int32_t(aNote.size()));
        m_pHost->SendData(kNote, &payload);
        m_pHost->Log("NotePass: note sent");
    }

private:
    ~CNotePassGame() = default;
    IGameHost* m_pHost;
    QPointer<CNoteBoard> m_pBoard;
};

CNoteBoard::CNoteBoard(CNotePassGame* pGame) : m_pGame(pGame)
{
    setObjectName(QStringLiteral("NotePassBoard"));
    // Plain widgets: the program's skin gives them its colours and fonts.
    m_pReceived = new QLabel(tr("No note yet"), this);
    m_pReceived->setObjectName(QStringLiteral("ReceivedNote"));
    m_pReceived->setTextFormat(Qt::PlainText); // a note is text, never markup
    m_pNote = new QLineEdit(this);
    m_pNote->setObjectName(QStringLiteral("Note"));
    QPushButton* pPass = new QPushButton(tr("Pass"), this);
    pPass->setObjectName(QStringLiteral("PassNote"));
    QHBoxLayout* pRow = new QHBoxLayout;
    pRow->addWidget(m_pNote, 1);
    pRow->addWidget(pPass);
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pReceived);
    pLayout->addLayout(pRow);
    // The room makes the board area as large as the board is when the room takes it.
    resize(360, 90);
    connect(pPass, &QPushButton::clicked, this, &CNoteBoard::Pass);
    connect(m_pNote, &QLineEdit::returnPressed, this, &CNoteBoard::Pass);
}

void CNoteBoard::Pass()
{
    if (!m_pGame || m_pNote->text().isEmpty())
        return;
    m_pGame->SendNote(m_pNote->text());
    m_pNote->clear();
}

class CNotePassFactory final : public IGameFactory {
public:
    void Release() override { delete this; }
    int32_t GetVersion() override { return 0x10000; }
    IGame* CreateGame(IGameHost* pHost) override { return pHost ? new CNotePassGame(pHost) : nullptr; }
    bool HasBoard() override { return true; }

private:
    ~CNotePassFactory() = default;
};

} // namespace

// Called when a lobby of this game opens; the lobby releases the factory when it closes.
IGameFactory* CreateIGameFactory()
{
    return new CNotePassFactory;
}
