/*
 * A dialog that edits one game's record. The constructor fills and bounds its fields from the
 * record and the lobby's rules. Save fills a zeroed GameDesc from the widgets, keeps the room's
 * password in step, sends the record through the lobby network and closes; opened from a room, it
 * also stores the values as the user's room defaults. Cancel closes with nothing sent.
 */
#include "CGameSettings.h"
#include "ApplySkinLabelColors.h"
#include "CFieldValidator.h"
#include "CGUI.h"
#include "CGameRoom.h"
#include "CLobby.h"
#include "FieldText.h"
#include "ILobbyNetwork.h"
#include "IPlatform.h"
#include "Platform.h"
#include <cstring>

namespace {

constexpr int STAFF_MAX_POPULATION = 100;

} // namespace

// m_iState is 0 for a new game that has no record.
CGameSettings::CGameSettings(CLobby* pLobby, int iGame, const GameDesc* pRecord, CGameRoom* pRoom, QWidget* pParent,
                             Qt::WindowFlags flags)
    : QDialog(pParent, flags), m_pLobby(pLobby), m_pGameRoom(pRoom), m_nGame(iGame),
      m_iState(pRecord ? pRecord->state : 0)
{
    setupUi(this);
    CFieldValidator::LimitTo<decltype(GameDesc::title)>(leGameTitle);
    CFieldValidator::LimitTo<decltype(GameDesc::password)>(lePassword);
    CFieldValidator::LimitTo<decltype(GameDesc::description)>(teGameDescription);
    // What is typed is kept as typed: markup in a description is text, not formatting.
    teGameDescription->setAcceptRichText(false);
    // A tab in a description is never wanted; Tab leaves the box as from every other field.
    teGameDescription->setTabChangesFocus(true);
    connect(pbSave, &QPushButton::clicked, this, &CGameSettings::Save);
    connect(pbCancel, &QPushButton::clicked, this, &CGameSettings::exitProc);
    setAttribute(Qt::WA_DeleteOnClose);

    const LobbyDescriptor& lobby = pLobby->GetLobbyRecord();
    // Any non-zero access counts as staff, who may set up to STAFF_MAX_POPULATION. For others, a
    // lobby with playersPerRoom 8 gives a range of 1 to 8, and one with 0 gives 1 to 1.
    const bool bStaff = pLobby->GetLocalPlayer()->access != 0;
    // A lobby that reports no room size still lets the host choose one player.
    sbGamePop->setRange(1, bStaff ? STAFF_MAX_POPULATION : qMax(1, int(lobby.playersPerRoom)));

    if (pRecord) {
        leGameTitle->setText(FieldText::Read(pRecord->title));
        teGameDescription->setPlainText(FieldText::Read(pRecord->description));
        lePassword->setText(FieldText::Read(pRecord->password));
        // QSpinBox clamps values to the range set above, so a record larger than this user may set
        // shows the limit, and that limit is what gets saved.
        sbGamePop->setValue(pRecord->maxPlayers);
        if (pRecord->clanOnly)
            ClanOnly->setChecked(true);
        if (pRecord->rated)
            Rated->setChecked(true);
        if (pRecord->antiCheat)
            AntiCheat->setChecked(true);
    } else {
        teGameDescription->clear();
    }
    // A disabled box keeps its state: a checked record stays checked, and BuildRecord still sends
    // it.
    if (lobby.antiCheat == 0)
        AntiCheat->setEnabled(false);
    if (lobby.rated == 0)
        Rated->setEnabled(false);

    ApplySkinLabelColors(this);
}

void CGameSettings::exitProc()
{
    done(0);
}

void CGameSettings::StoreDefaults(const QString& sPassword)
{
    IPlatform* pPlatform = Platform();
    auto key = [this](const char* pField) { return m_pLobby->RoomSettingKey(QLatin1String(pField)).toLocal8Bit(); };
    pPlatform->SetBool("Room", key("GameSettings").constData(), true);
    pPlatform->SetString("Room", key("GameTitle").constData(), leGameTitle->text());
    pPlatform->SetString("Room", key("GameDescription").constData(), teGameDescription->document()->toPlainText());
    // Save passes the password field's text as typed, before it is cut to fit the record.
    pPlatform->SetString("Room", key("GamePassword").constData(), sPassword);
    pPlatform->SetInt("Room", key("GamePop").constData(), sbGamePop->value());
    pPlatform->SetBool("Room", key("GameClanOnly").constData(), ClanOnly->checkState() == Qt::Checked);
    pPlatform->SetBool("Room", key("GameRated").constData(), Rated->checkState() == Qt::Checked);
    pPlatform->SetBool("Room", key("GameAntiCheat").constData(), AntiCheat->checkState() == Qt::Checked);
}

GameDesc CGameSettings::BuildRecord() const
{
    GameDesc desc;
    // The record is zeroed first so every byte it carries, padding and text tails included, is
    // defined before it is sent.
    std::memset(&desc, 0, sizeof desc);
    // The fields keep one unit for their terminating zero, and never half a character.
    FieldText::Write(desc.title, leGameTitle->text());
    FieldText::Write(desc.description, teGameDescription->document()->toPlainText());
    FieldText::Write(desc.password, lePassword->text());
    desc.maxPlayers = sbGamePop->value();
    desc.clanOnly = ClanOnly->checkState() == Qt::Checked ? 1 : 0;
    desc.rated = Rated->checkState() == Qt::Checked ? 1 : 0;
    desc.antiCheat = AntiCheat->checkState() == Qt::Checked ? 1 : 0;
    // Read from the stored field, so an empty password gives 0.
    desc.hasPassword = desc.password[0] != u'\0' ? 1 : 0;
    desc.state = m_iState;
    return desc;
}

void CGameSettings::Save()
{
    if (!m_pLobby) {
        done(0);
        return;
    }
    if (m_pGameRoom)
        StoreDefaults(lePassword->text());
    IPlatform* pPlatform = Platform();
    pPlatform->Log("Start GameDesc");
    const GameDesc desc = BuildRecord();
    // The room gets the password read back from the record, so it matches what the lobby is sent
    // even when the text was cut.
    if (m_pGameRoom)
        m_pGameRoom->SetPassword(FieldText::Read(desc.password));
    pPlatform->Log("Start UpdateGame");
    // Without a lobby network nothing is sent, but the dialog still closes.
    if (ILobbyNetwork* pNetwork = m_pLobby->GetLobbyNetwork())
        pNetwork->UpdateGame(m_nGame, &desc);
    pPlatform->Log("Finish UpdateGame");
    done(0);
}
