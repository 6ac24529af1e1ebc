// The friend and group dialogs on their own: what each opens with, when OK may be
// pressed as the user types and chooses, and what each hands back (names as typed,
// shown and returned as text).
#include "AddFriendDlg.h"
#include "AddFriendToGroupDlg.h"
#include "CGUI.h"
#include "CTestEnvironment.h"
#include "FriendsTestWorld.h"
#include "MoveFriendDlg.h"
#include "NewGroupDlg.h"
#include "RenameGroupDlg.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace FriendsTest;

namespace {

// Finds the dialog's OK button by object name; every dialog here uses the same name.
QPushButton* Ok(QWidget* pDialog)
{
    return Child<QPushButton>(pDialog, "ok_pushButton");
}

// Typing replaces the field's text key by key, as a user would (selecting it all first).
void Type(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setFocus();
    pEdit->selectAll();
    // Backspace over the whole selection clears the field through key input, so the dialog reacts
    // as it would to a user.
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    KeyClicks(pEdit, sText);
    // Checking the result catches any field that refused or altered a keystroke.
    QCOMPARE(pEdit->text(), sText);
}

// One step of a user on a group dialog: "u=" types the user name, "g=" the new group's
// name, "c=" picks the combo box entry at that index, "n" and "e" click "New Group" and
// "Existing group".
void Step(QWidget* pDialog, const QString& sStep)
{
    // The text after the two-character prefix. For "n" and "e" it is empty and unused.
    const QString sValue = sStep.mid(2);
    if (sStep.startsWith(QLatin1String("u=")))
        Type(Child<QLineEdit>(pDialog, "username_lineEdit"), sValue);
    else if (sStep.startsWith(QLatin1String("g=")))
        Type(Child<QLineEdit>(pDialog, "newgroup_lineEdit"), sValue);
    else if (sStep.startsWith(QLatin1String("c=")))
        Child<QComboBox>(pDialog, "group_comboBox")->setCurrentIndex(sValue.toInt());
    else if (sStep == QLatin1String("n"))
        QTest::mouseClick(Child<QRadioButton>(pDialog, "newgroup_radioButton"), Qt::LeftButton);
    else if (sStep == QLatin1String("e"))
        QTest::mouseClick(Child<QRadioButton>(pDialog, "existinggroup_radioButton"), Qt::LeftButton);
    else
        qFatal("bad step");
}

// Markup, an entity, quotes and an arg placeholder: a name must come back exactly as typed,
// neither rendered nor substituted.
const QString HOSTILE_NAME = QStringLiteral("<b>\"x\"&%1</b>");
// The group counterpart, with an already-escaped entity and another placeholder that must stay
// plain text.
const QString HOSTILE_GROUP = QStringLiteral("<i>&amp;'%2\"</i>");

} // namespace

