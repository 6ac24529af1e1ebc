// The settings dialog against the real settings store: every key read on opening and written
// on saving, nothing written on cancelling, clamped numbers, skins with previews, mode texts
// and the restart question.
#include "CGUI.h"
#include "COptions.h"
#include "CPlatform.h"
#include "CTestEnvironment.h"
#include "IPlatform.h"
#include "TestBoxes.h"
#include "UnwritableStore.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Pairs a check box's object name with the key it uses in the "User" group. The two names differ
// for several boxes, for example EnterSystem with EnterExit and FilterBadWords with BadWords.
struct SKey {
    const char* pControl;
    const char* pKey;
};

// Every check box with its key, as the dialog reads and writes them.
const SKey s_aBoxes[] = {
    {"AutoLogin", "AutoLogin"},         {"EnterSystem", "EnterExit"},
    {"Emoticons", "Emoticons"},         {"GameRoomSounds", "GameRoomSounds"},
    {"FilterBadWords", "BadWords"},     {"TimeStamps", "TimeStamps"},
    {"FlashGameRoom", "FlashGame"},     {"FlashLobby", "FlashLobby"},
    {"SoundGameFull", "SoundFull"},     {"SoundGameLaunch", "SoundLaunch"},
    {"SoundIM", "SoundIM"},             {"SoundFriendOnline", "SoundFriendOnline"},
    {"FlashIM", "FlashIM"},             {"FriendInvites", "FriendInvites"},
    {"TimeStampsIM", "TimeStampsIM"},   {"DisableTV", "DisableTV"},
    {"VerboseLogging", "VerboseLogging"},
};

// Every test reads and writes through this one platform object of the test environment, so a value
// set in a test is the value the dialog reads on opening.
IPlatform* Platform()
{
    return CTestEnvironment::Instance()->GetPlatform();
}

// Returns "<missing>" when the key is absent, so a test can tell a stored "0" or empty text from
// no key at all. GetString runs first, but its result is used only when Contains finds the key.
QString Stored(const char* pKey)
{
    QString sValue;
    Platform()->GetString("User", pKey, &sValue);
    return Platform()->Contains("User", pKey) ? sValue : QStringLiteral("<missing>");
}

// Answers the restart question when it comes up, and notes what it asked.
class CQuestionAnswerer : public QObject {
public:
    // A zero-interval timer fires on every pass of any event loop, including the loop a modal
    // message box runs while it blocks. That lets Poll see and answer the box from inside the call
    // that opened it. The timer is a member, so it stops when the answerer leaves scope.
    explicit CQuestionAnswerer(const QString& sAnswer) : m_sAnswer(sAnswer)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }

    // Does nothing until the active modal widget is a QMessageBox. It then records what the box
    // shows and clicks the button whose text equals the answer. If no button matches, the box
    // stays up and the next tick records it again.
    void Poll()
    {
        QMessageBox* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox)
            return;
        // One increment per tick that finds a box. With a matching answer the box closes on its
        // first tick, so this equals the number of questions asked.
        ++m_iAsked;
        m_sText = pBox->text();
        m_sTitle = pBox->windowTitle();
        m_icon = pBox->icon();
        m_bDeleteOnClose = pBox->testAttribute(Qt::WA_DeleteOnClose);
        m_bParentIsOptions = qobject_cast<COptions*>(pBox->parentWidget()) != nullptr;
        for (QAbstractButton* pButton : pBox->buttons()) {
            m_aButtons << pButton->text();
            // Starts true and is and-ed over every button, so it stays true only if each button
            // has ActionRole.
            m_bActionRoles = m_bActionRoles && pBox->buttonRole(pButton) == QMessageBox::ActionRole;
        }
        for (QAbstractButton* pButton : pBox->buttons()) {
            if (pButton->text() == m_sAnswer) {
                pButton->click();
                return;
            }
        }
    }

    // The text of the button to click, compared exactly with each button's text, for example "Yes"
    // or "No".
    QString m_sAnswer;
    QTimer m_timer;
    // Stays 0 when no question came up; the tests compare it with 0 or 1.
    int m_iAsked = 0;
    QString m_sText;
    QString m_sTitle;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    QStringList m_aButtons;
    // Starts true, so a box with no buttons would also leave it true.
    bool m_bActionRoles = true;
    bool m_bParentIsOptions = false;
    // Starts true, so a test that expects false passes only if a box was actually seen and read.
    bool m_bDeleteOnClose = true;
};

// A program folder of its own for the skin tests: "Template" with the given entries.
class CTemplateFolder {
public:
    // Builds a temporary program folder holding "Template". Entries ending in '/' become skin
    // folders and other entries become empty files. Folders whose names start with "Vivid" get the
    // two preview pictures copied from the real Template/Vivid. The temporary folder is then made
    // current, so relative "Template" paths resolve inside it.
    explicit CTemplateFolder(const QStringList& aEntries) : m_sSaved(QDir::currentPath())
    {
        QDir root(m_dir.path());
        root.mkdir(QStringLiteral("Template"));
        const QDir vivid(CTestEnvironment::Instance()->Folder() + QStringLiteral("/Template/Vivid"));
        for (const QString& sEntry : aEntries) {
            if (sEntry.endsWith(QLatin1Char('/'))) {
                const QString sSkin = QStringLiteral("Template/") + sEntry.chopped(1);
                root.mkpath(sSkin);
                // The check is case-sensitive, so "vivid2/" gets no pictures while "Vivid/" does.
                if (sEntry.startsWith(QLatin1String("Vivid"))) {
                    for (const char* pFile : {"tableview.png", "listview.png"})
                        QFile::copy(vivid.filePath(QLatin1String(pFile)), root.filePath(sSkin + QLatin1Char('/') + QLatin1String(pFile)));
                }
            } else {
                QFile file(root.filePath(QStringLiteral("Template/") + sEntry));
                // Opening for writing creates the file empty; only its presence as a non-folder
                // entry matters.
                file.open(QIODevice::WriteOnly);
            }
        }
        QDir::setCurrent(m_dir.path());
    }
    // Restores the saved current folder in the destructor body, which runs before the member
    // QTemporaryDir removes its folder.
    ~CTemplateFolder() { QDir::setCurrent(m_sSaved); }

private:
    QTemporaryDir m_dir;
    QString m_sSaved;
};

} // namespace

