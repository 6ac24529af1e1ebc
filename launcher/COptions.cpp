#include "COptions.h"
#include "ApplySkinLabelColors.h"
#include "CGUI.h"
#include "CSetting.h"
#include "IFactory.h"
#include "IPlatform.h"
#include "Platform.h"
#include "Settings.h"
#include "Trace.h"
#include <QAbstractButton>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

namespace {

// When a control is filled from its setting: with the others at opening, after the mode's
// suggestion (so the stored box wins), or by choosing among the listed skins.
enum ELoad { AT_OPENING, AFTER_MODE, FROM_LIST };

template <auto pMember>
QWidget* Control(Ui::Options& form)
{
    return form.*pMember;
}

// Every control with its setting, in the order of writing (verbose logging goes last).
struct SControl {
    QWidget* (*pControl)(Ui::Options&);
    const CSetting* pSetting;
    ELoad eLoad;
    bool bAsksRestart;
};

const SControl s_aControls[] = {
    {Control<&Ui::Options::AutoLogin>, &Settings::AutoLogin, AT_OPENING, false},
    {Control<&Ui::Options::FlashGameRoom>, &Settings::FlashGame, AT_OPENING, false},
    {Control<&Ui::Options::FlashIM>, &Settings::FlashIM, AT_OPENING, false},
    {Control<&Ui::Options::FlashLobby>, &Settings::FlashLobby, AT_OPENING, false},
    {Control<&Ui::Options::SoundGameFull>, &Settings::SoundFull, AT_OPENING, false},
    {Control<&Ui::Options::SoundGameLaunch>, &Settings::SoundLaunch, AT_OPENING, false},
    {Control<&Ui::Options::SoundIM>, &Settings::SoundIM, AT_OPENING, false},
    {Control<&Ui::Options::EnterSystem>, &Settings::EnterExit, AT_OPENING, false},
    {Control<&Ui::Options::Emoticons>, &Settings::Emoticons, AT_OPENING, false},
    {Control<&Ui::Options::FilterBadWords>, &Settings::BadWords, AT_OPENING, false},
    {Control<&Ui::Options::TimeStamps>, &Settings::TimeStamps, AT_OPENING, false},
    {Control<&Ui::Options::TimeStampsIM>, &Settings::TimeStampsIM, AT_OPENING, false},
    {Control<&Ui::Options::DisableTV>, &Settings::DisableTV, AFTER_MODE, false},
    {Control<&Ui::Options::GameRoomSounds>, &Settings::GameRoomSounds, AT_OPENING, false},
    {Control<&Ui::Options::SoundFriendOnline>, &Settings::SoundFriendOnline, AT_OPENING, false},
    {Control<&Ui::Options::FriendInvites>, &Settings::FriendInvites, AT_OPENING, false},
    {Control<&Ui::Options::ChatHistoryBuf>, &Settings::ChatHistory, AT_OPENING, false},
    {Control<&Ui::Options::horizontalSlider>, &Settings::PerformanceMode, AT_OPENING, true},
    {Control<&Ui::Options::Skin>, &Settings::Skin, FROM_LIST, true},
    {Control<&Ui::Options::VerboseLogging>, &Settings::VerboseLogging, AT_OPENING, true},
};

QVariant Stored(const CSetting& setting)
{
    switch (setting.Type()) {
    case CSetting::BOOL: return setting.Bool(Platform());
    case CSetting::INT: return setting.Int(Platform());
    case CSetting::TEXT: break;
    }
    return setting.Text(Platform());
}

// What a control shows, typed as its setting reads; an empty text is no choice.
QVariant Shown(QWidget* pControl)
{
    if (const QAbstractButton* pBox = qobject_cast<QAbstractButton*>(pControl))
        return pBox->isChecked();
    if (const QSpinBox* pSpin = qobject_cast<QSpinBox*>(pControl))
        return pSpin->value();
    if (const QAbstractSlider* pSlider = qobject_cast<QAbstractSlider*>(pControl))
        return pSlider->value();
    const QString sText = qobject_cast<QComboBox*>(pControl)->currentText();
    return sText.isEmpty() ? QVariant() : QVariant(sText);
}

// Out-of-range numbers are shown clamped by their controls; the store keeps them until the
// user saves.
void Show(QWidget* pControl, const QVariant& value)
{
    if (QAbstractButton* pBox = qobject_cast<QAbstractButton*>(pControl))
        pBox->setChecked(value.toBool());
    else if (QSpinBox* pSpin = qobject_cast<QSpinBox*>(pControl))
        pSpin->setValue(value.toInt());
    else if (QAbstractSlider* pSlider = qobject_cast<QAbstractSlider*>(pControl))
        pSlider->setValue(value.toInt());
}

// The stored text, or none while the key is missing.
QVariant StoredText(const CSetting& setting)
{
    return setting.IsStored(Platform()) ? QVariant(setting.Text(Platform())) : QVariant();
}

// The text that saving value stores, as StoredText reads it back.
QVariant TextStored(const CSetting& setting, const QVariant& value)
{
    switch (setting.Type()) {
    case CSetting::BOOL: return QString::number(value.toBool() ? 1 : 0);
    case CSetting::INT: return QString::number(value.toInt());
    case CSetting::TEXT: break;
    }
    return QString::fromLocal8Bit(value.toString().toLocal8Bit());
}

void Store(const CSetting& setting, const QVariant& value)
{
    switch (setting.Type()) {
    case CSetting::BOOL: setting.SetBool(Platform(), value.toBool()); break;
    case CSetting::INT: setting.SetInt(Platform(), value.toInt()); break;
    case CSetting::TEXT: setting.SetText(Platform(), value.toString().toLocal8Bit().constData()); break;
    }
}

} // namespace

