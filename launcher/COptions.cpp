#include "COptions.h"
#include "ApplySkinLabelColors.h"
#include "CGUI.h"
#include "IPlatform.h"
#include "Platform.h"
#include "Trace.h"
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const char* const GROUP = "User";

// Check boxes with their keys: those read together at opening ("DisableTV" is read after the
// mode's suggestion), and the order of writing ("VerboseLogging" goes last, on its own).
struct SBoxKey {
    QCheckBox* Ui::Options::*pBox;
    const char* pKey;
};

const SBoxKey s_aLoadedBoxes[] = {
    {&Ui::Options::AutoLogin, "AutoLogin"},        {&Ui::Options::FlashGameRoom, "FlashGame"},
    {&Ui::Options::FlashIM, "FlashIM"},            {&Ui::Options::FlashLobby, "FlashLobby"},
    {&Ui::Options::SoundGameFull, "SoundFull"},    {&Ui::Options::SoundGameLaunch, "SoundLaunch"},
    {&Ui::Options::SoundIM, "SoundIM"},            {&Ui::Options::EnterSystem, "EnterExit"},
    {&Ui::Options::Emoticons, "Emoticons"},        {&Ui::Options::FilterBadWords, "BadWords"},
    {&Ui::Options::TimeStamps, "TimeStamps"},      {&Ui::Options::TimeStampsIM, "TimeStampsIM"},
    {&Ui::Options::GameRoomSounds, "GameRoomSounds"}, {&Ui::Options::SoundFriendOnline, "SoundFriendOnline"},
    {&Ui::Options::FriendInvites, "FriendInvites"},
};

const SBoxKey s_aSavedBoxes[] = {
    {&Ui::Options::AutoLogin, "AutoLogin"},        {&Ui::Options::FlashGameRoom, "FlashGame"},
    {&Ui::Options::FlashIM, "FlashIM"},            {&Ui::Options::FlashLobby, "FlashLobby"},
    {&Ui::Options::SoundGameFull, "SoundFull"},    {&Ui::Options::SoundGameLaunch, "SoundLaunch"},
    {&Ui::Options::SoundIM, "SoundIM"},            {&Ui::Options::EnterSystem, "EnterExit"},
    {&Ui::Options::Emoticons, "Emoticons"},        {&Ui::Options::FilterBadWords, "BadWords"},
    {&Ui::Options::TimeStamps, "TimeStamps"},      {&Ui::Options::TimeStampsIM, "TimeStampsIM"},
    {&Ui::Options::DisableTV, "DisableTV"},        {&Ui::Options::GameRoomSounds, "GameRoomSounds"},
    {&Ui::Options::SoundFriendOnline, "SoundFriendOnline"}, {&Ui::Options::FriendInvites, "FriendInvites"},
};

} // namespace

COptions::COptions(QWidget* pParent) : QDialog(pParent)
{
    TRACE_FUNC("COptions::COptions");
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    OptionsTab->setTabEnabled(3, false);

    // Out-of-range numbers are shown clamped by their controls; the store keeps them
    // until the user saves.
    IPlatform* pPlatform = Platform();
    for (const SBoxKey& box : s_aLoadedBoxes)
        (this->*box.pBox)->setChecked(pPlatform->GetBool(GROUP, box.pKey, false));
    // Automatic login stands only with the saved login, as the login dialog shows it.
    AutoLogin->setChecked(AutoLogin->isChecked() && pPlatform->GetBool(GROUP, "Save", false));
    ChatHistoryBuf->setValue(pPlatform->GetInt(GROUP, "ChatHistory", 0));
    horizontalSlider->setValue(pPlatform->GetInt(GROUP, "PerformanceMode", 0));
    VerboseLogging->setChecked(pPlatform->GetBool(GROUP, "VerboseLogging", false));

    // The stored box, not the level's suggestion, is shown at opening.
    SetModeLabel(horizontalSlider->value());
    DisableTV->setChecked(pPlatform->GetBool(GROUP, "DisableTV", false));

    const QString sCurrentSkin = CGUI::Instance()->GetSetting(GROUP, "Skin");
    for (const QString& sSkin : GetSkinList()) {
        if (sSkin.contains(QLatin1Char('.')))
            continue;
        Skin->addItem(sSkin);
        if (sSkin == sCurrentSkin) {
            Skin->setCurrentIndex(Skin->count() - 1);
            SetPreview(sSkin);
        }
    }

    for (int iSize : QFontDatabase::standardSizes())
        FontComboBox->addItem(QString::number(iSize));

    ApplySkinLabelColors(this);

    HoldTallestPage();

    connect(pushButton, &QPushButton::clicked, this, &COptions::procSaveSettings);
    connect(pushButton_2, &QPushButton::clicked, this, &COptions::close);
    connect(Skin, &QComboBox::textActivated, this, &COptions::SetPreview);
    connect(horizontalSlider, &QSlider::valueChanged, this, &COptions::SetModeLabel);
}