// Each private slot is a test run in order by QTest; a slot ending in _data fills the rows for the
// slot of the same name, which runs once per row.
class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnlyThroughShowSettings();
    void form();
    void keysByTheForm_data();
    void keysByTheForm();
    void readsEachBox_data();
    void readsEachBox();
    void writesEachBox_data();
    void writesEachBox();
    void autoLoginStandsWithSaveLogin_data();
    void autoLoginStandsWithSaveLogin();
    void missingKeys();
    void numbersClamped_data();
    void numbersClamped();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void anotherCopysSaveStands();
    void unwritableStoreIsTold_data();
    void unwritableStoreIsTold();
    void unreadableStoreIsTold_data();
    void unreadableStoreIsTold();
    void notAFileIsTold();
    void storeFailureStandsOverSettings();
    void noticeBeforeAnyWindowStaysOnTop();
    void noticeBeforeAnyWindowStaysAboveEachWindow();
    void modeLabel_data();
    void modeLabel();
    void storedDisableTVWinsAtOpening();
    void restartQuestion_data();
    void restartQuestion();
    void skinList_data();
    void skinList();
    void previews();
    void screenshots();

private:
    COptions* Open();
    CTestEnvironment m_env;
};

void TestOptions::initTestCase()
{
    // The tests run with the program folder as the current folder. CTemplateFolder copies the
    // Vivid pictures from there.
    QVERIFY(QDir(QStringLiteral("Template/Vivid")).exists());
    // The skin is read while the real program folder is current; the skin-list tests
    // later run in folders of their own.
    Platform()->SetString("User", "Skin", "Vivid");
    CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"), false);
}

// Runs before each test and each data row, so every row starts from an empty store with only the
// skin Vivid set.
void TestOptions::init()
{
    m_env.ClearSettings();
    Platform()->SetString("User", "Skin", "Vivid");
}

void TestOptions::cleanup()
{
    // Closes any settings dialog a test left open. The dialog deletes itself on close, and
    // flushing DeferredDelete events makes that happen now, so the next Open builds a new one.
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (qobject_cast<COptions*>(pWindow))
            pWindow->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Goes through ShowSettings, the way the program opens the dialog. It returns null when no dialog
// is found or when more than one is, so QVERIFY(Open()) also catches duplicates.
COptions* TestOptions::Open()
{
    CGUI::Instance()->ShowSettings();
    COptions* pFound = nullptr;
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (COptions* pOptions = qobject_cast<COptions*>(pWindow)) {
            if (pFound)
                return nullptr; // more than one
            pFound = pOptions;
        }
    }
    return pFound;
}

void TestOptions::opensOnlyThroughShowSettings()
{
    QPointer<COptions> pOptions = Open();
    QVERIFY(pOptions);
    QVERIFY(pOptions->isVisible());
    QVERIFY(!pOptions->isModal());
    // Asked again, the same dialog comes forward.
    QCOMPARE(Open(), pOptions.data());
    // Close only schedules deletion; flushing deferred deletes lets the QPointer turn null if the
    // dialog was deleted.
    pOptions->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pOptions.isNull());
    // The manager has forgotten it: a new one is made.
    QPointer<COptions> pAgain = Open();
    QVERIFY(pAgain);
}

// The dialog opens with the keys on its first control, the tab bar, shown there; Tab goes
// through a page from top to bottom, on to Save and Cancel and round to the tab bar.
void TestOptions::keysByTheForm_data()
{
    // Tab index 3 (Fonts) has no row because it is disabled. Each list gives the object names that
    // Tab should reach after the tab bar, top to bottom.
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("General") << 0 << QStringList({"AutoLogin", "ChatHistoryBuf", "Skin"});
    QTest::newRow("Lobby") << 1
                           << QStringList({"EnterSystem", "Emoticons", "GameRoomSounds", "FilterBadWords", "TimeStamps",
                                           "FlashGameRoom", "FlashLobby", "SoundGameFull", "SoundGameLaunch"});
    QTest::newRow("Messenger") << 2
                               << QStringList({"SoundIM", "SoundFriendOnline", "FlashIM", "FriendInvites", "TimeStampsIM"});
    QTest::newRow("Performance") << 4 << QStringList({"horizontalSlider", "DisableTV"});
    QTest::newRow("Debug") << 5 << QStringList({"VerboseLogging"});
}

void TestOptions::keysByTheForm()
{
    QFETCH(int, page);
    QFETCH(QStringList, order);
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    // The window must be active for the focus widget and the Tab key presses below to be real.
    QApplication::setActiveWindow(pOptions);
    QVERIFY(QTest::qWaitForWindowActive(pOptions));
    QTabBar* pTabBar = pOptions->OptionsTab->tabBar();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pTabBar));
    // Shown: the tab bar draws its focus as after a Tab.
    QVERIFY(pOptions->testAttribute(Qt::WA_KeyboardFocusChange));
    // Grabs the tab bar with the keyboard-focus attribute on and then off; differing images show
    // that the focus frame is drawn. The attribute is set back so the Tab presses below behave as
    // keyboard navigation.
    const QImage focused = pTabBar->grab().toImage();
    pOptions->setAttribute(Qt::WA_KeyboardFocusChange, false);
    QVERIFY(pTabBar->grab().toImage() != focused);
    pOptions->setAttribute(Qt::WA_KeyboardFocusChange, true);

    // Right passes over the page that is off.
    for (int i = 0; i < 10 && pOptions->OptionsTab->currentIndex() != page; ++i)
        QTest::keyClick(pTabBar, Qt::Key_Right);
    QCOMPARE(pOptions->OptionsTab->currentIndex(), page);
    const QStringList aWanted = order + QStringList({"pushButton", "pushButton_2"});
    QStringList aReached;
    // Bounded at 40 presses so a broken chain cannot loop forever. The loop stops when focus comes
    // back to the tab bar, and the bar itself is not recorded.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == pTabBar)
            break;
        aReached << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(aReached, aWanted);
    // Top to bottom on the screen as well.
    for (qsizetype i = 1; i < order.size(); ++i) {
        const QWidget* pAbove = pOptions->findChild<QWidget*>(order.at(i - 1));
        const QWidget* pBelow = pOptions->findChild<QWidget*>(order.at(i));
        QVERIFY2(pAbove->mapTo(pOptions, QPoint()).y() < pBelow->mapTo(pOptions, QPoint()).y(), qPrintable(order.at(i)));
    }
}