COptions::COptions(QWidget* pParent) : QDialog(pParent)
{
    TRACE_FUNC("COptions::COptions");
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral("kavo.png")));
    OptionsTab->setTabEnabled(3, false);

    for (const SControl& control : s_aControls)
        m_aOpened << StoredText(*control.pSetting);

    for (const SControl& control : s_aControls)
        if (control.eLoad == AT_OPENING)
            Show(control.pControl(*this), Stored(*control.pSetting));
    // Automatic login stands only with the saved login, as the login dialog shows it; shown
    // off while stored on, it is saved as shown.
    if (AutoLogin->isChecked() && !Settings::Save.Bool(Platform())) {
        AutoLogin->setChecked(false);
        for (qsizetype i = 0; i < m_aOpened.size(); ++i)
            if (*s_aControls[i].pSetting == Settings::AutoLogin)
                m_aOpened[i] = QVariant();
    }

    // The stored box, not the level's suggestion, is shown at opening.
    SetModeLabel(horizontalSlider->value());
    for (const SControl& control : s_aControls)
        if (control.eLoad == AFTER_MODE)
            Show(control.pControl(*this), Stored(*control.pSetting));

    const QString sCurrentSkin = CGUI::Instance()->GetSetting(Settings::Skin);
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
    // The keys start on the first control, the tab bar.
    OptionsTab->tabBar()->setFocus(Qt::OtherFocusReason);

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

void COptions::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // The focus shows as after a Tab: opened from a menu or a shortcut, nothing else
    // told the user where the keys were. A click hides it again, as everywhere.
    setAttribute(Qt::WA_KeyboardFocusChange);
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
    // Another copy of the program may have saved settings since this dialog opened: only
    // what would store otherwise than the file held then is written (what the user
    // changed, and what the dialog could not show as stored: a missing key, a number out
    // of range), so the other copy's values stand. With no skin to offer, the stored one
    // is kept rather than replaced by nothing.
    QList<const SControl*> aWritten;
    qsizetype iControl = 0;
    for (const SControl& control : s_aControls) {
        const QVariant shown = Shown(control.pControl(*this));
        const QVariant opened = m_aOpened.value(iControl++);
        if (shown.isValid() && TextStored(*control.pSetting, shown) != opened)
            aWritten << &control;
    }
    // Noted before anything is written.
    bool bAsksRestart = false;
    for (const SControl* pControl : std::as_const(aWritten))
        bAsksRestart = bAsksRestart || (pControl->bAsksRestart && Shown(pControl->pControl(*this)) != Stored(*pControl->pSetting));

    // The windows that show a setting follow it by themselves (CSettingNotifier).
    for (const SControl* pControl : std::as_const(aWritten)) {
        const QVariant shown = Shown(pControl->pControl(*this));
        Store(*pControl->pSetting, shown);
        // Ticked here, it logs in with the login saved from the next login on.
        if (*pControl->pSetting == Settings::AutoLogin && shown.toBool())
            Settings::Save.SetBool(Platform(), true);
    }
    // The save is one step: its settings go to the file together once the event loop
    // turns, by the store's writer, and a failure is told when the writer is done.

    if (bAsksRestart) {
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