class tst_frienddialogs : public QObject {
    Q_OBJECT
private:
    // As a member, it is built before the first test function runs and kept until the last one has
    // finished.
    CTestEnvironment m_env;

private slots:
    void addFriendOpens()
    {
        // Two groups are offered, there is no parent, and the dialog is shown as a tool window.
        AddFriendDlg dialog({QStringLiteral("Main"), QStringLiteral("Pals")}, nullptr, Qt::Tool);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add new friend"));
        // The form's size is the least the dialog takes; the user does not resize it.
        QVERIFY(dialog.width() >= 278 && dialog.height() >= 208);
        // Minimum and maximum both equal the shown size, so the dialog cannot be resized.
        QCOMPARE(dialog.minimumSize(), dialog.size());
        QCOMPARE(dialog.maximumSize(), dialog.size());
        QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
        // OK starts disabled because no user name has been typed.
        QVERIFY(!Ok(&dialog)->isEnabled());
        QVERIFY(Child<QRadioButton>(&dialog, "existinggroup_radioButton")->isChecked());
        QVERIFY(!Child<QRadioButton>(&dialog, "newgroup_radioButton")->isChecked());
        QComboBox* pCombo = Child<QComboBox>(&dialog, "group_comboBox");
        QVERIFY(pCombo->isEnabled());
        // Not editable, so the user picks only among the given groups.
        QVERIFY(!pCombo->isEditable());
        QCOMPARE(pCombo->count(), 2);
        QCOMPARE(pCombo->currentText(), QStringLiteral("Main"));
        // Each entry keeps the group name as item data as well as its text.
        QCOMPARE(pCombo->itemData(1).toString(), QStringLiteral("Pals"));
        // The new-group field is off while an existing group is chosen.
        QVERIFY(!Child<QLineEdit>(&dialog, "newgroup_lineEdit")->isEnabled());
        // Alt+E leads to the user name.
        QLabel* pLabel = Child<QLabel>(&dialog, "label");
        QCOMPARE(pLabel->text(), QStringLiteral("&Enter your friend's username:"));
        QCOMPARE(pLabel->buddy(), Child<QLineEdit>(&dialog, "username_lineEdit"));
        // Nothing was chosen: the getters are empty.
        QVERIFY(dialog.GetUsername().isEmpty());
        // Main is shown as current, yet nothing is returned until OK accepts.
        QVERIFY(dialog.GetGroup().isEmpty());
    }