void TestOptions::form()
{
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QCOMPARE(pOptions->windowTitle(), QStringLiteral("Kavo Settings"));
    // The form's size is the least the dialog takes; the user does not resize it.
    QVERIFY(pOptions->minimumWidth() >= 410 && pOptions->minimumHeight() >= 374);
    // Equal minimum and maximum sizes fix the size, so the user cannot resize the dialog.
    QCOMPARE(pOptions->maximumSize(), pOptions->minimumSize());
    QVERIFY(!pOptions->isSizeGripEnabled());
    QVERIFY(pOptions->testAttribute(Qt::WA_DeleteOnClose));
    // qt_metacast succeeding for "Ui::Options" shows that the dialog inherits the generated form
    // class, which is why its controls can be reached as members.
    QVERIFY(pOptions->qt_metacast("Ui::Options"));
    QVERIFY(pOptions->qt_metacast("COptions"));
    QTabWidget* pTabs = pOptions->OptionsTab;
    QStringList aTabs;
    for (int i = 0; i < pTabs->count(); ++i)
        aTabs << pTabs->tabText(i);
    QCOMPARE(aTabs, QStringList({"General", "Lobby", "Messenger", "Fonts", "Performance", "Debug"}));
    QCOMPARE(pTabs->currentIndex(), 0);
    // Only tab 3, Fonts, is disabled.
    for (int i = 0; i < pTabs->count(); ++i)
        QCOMPARE(pTabs->isTabEnabled(i), i != 3);
    QCOMPARE(pOptions->ChatHistoryBuf->minimum(), 0);
    QCOMPARE(pOptions->ChatHistoryBuf->maximum(), 10000);
    QCOMPARE(pOptions->horizontalSlider->minimum(), 1);
    QCOMPARE(pOptions->horizontalSlider->maximum(), 6);
    QCOMPARE(pOptions->horizontalSlider->tickPosition(), QSlider::TicksBothSides);
    QCOMPARE(pOptions->pushButton->text(), QStringLiteral("Save"));
    QCOMPARE(pOptions->pushButton_2->text(), QStringLiteral("Cancel"));
    QStringList aSizes;
    // The font-size box is filled from QFontDatabase's standard sizes; the test checks the count
    // and the first entry.
    for (int iSize : QFontDatabase::standardSizes())
        aSizes << QString::number(iSize);
    QCOMPARE(pOptions->FontComboBox->count(), aSizes.size());
    QCOMPARE(pOptions->FontComboBox->itemText(0), aSizes.value(0));
    for (const SKey& key : s_aBoxes)
        QVERIFY2(pOptions->findChild<QCheckBox*>(QLatin1String(key.pControl)), key.pControl);

    // Page by page, each from top to bottom, then Save and Cancel.
    const QStringList aTabOrder{"OptionsTab", "AutoLogin", "ChatHistoryBuf", "Skin",
                                "EnterSystem", "Emoticons", "GameRoomSounds", "FilterBadWords", "TimeStamps",
                                "FlashGameRoom", "FlashLobby", "SoundGameFull", "SoundGameLaunch",
                                "SoundIM", "SoundFriendOnline", "FlashIM", "FriendInvites", "TimeStampsIM",
                                "fontComboBox", "FontComboBox", "horizontalSlider", "DisableTV", "VerboseLogging",
                                "pushButton", "pushButton_2"};
    // Walks nextInFocusChain from the tab widget back round to it. Only names in aTabOrder are
    // kept, each at its first appearance, so page containers and inner child widgets are ignored.
    QStringList aChain;
    QWidget* pWidget = pOptions->OptionsTab;
    do {
        if (aTabOrder.contains(pWidget->objectName()) && !aChain.contains(pWidget->objectName()))
            aChain << pWidget->objectName();
        pWidget = pWidget->nextInFocusChain();
    } while (pWidget != pOptions->OptionsTab);
    QCOMPARE(aChain, aTabOrder);
}

void TestOptions::readsEachBox_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    for (const SKey& key : s_aBoxes)
        QTest::newRow(key.pKey) << QString::fromLatin1(key.pControl) << QString::fromLatin1(key.pKey);
}

void TestOptions::readsEachBox()
{
    // One key set, every other missing: exactly its box is checked, so no two keys are swapped.
    QFETCH(QString, control);
    QFETCH(QString, key);
    Platform()->SetBool("User", key.toLatin1().constData(), true);
    // AutoLogin shows as ticked only when Save is stored too (see autoLoginStandsWithSaveLogin),
    // so this row needs both keys.
    if (key == QLatin1String("AutoLogin"))
        Platform()->SetBool("User", "Save", true);
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    for (const SKey& other : s_aBoxes) {
        QCheckBox* pBox = pOptions->findChild<QCheckBox*>(QLatin1String(other.pControl));
        QCOMPARE(pBox->isChecked(), control == QLatin1String(other.pControl));
    }
}

void TestOptions::writesEachBox_data()
{
    readsEachBox_data();
}

void TestOptions::writesEachBox()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    // The stored level 1 matches the slider at opening, so moving nothing leaves no mode change.
    // In that case only the VerboseLogging row asks the restart question, which is checked at the
    // end.
    Platform()->SetInt("User", "PerformanceMode", 1);
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    for (const SKey& other : s_aBoxes)
        pOptions->findChild<QCheckBox*>(QLatin1String(other.pControl))->setChecked(control == QLatin1String(other.pControl));
    CQuestionAnswerer answerer(QStringLiteral("No"));
    QPointer<COptions> pGuard = pOptions;
    QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
    // Flushing deferred deletes proves that Save closed the dialog, which deletes itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pGuard.isNull());
    for (const SKey& other : s_aBoxes)
        QCOMPARE(Stored(other.pKey), QLatin1String(key == QLatin1String(other.pKey) ? "1" : "0"));
    QCOMPARE(answerer.m_iAsked, key == QLatin1String("VerboseLogging") ? 1 : 0);
}

void TestOptions::autoLoginStandsWithSaveLogin_data()
{
    QTest::addColumn<bool>("storedAuto");
    QTest::addColumn<bool>("storedSave");
    QTest::addColumn<bool>("shown");
    QTest::newRow("auto alone") << true << false << false;
    QTest::newRow("both") << true << true << true;
    QTest::newRow("save alone") << false << true << false;
}

// The box is shown ticked only when both keys are stored. In every row, saving with it ticked
// writes both AutoLogin and Save as "1".
void TestOptions::autoLoginStandsWithSaveLogin()
{
    // The box shows what the next start does, and ticked it saves the login that it needs.
    QFETCH(bool, storedAuto);
    QFETCH(bool, storedSave);
    QFETCH(bool, shown);
    Platform()->SetBool("User", "AutoLogin", storedAuto);
    Platform()->SetBool("User", "Save", storedSave);
    Platform()->SetInt("User", "PerformanceMode", 1); // no restart question
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QCOMPARE(pOptions->AutoLogin->isChecked(), shown);
    pOptions->AutoLogin->setChecked(true);
    QPointer<COptions> pGuard = pOptions;
    QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pGuard.isNull());
    QCOMPARE(Stored("AutoLogin"), QLatin1String("1"));
    QCOMPARE(Stored("Save"), QLatin1String("1"));
}