// The tab widget lays out its wrapped texts at the height its current page needs, and the
// dialog, of fixed size, grew and shrank from tab to tab: each page gets the tallest one's.
void COptions::HoldTallestPage()
{
    ensurePolished();
    const int iWidth = OptionsTab->sizeHint().expandedTo(OptionsTab->minimumSize()).width();
    const int iShown = OptionsTab->currentIndex();
    int iHeight = OptionsTab->minimumHeight();
    for (int iPage = 0; iPage < OptionsTab->count(); ++iPage) {
        OptionsTab->setCurrentIndex(iPage);
        iHeight = qMax(iHeight, OptionsTab->hasHeightForWidth() ? OptionsTab->heightForWidth(iWidth)
                                                                : OptionsTab->sizeHint().height());
    }
    OptionsTab->setCurrentIndex(iShown);
    OptionsTab->setMinimumHeight(iHeight);
}

COptions::~COptions()
{
    CGUI::Instance()->ClearOptionsWindow();
}

QStringList COptions::GetSkinList()
{
    // Letters of any script count as word characters, not only ASCII ones.
    static const QRegularExpression s_word(QStringLiteral("(\\w+\\d*)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QStringList aSkins;
    for (const QString& sEntry : QDir(QStringLiteral("Template")).entryList()) {
        if (s_word.match(sEntry).hasMatch())
            aSkins.append(sEntry);
    }
    return aSkins;
}

void COptions::SetPreview(const QString& sSkin)
{
    const QString sFolder = QStringLiteral("Template/") + sSkin;
    lblTableView->setPixmap(QPixmap(sFolder + QStringLiteral("/tableview.png")));
    lblListView->setPixmap(QPixmap(sFolder + QStringLiteral("/listview.png")));
}

void COptions::SetModeLabel(int iLevel)
{
    static const char* const s_aTexts[] = {
        QT_TR_NOOP("Current Mode: All Effects"),
        QT_TR_NOOP("Current Mode: Level 1 - No hover effects"),
        QT_TR_NOOP("Current Mode: Level 2 - Slower Refresh rates "),
        QT_TR_NOOP("Current Mode: Level 3 - Even slower refresh rates"),
        QT_TR_NOOP("Current Mode: Level 4 - More visual effects disabled"),
        QT_TR_NOOP("Current Mode: Level 5 - Aggressive Improvements"),
    };
    if (iLevel < 1 || iLevel > 6)
        return;
    lblMode->setText(tr(s_aTexts[iLevel - 1]));
    DisableTV->setChecked(iLevel >= 4);
}

void COptions::procSaveSettings()
{
    TRACE_FUNC("COptions::procSaveSettings");
    IPlatform* pPlatform = Platform();
    const QString sSkin = Skin->currentText();
    // With no skin to offer, the stored one is kept rather than replaced by nothing.
    const bool bHasSkin = !sSkin.isEmpty();
    const bool bSkinChanged = bHasSkin && sSkin != CGUI::Instance()->GetSetting(GROUP, "Skin");
    const bool bModeChanged = horizontalSlider->value() != pPlatform->GetInt(GROUP, "PerformanceMode", 0);
    const bool bVerboseChanged = VerboseLogging->isChecked() != pPlatform->GetBool(GROUP, "VerboseLogging", false);

    for (const SBoxKey& box : s_aSavedBoxes)
        pPlatform->SetBool(GROUP, box.pKey, (this->*box.pBox)->isChecked());
    // Ticked here, it logs in with the login saved from the next login on.
    if (AutoLogin->isChecked())
        pPlatform->SetBool(GROUP, "Save", true);
    pPlatform->SetInt(GROUP, "ChatHistory", ChatHistoryBuf->value());
    CGUI::Instance()->SetChatHistory(ChatHistoryBuf->value());
    pPlatform->SetInt(GROUP, "PerformanceMode", horizontalSlider->value());
    if (bHasSkin)
        pPlatform->SetString(GROUP, "Skin", sSkin.toLocal8Bit().constData());
    pPlatform->SetBool(GROUP, "VerboseLogging", VerboseLogging->isChecked());

    if (bSkinChanged || bModeChanged || bVerboseChanged) {
        QMessageBox* pBox = CGUI::Instance()->CreateMessageBox(
            this, tr("Kavo must be restarted for some of the changes to take effect.\n\nRestart Kavo now?"),
            windowTitle());
        // Kept after the answer, which is read from it before it goes.
        pBox->setAttribute(Qt::WA_DeleteOnClose, false);
        pBox->setIcon(QMessageBox::Question);
        pBox->setStandardButtons(QMessageBox::NoButton);
        QPushButton* pYes = pBox->addButton(tr("Yes"), QMessageBox::ActionRole);
        pBox->addButton(tr("No"), QMessageBox::ActionRole);
        // The GUI manager may close this dialog while the question runs.
        const QPointer<COptions> self(this);
        pBox->exec();
        if (!self)
            return;
        const bool bRestart = pBox->clickedButton() == pYes;
        pBox->close();
        pBox->deleteLater();
        if (bRestart)
            CGUI::Instance()->Logout(true);
    }
    done(0);
}