    void addFriendOkState_data()
    {
        // groups are offered to the dialog and steps are applied in order through Step. ok is
        // whether OK is enabled afterwards. username and group are what the getters return after
        // OK is clicked, and both are empty whenever OK was disabled.
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("group");
        const QStringList two{"Main", "Pals"};
        QTest::newRow("nothing typed") << two << QStringList{} << false << "" << "";
        QTest::newRow("a name, the first group") << two << QStringList{"u=Zed"} << true << "Zed" << "Main";
        QTest::newRow("a name, the second group") << two << QStringList{"c=1", "u=Zed"} << true << "Zed" << "Pals";
        QTest::newRow("name cleared") << two << QStringList{"u=Zed", "u="} << false << "" << "";
        // An existing group is chosen but the list is empty, so a name alone is not enough.
        QTest::newRow("no groups, a name") << QStringList{} << QStringList{"u=Zed"} << false << "" << "";
        QTest::newRow("no groups, new group then name")
            << QStringList{} << QStringList{"n", "g=Fresh", "u=Zed"} << true << "Zed" << "Fresh";
        // Order does not matter: choosing the new group after typing the name gives the same
        // result.
        QTest::newRow("no groups, name then new group")
            << QStringList{} << QStringList{"u=Zed", "n", "g=Fresh"} << true << "Zed" << "Fresh";
        // A friend is never filed under a nameless group.
        QTest::newRow("new group chosen, its name empty") << two << QStringList{"u=Zed", "n"} << false << "" << "";
        QTest::newRow("new group typed and cleared")
            << two << QStringList{"u=Zed", "n", "g=X", "g="} << false << "" << "";
        // Going back to the existing group re-enables the combo box with Main still current, and
        // the typed X is not returned.
        QTest::newRow("back to the existing group")
            << two << QStringList{"u=Zed", "n", "g=X", "e"} << true << "Zed" << "Main";
        // With no groups, going back to the existing choice leaves nothing to file the friend
        // under.
        QTest::newRow("no groups, back to existing")
            << QStringList{} << QStringList{"u=Zed", "n", "g=X", "e"} << false << "" << "";
        // Nothing is trimmed, and blanks alone count as a group name.
        QTest::newRow("blanks kept") << two << QStringList{"u= Zed  ", "n", "g=  "} << true << " Zed  " << "  ";
        // A name that differs only in case from an existing group is accepted as a new group.
        QTest::newRow("case differs from a group") << two << QStringList{"u=Zed", "n", "g=pals"} << true << "Zed"
                                                   << "pals";
        QTest::newRow("non-ASCII") << two << QStringList{"u=Jürgen Ø", "n", "g=Ünïcode ✓"} << true << "Jürgen Ø"
                                   << "Ünïcode ✓";
        QTest::newRow("non-ASCII existing group") << QStringList{"Ünïcode"} << QStringList{"u=Zoë"} << true << "Zoë"
                                                  << "Ünïcode";
        // Hostile names and groups pass through unchanged.
        QTest::newRow("hostile") << two << QStringList{"u=" + HOSTILE_NAME, "n", "g=" + HOSTILE_GROUP} << true
                                 << HOSTILE_NAME << HOSTILE_GROUP;
        QTest::newRow("hostile existing group") << QStringList{HOSTILE_GROUP} << QStringList{"u=" + HOSTILE_NAME}
                                                << true << HOSTILE_NAME << HOSTILE_GROUP;
    }
    // The dialog is shown before the steps, so focus and clicks behave as they would on screen.
    void addFriendOkState()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, steps);
        QFETCH(bool, ok);
        QFETCH(QString, username);
        QFETCH(QString, group);
        AddFriendDlg dialog(groups, nullptr, Qt::Tool);
        dialog.show();
        for (const QString& sStep : steps)
            Step(&dialog, sStep);
        // This is the OK state after all steps.
        QCOMPARE(Ok(&dialog)->isEnabled(), ok);
        // The field of the choice not taken is off.
        const bool bNew = Child<QRadioButton>(&dialog, "newgroup_radioButton")->isChecked();
        QCOMPARE(Child<QLineEdit>(&dialog, "newgroup_lineEdit")->isEnabled(), bNew);
        QCOMPARE(Child<QComboBox>(&dialog, "group_comboBox")->isEnabled(), !bNew);
        // Clicking a disabled OK does nothing, so the result stays Rejected, the value a QDialog
        // holds before it is accepted.
        QTest::mouseClick(Ok(&dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The getters reflect an accepted choice only; after a refused click they stay empty.
        QCOMPARE(dialog.GetUsername(), username);
        QCOMPARE(dialog.GetGroup(), group);
    }

    // The hostile group appears in the list, and in its item data, as the raw string with nothing
    // escaped or interpreted.
    void hostileGroupIsListedAsText()
    {
        AddFriendDlg dialog({HOSTILE_GROUP}, nullptr, Qt::Tool);
        QComboBox* pCombo = Child<QComboBox>(&dialog, "group_comboBox");
        QCOMPARE(pCombo->itemText(0), HOSTILE_GROUP);
        QCOMPARE(pCombo->itemData(0).toString(), HOSTILE_GROUP);
    }

    void moveFriendOpens()
    {
        MoveFriendDlg dialog({QStringLiteral("Main"), QStringLiteral("Pals")}, nullptr, Qt::Tool);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Move friend"));
        QVERIFY(dialog.width() >= 278 && dialog.height() >= 145);
        QCOMPARE(dialog.maximumSize(), dialog.size());
        // Unlike adding a friend, OK starts enabled: the first group is already chosen and no name
        // is needed.
        QVERIFY(Ok(&dialog)->isEnabled());
        QVERIFY(Child<QRadioButton>(&dialog, "existinggroup_radioButton")->isChecked());
        QCOMPARE(Child<QComboBox>(&dialog, "group_comboBox")->currentText(), QStringLiteral("Main"));
        QVERIFY(!Child<QLineEdit>(&dialog, "newgroup_lineEdit")->isEnabled());
        // Nothing is returned until OK accepts.
        QVERIFY(dialog.GetGroup().isEmpty());
    }

    void moveFriendOkState_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("group");
        const QStringList two{"Main", "Pals"};
        // Accepting the dialog as opened returns the first group.
        QTest::newRow("as opened") << two << QStringList{} << true << "Main";
        QTest::newRow("the second group") << two << QStringList{"c=1"} << true << "Pals";
        // Nowhere to move to until a name is typed.
        QTest::newRow("no groups") << QStringList{} << QStringList{} << false << "";
        // Choosing a new group without naming it disables OK.
        QTest::newRow("new group chosen, its name empty") << two << QStringList{"n"} << false << "";
        QTest::newRow("new group typed") << two << QStringList{"n", "g=Fresh"} << true << "Fresh";
        QTest::newRow("new group typed and cleared") << two << QStringList{"n", "g=X", "g="} << false << "";
        // Going back to the existing choice restores Main.
        QTest::newRow("back to the existing group") << two << QStringList{"n", "e"} << true << "Main";
        // With no groups, naming a new one is the only way to enable OK.
        QTest::newRow("no groups, a new one") << QStringList{} << QStringList{"n", "g=Fresh"} << true << "Fresh";
        // The blanks around the name are kept.
        QTest::newRow("blanks kept") << two << QStringList{"n", "g= x "} << true << " x ";
        QTest::newRow("non-ASCII") << two << QStringList{"n", "g=Ünïcode ✓"} << true << "Ünïcode ✓";
        QTest::newRow("non-ASCII existing group") << QStringList{"Main", "Ünïcode"} << QStringList{"c=1"} << true
                                                  << "Ünïcode";
        QTest::newRow("hostile") << two << QStringList{"n", "g=" + HOSTILE_GROUP} << true << HOSTILE_GROUP;
        // A hostile existing group is returned as given.
        QTest::newRow("hostile existing group") << QStringList{HOSTILE_GROUP} << QStringList{} << true
                                                << HOSTILE_GROUP;
    }
    void moveFriendOkState()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, steps);
        QFETCH(bool, ok);
        QFETCH(QString, group);
        // Follows the same flow as adding a friend, with no user name to type.
        MoveFriendDlg dialog(groups, nullptr, Qt::Tool);
        dialog.show();
        for (const QString& sStep : steps)
            Step(&dialog, sStep);
        QCOMPARE(Ok(&dialog)->isEnabled(), ok);
        QTest::mouseClick(Ok(&dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.GetGroup(), group);
    }

    void addFriendToGroupOkState_data()
    {
        // The names are typed one after another into the same field, and only the last one counts.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("ok");
        QTest::newRow("nothing typed") << QStringList{} << false;
        QTest::newRow("a name") << QStringList{"Zed"} << true;
        QTest::newRow("name cleared") << QStringList{"Zed", ""} << false;
        // Blanks alone count as a name here.
        QTest::newRow("blanks") << QStringList{"  "} << true;
        QTest::newRow("non-ASCII") << QStringList{"Jürgen Ø"} << true;
        QTest::newRow("hostile") << QStringList{HOSTILE_NAME} << true;
    }
    void addFriendToGroupOkState()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, ok);
        AddFriendToGroupDlg dialog(nullptr);
        dialog.show();
        // Same title as AddFriendDlg, but with no group choice.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add new friend"));
        QVERIFY(dialog.width() >= 278 && dialog.height() >= 108);
        // Built with only a parent, so unlike the other dialogs it is not a tool window.
        QVERIFY(!dialog.windowFlags().testFlag(Qt::Tool));
        QLineEdit* pEdit = Child<QLineEdit>(&dialog, "username_lineEdit");
        for (const QString& sName : names)
            Type(pEdit, sName);
        QCOMPARE(Ok(&dialog)->isEnabled(), ok);
        QTest::mouseClick(Ok(&dialog), Qt::LeftButton);
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // The last name typed is returned only when OK accepted.
        QCOMPARE(dialog.GetUsername(), ok ? names.last() : QString());
    }

    void cancelRejects()
    {
        // Every friend and group dialog is covered; a name is typed wherever a user name field
        // exists.
        AddFriendDlg add({QStringLiteral("Main")}, nullptr, Qt::Tool);
        MoveFriendDlg move({QStringLiteral("Main")}, nullptr, Qt::Tool);
        AddFriendToGroupDlg toGroup(nullptr);
        NewGroupDlg newGroup(nullptr, Qt::Tool);
        RenameGroupDlg rename(QStringLiteral("Main"), nullptr, Qt::Tool);
        for (QDialog* pDialog : std::initializer_list<QDialog*>{&add, &move, &toGroup, &newGroup, &rename}) {
            pDialog->show();
            // findChild returns null for dialogs without a user name field, and those dialogs are
            // cancelled untouched.
            if (QLineEdit* pUser = pDialog->findChild<QLineEdit*>(QStringLiteral("username_lineEdit")))
                Type(pUser, QStringLiteral("Zed"));
            QTest::mouseClick(Child<QPushButton>(pDialog, "cancel_pushButton"), Qt::LeftButton);
            // Cancel rejects and hides the dialog.
            QCOMPARE(pDialog->result(), int(QDialog::Rejected));
            QVERIFY(!pDialog->isVisible());
        }
        // A name typed before Cancel is never returned.
        QVERIFY(add.GetUsername().isEmpty());
        QVERIFY(add.GetGroup().isEmpty());
        QVERIFY(move.GetGroup().isEmpty());
        QVERIFY(toGroup.GetUsername().isEmpty());
    }

    // NewGroupDlg and RenameGroupDlg share the name field, the OK button and Return handling, so
    // one test covers both.
    void groupNameDialogs_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("new group") << false;
        QTest::newRow("rename group") << true;
    }
    void groupNameDialogs()
    {
        QFETCH(bool, rename);
        // Held through the base class so the same checks run on either dialog.
        std::unique_ptr<QDialog> pDialog;
        if (rename)
            pDialog.reset(new RenameGroupDlg(QStringLiteral("Pals"), nullptr, Qt::Tool));
        else
            pDialog.reset(new NewGroupDlg(nullptr, Qt::Tool));
        QCOMPARE(pDialog->windowTitle(), rename ? QStringLiteral("Rename Group") : QStringLiteral("New group"));
        QCOMPARE(pDialog->windowModality(), Qt::WindowModal);
        pDialog->show();
        // The form's size is the least the dialog opens with; it grows as its texts ask.
        QVERIFY(pDialog->width() >= 175 && pDialog->height() >= (rename ? 135 : 85));
        QLineEdit* pName = Child<QLineEdit>(pDialog.get(), "newGroupName_lineEdit");
        QVERIFY(!Ok(pDialog.get())->isEnabled());
        // OK is the default button, so Return in the name field reaches it.
        QVERIFY(Ok(pDialog.get())->isDefault());
        // Enter does nothing while there is no name.
        pName->setFocus();
        // Return reaches only a disabled default button, so the dialog stays open.
        QTest::keyClick(pName, Qt::Key_Return);
        QVERIFY(pDialog->isVisible());
        // One typed character is enough to enable OK.
        KeyClicks(pName, QStringLiteral("x"));
        QVERIFY(Ok(pDialog.get())->isEnabled());
        // Deleting the only character disables OK again.
        QTest::keyClick(pName, Qt::Key_Backspace);
        QVERIFY(!Ok(pDialog.get())->isEnabled());
        KeyClicks(pName, QStringLiteral("x"));
        // With a name present, Return accepts the dialog.
        QTest::keyClick(pName, Qt::Key_Return);
        QCOMPARE(pDialog->result(), int(QDialog::Accepted));
    }

    void groupNameReturned_data()
    {
        QTest::addColumn<QString>("name");
        // Names are returned exactly as typed, including blanks only and a name that matches an
        // existing group.
        QTest::newRow("plain") << "Mates";
        QTest::newRow("blanks only") << "   ";
        // "Pals" is also the old name given to the rename dialog, and it is still accepted.
        QTest::newRow("an existing group's") << "Pals";
        QTest::newRow("non-ASCII") << "Ünïcode ✓";
        QTest::newRow("hostile") << HOSTILE_GROUP;
    }
    void groupNameReturned()
    {
        QFETCH(QString, name);
        NewGroupDlg newGroup(nullptr, Qt::Tool);
        RenameGroupDlg rename(QStringLiteral("Pals"), nullptr, Qt::Tool);
        newGroup.show();
        rename.show();
        // The same text is typed into both dialogs.
        Type(Child<QLineEdit>(&newGroup, "newGroupName_lineEdit"), name);
        Type(Child<QLineEdit>(&rename, "newGroupName_lineEdit"), name);
        QTest::mouseClick(Ok(&newGroup), Qt::LeftButton);
        QTest::mouseClick(Ok(&rename), Qt::LeftButton);
        QCOMPARE(newGroup.result(), int(QDialog::Accepted));
        QCOMPARE(rename.result(), int(QDialog::Accepted));
        // Both return the name exactly as typed.
        QCOMPARE(newGroup.GetNewGroupName(), name);
        QCOMPARE(rename.GetNewGroupName(), name);
    }

    void labelsTakeTheSkinColour()
    {
        // The colour the skin gives QLabel text. It must be valid, or the comparison below would
        // prove nothing.
        const QColor skin = CGUI::Instance()->GetStyleColor(QStringLiteral("QLabel"), QStringLiteral("color"));
        QVERIFY(skin.isValid());
        AddFriendDlg add({}, nullptr, Qt::Tool);
        AddFriendToGroupDlg toGroup(nullptr);
        NewGroupDlg newGroup(nullptr, Qt::Tool);
        RenameGroupDlg rename(QStringLiteral("Pals"), nullptr, Qt::Tool);
        // Every label found in each dialog must use that colour for its text.
        for (QDialog* pDialog : std::initializer_list<QDialog*>{&add, &toGroup, &newGroup, &rename}) {
            const QList<QLabel*> aLabels = pDialog->findChildren<QLabel*>();
            // A dialog without labels would pass the loop vacuously, so at least one label is
            // required.
            QVERIFY(!aLabels.isEmpty());
            for (QLabel* pLabel : aLabels)
                QCOMPARE(pLabel->palette().color(QPalette::WindowText), skin);
        }
    }

    void renameShowsTheOldNameReadOnly_data()
    {
        QTest::addColumn<QString>("old");
        QTest::newRow("plain") << "Pals";
        QTest::newRow("non-ASCII") << "Ünïcode";
        QTest::newRow("hostile") << HOSTILE_GROUP;
    }
    void renameShowsTheOldNameReadOnly()
    {
        QFETCH(QString, old);
        // The old name is shown in its own field.
        RenameGroupDlg dialog(old, nullptr, Qt::Tool);
        dialog.show();
        QLineEdit* pOld = Child<QLineEdit>(&dialog, "oldGroupName_lineEdit");
        QLineEdit* pNew = Child<QLineEdit>(&dialog, "newGroupName_lineEdit");
        QCOMPARE(pOld->text(), old);
        QVERIFY(pOld->isReadOnly());
        // Read-only yet framed, so it still looks like a field.
        QVERIFY(pOld->hasFrame());
        // ClickFocus means a click can focus the field but Tab never does.
        QCOMPARE(pOld->focusPolicy(), Qt::ClickFocus);
        // Keys sent to it change nothing.
        KeyClicks(pOld, QStringLiteral("zz"));
        QCOMPARE(pOld->text(), old);
        // Tab goes round the name and the buttons, never to the old name.
        QCOMPARE(pNew->nextInFocusChain(), Ok(&dialog));
        QWidget* pFocus = pNew;
        // Takes six Tab steps, more than the name field and the buttons. The inner loop skips
        // widgets that do not take Tab focus, such as labels.
        for (int i = 0; i < 6; ++i) {
            pFocus = pFocus->nextInFocusChain();
            while (!(pFocus->focusPolicy() & Qt::TabFocus))
                pFocus = pFocus->nextInFocusChain();
            QVERIFY(pFocus != pOld);
        }
        // Nothing was accepted, so no new name is returned.
        QVERIFY(dialog.GetNewGroupName().isEmpty());
    }
};

QTEST_MAIN(tst_frienddialogs)
#include "tst_frienddialogs.moc"