void TestOptions::missingKeys()
{
    // Clears again because init stored Skin; with no skin stored, the first skin entry is current
    // and no preview is shown.
    m_env.ClearSettings();
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    // The form's own checks are overwritten by the (missing) settings.
    for (const SKey& key : s_aBoxes)
        QVERIFY2(!pOptions->findChild<QCheckBox*>(QLatin1String(key.pControl))->isChecked(), key.pControl);
    // With nothing stored, each number opens at its control's minimum: 0 for chat history and 1
    // for the slider.
    QCOMPARE(pOptions->ChatHistoryBuf->value(), 0);
    QCOMPARE(pOptions->horizontalSlider->value(), 1);
    QCOMPARE(pOptions->lblMode->text(), QStringLiteral("Current Mode: All Effects"));
    // No skin stored: the first entry is shown without a preview.
    QCOMPARE(pOptions->Skin->currentIndex(), 0);
    QVERIFY(pOptions->lblTableView->pixmap().isNull());
}

void TestOptions::numbersClamped_data()
{
    QTest::addColumn<QString>("storedHistory");
    QTest::addColumn<int>("shownHistory");
    QTest::addColumn<QString>("storedMode");
    QTest::addColumn<int>("shownMode");
    // History is bounded to 0..10000 and the mode to 1..6. For example, "50000" shows as 10000,
    // "-2" as 1, and text that is not a number shows as the minimum.
    QTest::newRow("in range") << "3000" << 3000 << "3" << 3;
    QTest::newRow("limits") << "10000" << 10000 << "6" << 6;
    QTest::newRow("above") << "50000" << 10000 << "9" << 6;
    QTest::newRow("below") << "-5" << 0 << "-2" << 1;
    QTest::newRow("zero") << "0" << 0 << "0" << 1;
    QTest::newRow("not a number") << "lots" << 0 << "fast" << 1;
}

void TestOptions::numbersClamped()
{
    QFETCH(QString, storedHistory);
    QFETCH(int, shownHistory);
    QFETCH(QString, storedMode);
    QFETCH(int, shownMode);
    // Stored with SetString so that out-of-range and non-numeric text can reach the store as
    // written.
    Platform()->SetString("User", "ChatHistory", storedHistory.toLatin1().constData());
    Platform()->SetString("User", "PerformanceMode", storedMode.toLatin1().constData());
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QCOMPARE(pOptions->ChatHistoryBuf->value(), shownHistory);
    QCOMPARE(pOptions->horizontalSlider->value(), shownMode);
    // Shown clamped, but the store keeps what it had until the user saves.
    pOptions->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Stored("ChatHistory"), storedHistory);
    QCOMPARE(Stored("PerformanceMode"), storedMode);

    // Saving writes the clamped shown values. The question comes up only when the shown level
    // differs from the stored one read as a number. For example, "9" shows as 6 and asks; "fast"
    // reads as 0, shows as 1 and asks; "3" shows as 3 and does not ask.
    pOptions = Open();
    CQuestionAnswerer answerer(QStringLiteral("No"));
    pOptions->procSaveSettings();
    QCOMPARE(Stored("ChatHistory"), QString::number(shownHistory));
    QCOMPARE(Stored("PerformanceMode"), QString::number(shownMode));
    QCOMPARE(answerer.m_iAsked, shownMode == storedMode.toInt() ? 0 : 1);
}

void TestOptions::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("window frame") << "close";
    QTest::newRow("Escape key") << "escape";
}

void TestOptions::cancelWritesNothing()
{
    QFETCH(QString, how);
    // Clears the Skin key that init stored, so after cancelling the file must hold no key at all.
    m_env.ClearSettings();
    QPointer<COptions> pOptions = Open();
    QVERIFY(pOptions);
    for (const SKey& key : s_aBoxes)
        pOptions->findChild<QCheckBox*>(QLatin1String(key.pControl))->setChecked(true);
    pOptions->ChatHistoryBuf->setValue(1234);
    pOptions->horizontalSlider->setValue(5);
    // Covers the three ways to leave without saving: the Cancel button, closing the window and the
    // Escape key.
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(pOptions->pushButton_2, Qt::LeftButton);
    else if (how == QLatin1String("close"))
        pOptions->close();
    else
        QTest::keyClick(pOptions, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pOptions.isNull());
    // A QSettings for the application's own names reads the file; an empty key list shows that
    // nothing was written.
    QSettings settings;
    QCOMPARE(settings.allKeys(), QStringList());
}

// Two copies of the program run: one saved settings after the other opened its dialog.
// Saving there writes only what its user changed, so the first copy's values stand.
void TestOptions::anotherCopysSaveStands()
{
    Platform()->SetBool("User", "Emoticons", false);
    Platform()->SetBool("User", "SoundIM", true);
    Platform()->SetInt("User", "PerformanceMode", 1);
    // Flushes so that the settings file exists on disk before the link below is made to it.
    CPlatform::Instance()->FlushStore();
    QPointer<COptions> pOptions = Open();
    QVERIFY(pOptions);
    QVERIFY(!pOptions->Emoticons->isChecked());
    // The other copy reads and writes the file under a name of its own: this copy's store
    // learns of it only when it writes the file next.
    QTemporaryDir dir;
    const QString sOther = dir.filePath(QStringLiteral("other.conf"));
    // A symbolic link under another name gives a QSettings that does not share this process's
    // cached store. Writes through it change the real file.
    QVERIFY(QFile::link(QSettings().fileName(), sOther));
    {
        QSettings other(sOther, QSettings::IniFormat);
        other.setValue(QStringLiteral("User/Emoticons"), QStringLiteral("1"));
        // A value with markup, a placeholder and a direction mark. The test checks that it comes
        // through the other copy's save unchanged.
        other.setValue(QStringLiteral("User/username"), QStringLiteral("J\u00fcrgen <b>%1 & \"q\" \u202e"));
    }
    QVERIFY(QFileInfo(QSettings().fileName()).isFile()); // written through the link
    // Only SoundIM is changed in this dialog. Emoticons was unticked at opening, and the file now
    // holds "1" for it, which must survive the save.
    pOptions->SoundIM->setChecked(false);
    CQuestionAnswerer answerer(QStringLiteral("No"));
    QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pOptions.isNull());
    QVERIFY(CTestEnvironment::SettingsWritten());
    QSettings read(sOther, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("User/SoundIM")).toString(), QStringLiteral("0"));
    QCOMPARE(read.value(QStringLiteral("User/Emoticons")).toString(), QStringLiteral("1"));
    QCOMPARE(read.value(QStringLiteral("User/username")).toString(), QStringLiteral("J\u00fcrgen <b>%1 & \"q\" \u202e"));
    // After saving, this copy's store also reads the other copy's Emoticons value.
    QCOMPARE(Stored("Emoticons"), QStringLiteral("1"));
    QCOMPARE(answerer.m_iAsked, 0);
}

void TestOptions::unwritableStoreIsTold_data()
{
    UnwritableStore::AddRows();
}

// Settings that cannot reach their file: saved twice, the user is told once, with the
// file's path, and the log has it.
void TestOptions::unwritableStoreIsTold()
{
    // The columns and rows come from UnwritableStore::AddRows; Make places a settings file under
    // the given home that cannot be written, and returns its path.
    QFETCH(QString, way);
    QFETCH(QString, home);
    QTemporaryDir dir;
    const QString sFile = UnwritableStore::Make(dir.filePath(home), way);
    for (int i = 0; i < 2; ++i) {
        QPointer<COptions> pOptions = Open();
        QVERIFY(pOptions);
        // A different value on each pass (500, then 501) gives each save a change to write.
        pOptions->ChatHistoryBuf->setValue(500 + i);
        CQuestionAnswerer answerer(QStringLiteral("No"));
        QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pOptions.isNull());
        QVERIFY(CTestEnvironment::SettingsWritten());
    }
    // The boxes are read before CloseBoxes, and every check waits until after the restore below. A
    // failing QCOMPARE returns at once, so this order keeps a broken store from reaching later
    // tests.
    const QList<QMessageBox*> aBoxes = VisibleBoxes();
    const QStringList aTexts = [&aBoxes] {
        QStringList aList;
        for (QMessageBox* pBox : aBoxes)
            aList << pBox->text();
        return aList;
    }();
    const bool bPlain = !aBoxes.isEmpty() && aBoxes.first()->textFormat() == Qt::PlainText;
    CloseBoxes();
    UnwritableStore::Restore(m_env.Folder() + QStringLiteral("/config"));
    // Gives the owner full rights back on the folder so the temporary directory can remove it when
    // it goes out of scope.
    QFile::setPermissions(dir.filePath(home) + QStringLiteral("/Kavoria"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A write that gets through ends the failure for the next row.
    Platform()->SetString("User", "Skin", "Vivid");
    QCOMPARE(aTexts.size(), 1);
    QVERIFY2(aTexts.first().contains(QDir::toNativeSeparators(sFile)), qPrintable(aTexts.first()));
    QVERIFY(bPlain);
    QVERIFY(m_env.ReadLog().contains(QStringLiteral("Settings could not be written to ")));
}

void TestOptions::unreadableStoreIsTold_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QByteArray>("content");
    // Each row holds content that cannot be read as settings. The two homes with non-ASCII text
    // and markup check that the path is shown as plain text.
    QTest::newRow("random bytes") << "home" << QByteArray("\x8f\x00\xff\x13\x37=\xc3\x28\n\xba\xad", 11);
    QTest::newRow("non-ASCII home") << QStringLiteral("Gr\u00fc\u00dfe \u2713 \u8a2d\u5b9a")
                                    << QByteArray("[User\nChatHistory=500\n");
    QTest::newRow("hostile home") << QStringLiteral("<b>%1 & \"q\" \u202eevil</b>") << QByteArray("[User\nSkin=Vivid\n");
}

// A settings file that cannot be read: the user is told once that it was not read and
// where it was kept; saving from Settings works and is never told as a failed write.
void TestOptions::unreadableStoreIsTold()
{
    QFETCH(QString, home);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString sFile = UnwritableStore::WithContent(dir.filePath(home), content);
    QVERIFY(!sFile.isEmpty());
    const QString sFolder = QFileInfo(sFile).path();
    // The store is read anew once the application's names change, as at a start.
    const auto reopen = [] {
        QCoreApplication::setApplicationName(QStringLiteral("Kavoria-elsewhere"));
        Platform()->Contains("User", "absent");
        QCoreApplication::setApplicationName(QStringLiteral("Kavoria"));
    };
    // Points user-scope native settings at the temporary home, so the reopened store reads the
    // file placed there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(home));
    reopen();
    for (int i = 0; i < 2; ++i) {
        QPointer<COptions> pOptions = Open();
        QVERIFY(pOptions);
        pOptions->ChatHistoryBuf->setValue(600 + i);
        CQuestionAnswerer answerer(QStringLiteral("No"));
        QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pOptions.isNull());
        QVERIFY(CTestEnvironment::SettingsWritten());
    }
    QStringList aTexts;
    bool bPlain = true;
    for (QMessageBox* pBox : VisibleBoxes()) {
        aTexts << pBox->windowTitle() + QLatin1Char('|') + pBox->text();
        bPlain = bPlain && pBox->textFormat() == Qt::PlainText;
    }
    CloseBoxes();
    // Saves went 600 then 601, so "601" in the file shows that the second save reached it after
    // the unreadable file was set aside.
    const QString sSaved = QSettings(sFile, QSettings::IniFormat).value(QStringLiteral("User/ChatHistory")).toString();
    // The unreadable file is kept next to the new one under a name matching this pattern; exactly
    // one copy must exist.
    const QStringList aKept = QDir(sFolder).entryList({QStringLiteral("Kavoria.conf.unreadable-*")}, QDir::Files);
    UnwritableStore::Restore(m_env.Folder() + QStringLiteral("/config"));
    // Reopening after the restore returns later tests to the normal store; the checks follow so a
    // failure cannot skip this step.
    reopen();
    QCOMPARE(aKept.size(), 1);
    QCOMPARE(aTexts.size(), 1);
    const QString& sText = aTexts.first();
    QVERIFY2(sText.startsWith(QStringLiteral("Settings Error|Your settings could not be read from ")), qPrintable(sText));
    QVERIFY2(sText.contains(QDir::toNativeSeparators(sFile)), qPrintable(sText));
    QVERIFY2(sText.contains(QStringLiteral("so Kavo uses its default settings. The unreadable file has been kept as ")),
             qPrintable(sText));
    QVERIFY2(sText.contains(QDir::toNativeSeparators(sFolder + QLatin1Char('/') + aKept.first())), qPrintable(sText));
    QVERIFY(bPlain);
    QCOMPARE(sSaved, QStringLiteral("601"));
}

// A pipe or a device in the settings file's place is told as not read and left as it is,
// the path as it stands, and in the same box that what is set now is not kept.
void TestOptions::notAFileIsTold()
{
    // The path holds markup, a placeholder and right-to-left text. The box must show it verbatim
    // in plain text; the same path is passed as both arguments.
    const QString sPath = QStringLiteral("/home/<b>%1 & \"q\" \u202e\u05d3\u05e0\u05d4</b>/Kavoria/Kavoria.conf");
    CGUI::Instance()->TellStoreUnreadable(sPath, sPath);
    const QList<QMessageBox*> aBoxes = VisibleBoxes();
    QCOMPARE(aBoxes.size(), 1);
    const QString sText = aBoxes.first()->text();
    const Qt::TextFormat format = aBoxes.first()->textFormat();
    CloseBoxes();
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(sText.startsWith(QStringLiteral("Your settings could not be read from ")), qPrintable(sText));
    QVERIFY2(sText.contains(sPath), qPrintable(sText));
    QVERIFY2(sText.endsWith(QStringLiteral("so Kavo uses its default settings. It is not a file, and has been left as it is; changes "
                                              "made now will be lost when Kavo closes.")),
             qPrintable(sText));
}

// The box that tells of settings not saved stands over the Settings dialog that saved
// them, in front of it, and outlives it.
void TestOptions::storeFailureStandsOverSettings()
{
    QPointer<COptions> pOptions = Open();
    QVERIFY(pOptions);
    pOptions->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pOptions));
    // Called directly while the dialog is active, as a failed save would call it.
    CGUI::Instance()->TellStoreFailure(QStringLiteral("/nowhere/Kavoria/kavoria.conf"));
    const QList<QMessageBox*> aBoxes = VisibleBoxes();
    QCOMPARE(aBoxes.size(), 1);
    QPointer<QMessageBox> pBox = aBoxes.first();
    // The box's window is transient for the dialog's window and centred within its frame, so it
    // stands over the dialog.
    QCOMPARE(pBox->windowHandle()->transientParent(), pOptions->windowHandle());
    QVERIFY(pOptions->frameGeometry().contains(pBox->frameGeometry().center()));
    QVERIFY(QTest::qWaitForWindowActive(pBox));
    pOptions->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pOptions.isNull());
    // The box must still be visible after the dialog that owned the moment is deleted.
    QVERIFY(pBox && pBox->isVisible());
    CloseBoxes();
}

// The file is read before any window is up: the notice must not fall behind the log-in
// that shows next.
void TestOptions::noticeBeforeAnyWindowStaysOnTop()
{
    // Precondition: no window is active, as at program start before the log-in shows. The second
    // argument is left empty.
    QVERIFY(!QApplication::activeWindow());
    CGUI::Instance()->TellStoreUnreadable(QStringLiteral("/home/\u05d3\u05e0\u05d4/Kavoria.conf"), QString());
    const QList<QMessageBox*> aBoxes = VisibleBoxes();
    QCOMPARE(aBoxes.size(), 1);
    // With nothing to sit above, the box keeps itself on top by the stay-on-top window flag.
    QVERIFY(aBoxes.first()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    CloseBoxes();
}

namespace {

// Counts the times a window was raised.
class CRaiseCount : public QObject {
public:
    // Counts ZOrderChange events on the window. The filter passes each event on to the base class
    // and never consumes it.
    explicit CRaiseCount(QWidget* pWindow) { pWindow->installEventFilter(this); }
    int m_iRaised = 0;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::ZOrderChange)
            ++m_iRaised;
        return QObject::eventFilter(pWatched, pEvent);
    }
};

} // namespace

// Without a window manager nothing keeps a window on top: the notice is raised above each
// window that shows after it (the log-in, then the launcher), and a modal window over it
// leaves it the user's click.
void TestOptions::noticeBeforeAnyWindowStaysAboveEachWindow()
{
    QVERIFY(!QApplication::activeWindow());
    CGUI::Instance()->TellStoreUnreadable(QStringLiteral("/home/\u05d3\u05e0\u05d4/Kavoria.conf"), QString());
    const QList<QMessageBox*> aBoxes = VisibleBoxes();
    QCOMPARE(aBoxes.size(), 1);
    QPointer<QMessageBox> pBox = aBoxes.first();
    // The scope guard closes any box still open even when a check below returns early.
    const auto closeLeft = qScopeGuard(&CloseBoxes);
    CRaiseCount raises(pBox);
    // Clicks the first button at its centre through the window handle, so the click takes the
    // window-system path where a modal window could block it. Deferred deletes are then flushed so
    // pBox turns null if the box was deleted.
    const auto clickOk = [&pBox] {
        QAbstractButton* pOk = pBox->buttons().value(0);
        QTest::mouseClick(pBox->windowHandle(), Qt::LeftButton, {}, pOk->mapTo(pBox, pOk->rect().center()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const char* pShown : {"log-in", "launcher", "modal over the launcher"}) {
        // The log-in and the last window are run with exec as modal dialogs; the launcher is only
        // shown.
        const bool bModal = qstrcmp(pShown, "launcher") != 0;
        QDialog window;
        window.setWindowTitle(QLatin1String(pShown));
        raises.m_iRaised = 0;
        bool bChecked = false;
        // A failed QVERIFY here returns only from the lambda. bChecked is set only after every
        // check passes, so the test catches both a failure and a timer that never ran.
        const auto check = [&] {
            QCoreApplication::processEvents();
            QVERIFY2(raises.m_iRaised > 0, pShown);
            QVERIFY2(pBox->windowHandle()->transientParent() == window.windowHandle(), pShown);
            if (qstrcmp(pShown, "modal over the launcher") == 0) {
                clickOk();
                // The click is expected to reach the notice and delete it even though a modal
                // window is up.
                QVERIFY2(!pBox, "the notice takes no click under a modal window");
            }
            bChecked = true;
        };
        if (bModal) {
            // The timer uses the window as its context, so it runs inside exec's event loop;
            // reject then ends exec.
            QTimer::singleShot(0, &window, [&] {
                check();
                window.reject();
            });
            window.exec();
        } else {
            window.show();
            check();
        }
        QVERIFY2(bChecked, pShown);
    }
    // No box may remain: the click inside the modal window closed the notice.
    QVERIFY(VisibleBoxes().isEmpty());
}

void TestOptions::modeLabel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("disableTV");
    // Levels 4 to 6 tick DisableTV and levels 1 to 3 untick it.
    QTest::newRow("1") << 1 << "Current Mode: All Effects" << false;
    QTest::newRow("2") << 2 << "Current Mode: Level 1 - No hover effects" << false;
    QTest::newRow("3") << 3 << "Current Mode: Level 2 - Slower Refresh rates " << false;
    QTest::newRow("4") << 4 << "Current Mode: Level 3 - Even slower refresh rates" << true;
    QTest::newRow("5") << 5 << "Current Mode: Level 4 - More visual effects disabled" << true;
    QTest::newRow("6") << 6 << "Current Mode: Level 5 - Aggressive Improvements" << true;
}

void TestOptions::modeLabel()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QFETCH(bool, disableTV);
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    // Sets the box opposite to what the level should give, then moves the slider to some other
    // level first. The final setValue is then a real change, and the box's state must come from
    // it. For level 1 the slider goes to 2, then to 1.
    pOptions->DisableTV->setChecked(!disableTV);
    pOptions->horizontalSlider->setValue(level == 1 ? 2 : 1);
    // The first slider move can change the box, so the box is set opposite again before the final
    // move.
    pOptions->DisableTV->setChecked(!disableTV);
    pOptions->horizontalSlider->setValue(level);
    QCOMPARE(pOptions->lblMode->text(), text);
    QCOMPARE(pOptions->DisableTV->isChecked(), disableTV);
    // Values outside the slider's range change nothing.
    pOptions->SetModeLabel(0);
    pOptions->SetModeLabel(7);
    QCOMPARE(pOptions->lblMode->text(), text);
    QCOMPARE(pOptions->DisableTV->isChecked(), disableTV);
}

void TestOptions::storedDisableTVWinsAtOpening()
{
    // Level 5 would tick DisableTV, but the stored false must win when the dialog opens. The level
    // sets the box only when the slider moves: 2 unticks it and 4 ticks it.
    Platform()->SetInt("User", "PerformanceMode", 5);
    Platform()->SetBool("User", "DisableTV", false);
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QVERIFY(!pOptions->DisableTV->isChecked());
    QCOMPARE(pOptions->lblMode->text(), QStringLiteral("Current Mode: Level 4 - More visual effects disabled"));
    pOptions->horizontalSlider->setValue(2);
    QVERIFY(!pOptions->DisableTV->isChecked());
    pOptions->horizontalSlider->setValue(4);
    QVERIFY(pOptions->DisableTV->isChecked());
    // The user's box, not the level's suggestion, is saved.
    pOptions->DisableTV->setChecked(false);
    CQuestionAnswerer answerer(QStringLiteral("No"));
    // The level goes from 5 to 4, so the restart question comes up; the answerer says No.
    pOptions->procSaveSettings();
    QCOMPARE(Stored("DisableTV"), QStringLiteral("0"));
    QCOMPARE(Stored("PerformanceMode"), QStringLiteral("4"));
}

void TestOptions::restartQuestion_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::newRow("nothing changed") << "none" << "Yes" << false;
    QTest::newRow("chat history only") << "history" << "Yes" << false;
    QTest::newRow("a box only") << "box" << "Yes" << false;
    QTest::newRow("mode, No") << "mode" << "No" << true;
    QTest::newRow("mode, Yes") << "mode" << "Yes" << true;
    QTest::newRow("verbose logging, No") << "verbose" << "No" << true;
    QTest::newRow("skin, Yes") << "skin" << "Yes" << true;
}

void TestOptions::restartQuestion()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    // Known stored values, so each row can check exactly which value changed. The question comes
    // only for mode, verbose logging and skin.
    Platform()->SetInt("User", "PerformanceMode", 2);
    Platform()->SetInt("User", "ChatHistory", 3000);
    Platform()->SetBool("User", "VerboseLogging", false);
    QDir(m_env.Folder()).mkpath(QStringLiteral("extra/Template/Blue"));
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    if (change == QLatin1String("history"))
        pOptions->ChatHistoryBuf->setValue(500);
    else if (change == QLatin1String("box"))
        pOptions->Emoticons->setChecked(!pOptions->Emoticons->isChecked());
    else if (change == QLatin1String("mode"))
        pOptions->horizontalSlider->setValue(6);
    else if (change == QLatin1String("verbose"))
        pOptions->VerboseLogging->setChecked(true);
    else if (change == QLatin1String("skin"))
        pOptions->Skin->setItemText(pOptions->Skin->currentIndex(), QStringLiteral("Blue"));

    CGUI* pGUI = CGUI::Instance();
    // A fresh run state: not restarting, automatic login not allowed.
    pGUI->Logout(false);
    QVERIFY(!pGUI->IsAutoLoginAllowed());
    QPointer<COptions> pGuard = pOptions;
    CQuestionAnswerer answerer(answer);
    QTest::mouseClick(pOptions->pushButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pGuard.isNull());
    QCOMPARE(answerer.m_iAsked, asked ? 1 : 0);
    if (asked) {
        QCOMPARE(answerer.m_sText,
                 QStringLiteral("Kavo must be restarted for some of the changes to take effect.\n\nRestart Kavo now?"));
        QCOMPARE(answerer.m_sTitle, QStringLiteral("Kavo Settings"));
        QCOMPARE(answerer.m_icon, QMessageBox::Question);
        QCOMPARE(answerer.m_aButtons, QStringList({"Yes", "No"}));
        QVERIFY(answerer.m_bActionRoles);
        QVERIFY(answerer.m_bParentIsOptions);
        // The answer is read from the box after it ran, so it must not delete itself.
        QVERIFY(!answerer.m_bDeleteOnClose);
    }
    // Logging out with automatic login allowed happens only on "Yes".
    QCOMPARE(pGUI->IsAutoLoginAllowed(), asked && answer == QLatin1String("Yes"));
    // Either way the new values are stored.
    QCOMPARE(Stored("ChatHistory"), QLatin1String(change == QLatin1String("history") ? "500" : "3000"));
    QCOMPARE(Stored("PerformanceMode"), QLatin1String(change == QLatin1String("mode") ? "6" : "2"));
    QCOMPARE(Stored("VerboseLogging"), QLatin1String(change == QLatin1String("verbose") ? "1" : "0"));
    QCOMPARE(Stored("Skin"), QLatin1String(change == QLatin1String("skin") ? "Blue" : "Vivid"));
}

void TestOptions::skinList_data()
{
    // "listed" is what GetSkinList returns: files as well as folders, sorted without regard to
    // case, names without a word dropped. "offered" is what the box shows. Names with a dot, the
    // file notes.txt and the folder A.Old, are listed but not offered.
    QTest::addColumn<QStringList>("entries"); // folders end with "/"
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("preview");
    QTest::newRow("folders and a file")
        << QStringList{"Vivid/", "notes.txt", "Blue/"} << "Vivid" << QStringList{"Blue", "notes.txt", "Vivid"}
        << QStringList{"Blue", "Vivid"} << "Vivid" << true;
    QTest::newRow("dotted folder before Vivid")
        << QStringList{"A.Old/", "Vivid/"} << "Vivid" << QStringList{"A.Old", "Vivid"} << QStringList{"Vivid"}
        << "Vivid" << true;
    QTest::newRow("sorted ignoring case") << QStringList{"vivid2/", "Blue/", "aqua/"} << "Blue"
                                          << QStringList{"aqua", "Blue", "vivid2"}
                                          << QStringList{"aqua", "Blue", "vivid2"} << "Blue" << false;
    // When the stored skin is not offered, the first offered entry becomes current (Blue) and
    // Vivid's previews are not shown.
    QTest::newRow("stored skin not listed") << QStringList{"Vivid/", "Blue/"} << "Gone" << QStringList{"Blue", "Vivid"}
                                            << QStringList{"Blue", "Vivid"} << "Blue" << false;
    QTest::newRow("names without a word are dropped")
        << QStringList{"---/", "Vivid/"} << "Vivid" << QStringList{"Vivid"} << QStringList{"Vivid"} << "Vivid" << true;
    // Code-point order puts the non-ASCII name last.
    QTest::newRow("letters beyond ASCII") << QStringList{QString::fromUtf8("ÄÖÜ/"), "Vivid/"} << "Vivid"
                                          << QStringList{"Vivid", QString::fromUtf8("ÄÖÜ")}
                                          << QStringList{"Vivid", QString::fromUtf8("ÄÖÜ")} << "Vivid" << true;
    // With no skins, nothing is current and no preview is shown; saving keeps the stored value.
    QTest::newRow("empty Template") << QStringList{} << "Vivid" << QStringList{} << QStringList{} << "" << false;
    // A skin whose name is not ASCII is stored as it is named, and found again under that name.
    const QString sTheme = QString::fromUtf8("Th\xc3\xa8me");
    QTest::newRow("non-ASCII skin chosen") << QStringList{sTheme + "/", "Vivid/"} << "Gone"
                                           << QStringList{sTheme, "Vivid"} << QStringList{sTheme, "Vivid"} << sTheme << false;
    QTest::newRow("non-ASCII skin stored") << QStringList{"Vivid/", sTheme + "/"} << sTheme
                                           << QStringList{sTheme, "Vivid"} << QStringList{sTheme, "Vivid"} << sTheme << false;
}

void TestOptions::skinList()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, stored);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, offered);
    QFETCH(QString, current);
    QFETCH(bool, preview);
    Platform()->SetString("User", "Skin", stored.toLocal8Bit().constData());
    Platform()->SetInt("User", "PerformanceMode", 1);
    // Must come before GetSkinList, which reads "Template" from the current folder.
    CTemplateFolder folder(entries);
    QCOMPARE(COptions::GetSkinList(), listed);
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QStringList aOffered;
    for (int i = 0; i < pOptions->Skin->count(); ++i)
        aOffered << pOptions->Skin->itemText(i);
    QCOMPARE(aOffered, offered);
    QCOMPARE(pOptions->Skin->currentText(), current);
    QCOMPARE(!pOptions->lblTableView->pixmap().isNull(), preview);
    QCOMPARE(!pOptions->lblListView->pixmap().isNull(), preview);

    // Saving stores the entry shown; with none to show, the stored skin stays.
    CQuestionAnswerer answerer(QStringLiteral("No"));
    pOptions->procSaveSettings();
    QCOMPARE(Stored("Skin"), current.isEmpty() ? stored : current);
    // The question comes only when the shown skin differs from the stored one. For example, "Gone"
    // against Blue asks once; an empty Template asks nothing.
    QCOMPARE(answerer.m_iAsked, current.isEmpty() || current == stored ? 0 : 1);
}

void TestOptions::previews()
{
    CTemplateFolder folder({"Blue/", "Vivid/"});
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QCOMPARE(pOptions->Skin->currentText(), QStringLiteral("Vivid"));
    // The previews load at 161 by 121 pixels from the skin folder's pictures.
    QCOMPARE(pOptions->lblTableView->pixmap().size(), QSize(161, 121));
    QCOMPARE(pOptions->lblListView->pixmap().size(), QSize(161, 121));
    // Choosing a skin without pictures shows empty previews; choosing Vivid again shows them.
    pOptions->Skin->setCurrentIndex(0);
    emit pOptions->Skin->textActivated(pOptions->Skin->currentText());
    QVERIFY(pOptions->lblTableView->pixmap().isNull());
    QVERIFY(pOptions->lblListView->pixmap().isNull());
    pOptions->Skin->setCurrentIndex(1);
    emit pOptions->Skin->textActivated(pOptions->Skin->currentText());
    QVERIFY(!pOptions->lblTableView->pixmap().isNull());
    // Nothing is stored by choosing.
    QCOMPARE(Stored("Skin"), QStringLiteral("Vivid"));
}

void TestOptions::screenshots()
{
    // Pictures of every tab for a look by eye: KAVORIA_SCREENSHOT_DIR names the folder.
    const QString sFolder = qEnvironmentVariable("KAVORIA_SCREENSHOT_DIR");
    if (sFolder.isEmpty())
        QSKIP("KAVORIA_SCREENSHOT_DIR not set");
    // Stores values so the pictures show settings set rather than an empty form.
    Platform()->SetInt("User", "PerformanceMode", 3);
    Platform()->SetInt("User", "ChatHistory", 3000);
    Platform()->SetBool("User", "EnterExit", true);
    Platform()->SetBool("User", "Emoticons", true);
    Platform()->SetBool("User", "SoundIM", true);
    // With KAVORIA_SCREENSHOT_SKIN set, the skin's sheet is applied as the program does.
    if (qEnvironmentVariableIsSet("KAVORIA_SCREENSHOT_SKIN")) {
        // The style sheet's "$Template/" placeholders are replaced with the real Vivid folder so
        // its image paths resolve from the current folder.
        QFile sheet(QStringLiteral("Template/Vivid/0xVexa.xsx"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromLatin1(sheet.readAll())
                                .replace(QStringLiteral("$Template/"), QStringLiteral("Template/Vivid/")));
    }
    COptions* pOptions = Open();
    QVERIFY(pOptions);
    QVERIFY(QTest::qWaitForWindowExposed(pOptions));
    for (int i = 0; i < pOptions->OptionsTab->count(); ++i) {
        pOptions->OptionsTab->setCurrentIndex(i);
        // Each file is named with the folder, the tab's index and its text, for example
        // options-0-General.png.
        const QString sFile = QStringLiteral("%1/options-%2-%3.png").arg(sFolder).arg(i).arg(pOptions->OptionsTab->tabText(i));
        QVERIFY(pOptions->grab().save(sFile));
    }
    // Clears the application style sheet so that later tests are not drawn with it.
    qApp->setStyleSheet(QString());
}

// QTEST_MAIN creates the application and runs the test slots. TestOptions has Q_OBJECT and is
// declared in this .cpp, so the moc output is included at the end.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
