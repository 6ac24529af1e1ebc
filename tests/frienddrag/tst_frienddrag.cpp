// Drag and drop on the friends tree and the friend menu's macros, against the embedded
// service: friends dragged across groups, lobby players dropped in, payloads that are
// nobody's, and macro files sent line by line as private messages.
#include "CLobby.h"
#include "CPlayerList.h"
#include "CTestEnvironment.h"
#include "FieldText.h"
#include "FriendsTestWorld.h"
#include <QDataStream>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>

using namespace FriendsTest;

namespace {

// Tests dragging and dropping on the friends tree, and the friend menu's macros, against a world
// loaded from WORLD_TEXT before every test. The helpers in the anonymous namespace build drag
// payloads as QDataStream strings and send enter, move, leave and drop events straight to the
// tree's viewport. Each result is then read in two places: the requests the service journal
// records, and the tree's rows after the clock has been ticked. A test calls OpenOnline first, so
// the tree exists, and clears the journal just before the action it checks. The world is reloaded
// in init and the windows are closed in cleanup, so no test inherits another's rows.
const QString WORLD_TEXT = QStringLiteral("logindelay 100\n"
                                          "simulate 0\n"
                                          "messenger im.test 5222\n"
                                          "account name=bob access=1\n"
                                          "user Jürgen Zed\n"
                                          "friend name=Ann group=Pals presence=0 access=1 clan=AB\n"
                                          "friend name=Anna group=Pals presence=3\n"
                                          "friend name=Cid group=Main presence=1\n"
                                          "friend name=Zoë group=Ünïcode presence=0\n"
                                          "friend name=Ærø group=Ünïcode presence=0\n"
                                          "friend name=\"<b>Tom&Jerry</b>\" group=Main presence=0\n"
                                          "lobby name=Hall group=Cards host=h port=99 rooms=4 perroom=4 mode=2\n"
                                          "player name=Ann quiet=1\n"
                                          "player name=Dee quiet=1\n"
                                          "player name=\"Jü&<i>%1\" quiet=1\n");

// Format of a drag that starts in the tree and carries a friend's name and group.
const char* const MOVE = "application/x-movefriend";
// Format of a drag that offers a name to add, such as a player dragged from a lobby's list.
const char* const ADD = "application/x-addfriend";

// Writes each string in order with QDataStream's default QString encoding, the same encoding the
// tree's payload readers are checked against. For {"Cid", "Main"} the result is a length-prefixed
// "Cid" followed by a length-prefixed "Main".
QByteArray Stream(const QStringList& aTexts)
{
    QByteArray aBytes;
    QDataStream stream(&aBytes, QIODevice::WriteOnly);
    for (const QString& sText : aTexts)
        stream << sText;
    return aBytes;
}

// Where a drag points: a row's middle, or the empty space below the rows.
QPoint At(const QString& sWhere)
{
    // An empty name means the empty space 3 pixels above the viewport's bottom, which lies below
    // the last row while the tree is short.
    if (sWhere.isEmpty())
        return QPoint(5, Tree()->viewport()->height() - 3);
    // The friend row is tried first, so a friend whose name matches a group resolves to his own
    // row.
    QTreeWidgetItem* pRow = Tree()->GetFriendRow(sWhere);
    if (!pRow)
        pRow = Tree()->GetGroupRow(sWhere);
    // An unknown name gives (-1, -1), a point outside every row.
    return pRow ? Tree()->visualItemRect(pRow).center() : QPoint(-1, -1);
}

// The user presses the left button at one point and moves to another: the drags that started.
QList<QDrag*> PressAndMove(const QPoint& press, const QPoint& to)
{
    // Events go to the viewport, because that is the widget a tree view handles mouse and drag
    // events on.
    QWidget* pViewport = Tree()->viewport();
    QTest::mousePress(pViewport, Qt::LeftButton, Qt::NoModifier, press);
    // Sent by hand so the move carries the left button as held, which is what the tree's drag
    // detection looks for.
    QMouseEvent move(QEvent::MouseMove, to, pViewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pViewport, &move);
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier, to);
    // Only the drags parented to the tree are collected; none having started gives an empty list.
    return Tree()->findChildren<QDrag*>();
}

QMimeData* Payload(const QString& sFormat, const QByteArray& aBytes)
{
    // The caller owns the object; the tests keep it in a QScopedPointer or leave it to the drag
    // that made it.
    QMimeData* pData = new QMimeData;
    pData->setData(sFormat, aBytes);
    return pData;
}

// A drag comes in over the tree; the widget that takes the entry gets the moves and the drop.
bool Enter(const QMimeData* pData, const QPoint& pos)
{
    QDragEnterEvent event(pos, Qt::MoveAction | Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    // Cleared first because a QEvent starts out accepted, so without this the return value would
    // not show whether the tree took the entry.
    event.setAccepted(false);
    QCoreApplication::sendEvent(Tree()->viewport(), &event);
    return event.isAccepted();
}

// Reports only whether the move is accepted. The enter comes first because Qt routes moves to the
// widget that accepted the entry, and the leave afterwards resets the tree's drag state for the
// next call.
bool DragMoveAccepted(const QMimeData* pData, const QPoint& pos)
{
    Enter(pData, pos);
    QDragMoveEvent event(pos, Qt::MoveAction | Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QCoreApplication::sendEvent(Tree()->viewport(), &event);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Tree()->viewport(), &leave);
    return event.isAccepted();
}

// Enters at the drop point and then drops. Acceptance is not returned here; tests judge a drop by
// the journal instead.
void Drop(const QMimeData* pData, const QPoint& pos)
{
    Enter(pData, pos);
    QDropEvent event(pos, Qt::MoveAction | Qt::CopyAction, pData, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Tree()->viewport(), &event);
}

void WriteFile(const QString& sPath, const QByteArray& aBytes)
{
    // Creates the file's directory first, because opening a file does not create missing folders.
    QDir().mkpath(QFileInfo(sPath).path());
    QFile file(sPath);
    // QVERIFY inside a void helper leaves only the helper when it fails; QTest still records the
    // failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
}

} // namespace

class tst_frienddrag : public QObject {
    Q_OBJECT
private:
    // Holds the settings and the log that each test clears and reads.
    CTestEnvironment m_env;

private slots:
    void initTestCase()
    {
        SignIn();
        CGUI::Instance()->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"));
        CTrayIcon::SetAvailable(1);
        // Macro files of our own in place of the program's resources.
        QFile::remove(QStringLiteral("Resources"));
        // Mixes CRLF and LF endings and blank lines, repeats %nick%, and includes an upper-case
        // %NICK%, markup, %1 and an entity. The macro test checks which of these are replaced and
        // which pass through unchanged.
        WriteFile(QStringLiteral("Resources/Macros/Greet & Meet.txt"),
                  "Hi %nick%!\r\n\r\nHow are you, %NICK% and %nick%?\r\n<b>%1</b> &amp; bye\n\n");
        // Contains only line breaks, so it should send no message at all.
        WriteFile(QStringLiteral("Resources/Macros/Empty.txt"), "\r\n\n");
    }
    void cleanupTestCase() { CClock::SetSource(nullptr); }
    void init()
    {
        // Settings are cleared before every test, and the world is loaded fresh, so rows moved by
        // one test are back in place for the next.
        m_env.ClearSettings();
        QVERIFY(LoadWorld(WORLD_TEXT));
    }
    void cleanup()
    {
        // Closes every window, so the next test's OpenOnline builds a new tree.
        CloseAll();
        QVERIFY(!Window());
    }

    // Pressing on a friend and moving as far as a drag needs starts a drag carrying his name
    // and group; on a group, or a shorter move, starts none and the tree behaves as usual.
    void dragStartsOnFriendsOnly_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<QStringList>("payload");
        QTest::newRow("friend") << "Cid" << 0 << QStringList{"Cid", "Main"};
        QTest::newRow("non-ASCII") << "Zoë" << 0 << QStringList{"Zoë", "Ünïcode"};
        QTest::newRow("hostile") << "<b>Tom&Jerry</b>" << 0 << QStringList{"<b>Tom&Jerry</b>", "Main"};
        QTest::newRow("group") << "Pals" << 0 << QStringList();
        QTest::newRow("friend, a move short of a drag") << "Cid" << 1 << QStringList();
    }
    void dragStartsOnFriendsOnly()
    {
        QFETCH(QString, row);
        QFETCH(int, shortBy);
        QFETCH(QStringList, payload);
        OpenOnline();
        const QPoint pos = At(row);
        // A move of exactly startDragDistance starts a drag; with shortBy 1 the move is one pixel
        // less (for example 9 pixels when the distance is 10) and must start none.
        const QList<QDrag*> aDrags = PressAndMove(pos, pos + QPoint(QApplication::startDragDistance() - shortBy, 0));
        if (payload.isEmpty()) {
            QVERIFY(aDrags.isEmpty());
            return;
        }
        QCOMPARE(aDrags.size(), 1);
        // The drag offers only the move format, never the add format, so the tree can tell its own
        // friends from players dropped in from elsewhere.
        QCOMPARE(aDrags.first()->mimeData()->formats(), QStringList{MOVE});
        QCOMPARE(aDrags.first()->mimeData()->data(MOVE), Stream(payload));
        // Runs the queued deferred deletions so the check below can confirm that the finished drag
        // does not remain as a child of the tree.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Tree()->findChildren<QDrag*>().isEmpty());
    }

    // A quick drag: pressed near a friend's edge, the mouse is on his neighbour once it has
    // moved far enough for a drag; dropped on another group, the friend pressed moves there.
    void quickDragCarriesTheRowPressed_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("pressed");      // which friend of the group, from the top
        QTest::addColumn<int>("towards");      // the neighbour: 1 below, -1 above
        QTest::addColumn<QString>("dropOn");
        QTest::newRow("down, into Main's other friend (hostile)") << "Main" << 0 << 1 << "Pals";
        QTest::newRow("up, into Main's other friend (hostile)") << "Main" << 1 << -1 << "Ünïcode";
        QTest::newRow("down, into Pals's other friend") << "Pals" << 0 << 1 << "Main";
        QTest::newRow("up, into a non-ASCII friend") << "Ünïcode" << 1 << -1 << "Pals";
        QTest::newRow("down, from a non-ASCII friend") << "Ünïcode" << 0 << 1 << "Main";
    }
    void quickDragCarriesTheRowPressed()
    {
        QFETCH(QString, group);
        QFETCH(int, pressed);
        QFETCH(int, towards);
        QFETCH(QString, dropOn);
        OpenOnline();
        QTreeWidgetItem* pGroup = Tree()->GetGroupRow(group);
        // Each group used in the rows has exactly two friends, so child(pressed + towards) is
        // always a valid row.
        QVERIFY(pGroup && pGroup->childCount() == 2);
        QTreeWidgetItem* pPressed = pGroup->child(pressed);
        QTreeWidgetItem* pNeighbour = pGroup->child(pressed + towards);
        QString sPressed;
        // Finds the pressed row's friend name by comparing it with every friend in the world,
        // because rows are ordered by the tree rather than by the world text.
        for (const char* pName : {"Cid", "<b>Tom&Jerry</b>", "Ann", "Anna", "Zoë", "Ærø"})
            if (Tree()->GetFriendRow(QString::fromUtf8(pName)) == pPressed)
                sPressed = QString::fromUtf8(pName);
        QVERIFY(!sPressed.isEmpty());
        // One pixel inside the pressed row's edge, and a move of the drag distance past it.
        const QRect rect = Tree()->visualItemRect(pPressed);
        // One pixel inside the edge that faces the neighbour; the move of the drag distance then
        // crosses into the neighbour, as the next line asserts.
        const QPoint press(rect.center().x(), towards > 0 ? rect.bottom() - 1 : rect.top() + 1);
        const QPoint to = press + QPoint(0, towards * QApplication::startDragDistance());
        QCOMPARE(Tree()->itemAt(to), pNeighbour);
        const QList<QDrag*> aDrags = PressAndMove(press, to);
        QCOMPARE(aDrags.size(), 1);
        NaviroControl::ClearJournal();
        // The drop is made with the drag's own payload, so the expected requests below show that
        // the payload names the pressed friend and not the row under the mouse when the drag
        // began.
        Drop(aDrags.first()->mimeData(), At(dropOn));
        // A move is sent as a removal followed by an add under the new group; the order is part of
        // what is compared.
        QCOMPARE(Journal(), (QStringList{RemoveRequest(sPressed), AddRequest(sPressed, dropOn)}));
        TickAll();
        QCOMPARE(Tree()->GetFriendGroup(sPressed), dropOn);
        // The group he left keeps only its other friend.
        QCOMPARE(Tree()->GetGroupRow(group)->childCount(), 1);
    }

    // While a friend is dragged from this tree, other groups take him and his own does not.
    void moveAcceptedAcrossGroups_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("fromTree");
        QTest::addColumn<bool>("accepted");
        const QByteArray cid = Stream({"Cid", "Main"});
        QTest::newRow("friend of another group") << cid << "Ann" << true << true;
        QTest::newRow("another group") << cid << "Ünïcode" << true << true;
        QTest::newRow("friend of his group") << cid << "<b>Tom&Jerry</b>" << true << false;
        QTest::newRow("his own row") << cid << "Cid" << true << false;
        QTest::newRow("his group") << cid << "Main" << true << false;
        QTest::newRow("empty space") << cid << "" << true << false;
        QTest::newRow("another widget's drag") << cid << "Ann" << false << false;
        // Groups are compared with case taken into account, so "main" counts as another group and
        // the move is accepted.
        QTest::newRow("group in another case") << Stream({"Cid", "main"}) << "Main" << true << true;
        QTest::newRow("empty name") << Stream({"", "Main"}) << "Ann" << true << false;
        QTest::newRow("no group") << Stream({"Cid"}) << "Ann" << true << false;
        // Dropping the last byte cuts the stream short, so the payload cannot be read and is
        // refused.
        QTest::newRow("broken") << cid.left(cid.size() - 1) << "Ann" << true << false;
    }
    void moveAcceptedAcrossGroups()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, over);
        QFETCH(bool, fromTree);
        QFETCH(bool, accepted);
        OpenOnline();
        QScopedPointer<QMimeData> pData(Payload(MOVE, payload));
        QObject other;
        // The third argument is the drag's source. Only a drag whose source is the tree itself is
        // taken as a move; the same bytes from another object are refused.
        QCOMPARE(Tree()->AcceptsMove(pData.data(), At(over), fromTree ? static_cast<QObject*>(Tree()) : &other), accepted);
        // Events without a drag of this tree behind them are another widget's.
        QVERIFY(!DragMoveAccepted(pData.data(), At(over)));
    }

    // Which formats the tree lets in at entry, and which it then accepts while the drag moves over
    // it.
    void dragEnterAndMoveByFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("moved");
        QTest::newRow("lobby player on a group") << ADD << "Pals" << true << true;
        QTest::newRow("lobby player on empty space") << ADD << "" << true << true;
        // A move payload is let in at entry, but the moves are refused because no drag from this
        // tree is in progress.
        QTest::newRow("friend") << MOVE << "Pals" << true << false;
        // A format the tree does not handle is refused at the entry itself.
        QTest::newRow("text") << "text/plain" << "Pals" << false << false;
    }
    void dragEnterAndMoveByFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, over);
        QFETCH(bool, entered);
        QFETCH(bool, moved);
        OpenOnline();
        QScopedPointer<QMimeData> pData(Payload(format, Stream({"Dee"})));
        QCOMPARE(Enter(pData.data(), At(over)), entered);
        QDragLeaveEvent leave;
        // Ends the first drag so the check below starts a new one of its own.
        QCoreApplication::sendEvent(Tree()->viewport(), &leave);
        QCOMPARE(DragMoveAccepted(pData.data(), At(over)), moved);
    }

    void drop_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QStringList>("journal");
        const QByteArray cid = Stream({"Cid", "Main"});
        // Dropping on a friend of another group moves the dragged friend into that friend's group.
        QTest::newRow("friend across groups") << MOVE << cid << "Ann" << QStringList{RemoveRequest("Cid"), AddRequest("Cid", "Pals")};
        QTest::newRow("friend onto a group") << MOVE << cid << "Ünïcode" << QStringList{RemoveRequest("Cid"), AddRequest("Cid", "Ünïcode")};
        QTest::newRow("friend, hostile name") << MOVE << Stream({"<b>Tom&Jerry</b>", "Main"}) << "Pals"
                                              << QStringList{RemoveRequest("<b>Tom&Jerry</b>"), AddRequest("<b>Tom&Jerry</b>", "Pals")};
        QTest::newRow("friend within his group") << MOVE << cid << "<b>Tom&Jerry</b>" << QStringList();
        QTest::newRow("friend onto his group") << MOVE << cid << "Main" << QStringList();
        QTest::newRow("friend onto empty space") << MOVE << cid << "" << QStringList();
        QTest::newRow("player onto a group") << ADD << Stream({"Dee"}) << "Pals" << QStringList{AddRequest("Dee", "Pals")};
        // A player dropped on a friend's row is added to that friend's group.
        QTest::newRow("player onto a friend") << ADD << Stream({"Dee"}) << "Zoë" << QStringList{AddRequest("Dee", "Ünïcode")};
        QTest::newRow("player, hostile name") << ADD << Stream({"Jü&<i>%1"}) << "Main" << QStringList{AddRequest("Jü&<i>%1", "Main")};
        // A name already on the list is still sent as an add; the tree does not filter it out.
        QTest::newRow("player already a friend") << ADD << Stream({"Ann"}) << "Main" << QStringList{AddRequest("Ann", "Main")};
        // With no row under the drop there is no group to add to, so nothing is sent.
        QTest::newRow("player onto empty space") << ADD << Stream({"Dee"}) << "" << QStringList();
        // Payloads that are nobody's.
        const QByteArray dee = Stream({"Dee"});
        QByteArray odd = dee;
        // Byte 3 is the low byte of the length prefix. "Dee" takes 6 bytes in UTF-16, so the
        // prefix is 6, and changing it to 7 claims an odd number of bytes, which is not a whole
        // number of UTF-16 characters.
        odd[3] = char(7);
        QTest::newRow("broken stream") << ADD << dee.left(dee.size() - 1) << "Pals" << QStringList();
        QTest::newRow("odd length") << ADD << odd << "Pals" << QStringList();
        QTest::newRow("nothing") << ADD << QByteArray() << "Pals" << QStringList();
        QTest::newRow("empty name") << ADD << Stream({""}) << "Pals" << QStringList();
        QTest::newRow("null name") << ADD << Stream({QString()}) << "Pals" << QStringList();
        // 255 characters in one name.
        QTest::newRow("over-long name") << ADD << Stream({QString(255, u'x')}) << "Pals" << QStringList();
        // 128 characters, but each "ü" takes two bytes in UTF-8, so the name is 256 bytes long.
        QTest::newRow("over-long in bytes") << ADD << Stream({QString(128, u'ü')}) << "Pals" << QStringList();
        QTest::newRow("control characters") << ADD << Stream({"Dee\nZed"}) << "Pals" << QStringList();
        // A valid name followed by a stray byte; trailing data makes the whole payload unreadable.
        QTest::newRow("left-over bytes") << ADD << dee + "x" << "Pals" << QStringList();
        // Raw bytes with no length prefix, as a program that does not use QDataStream would send.
        QTest::newRow("another program's text") << ADD << QByteArray("Dee") << "Pals" << QStringList();
        // The prefix claims a length far larger than the four bytes that follow it.
        QTest::newRow("another program's huge length") << ADD << QByteArray("\x7f\xff\xff\xf0" "D\0e\0", 8) << "Pals"
                                                       << QStringList();
        QTest::newRow("friend, broken") << MOVE << cid.left(cid.size() - 2) << "Ann" << QStringList();
        QTest::newRow("friend, over-long group") << MOVE << Stream({"Cid", QString(300, u'g')}) << "Ann" << QStringList();
        // Three strings where a move carries exactly two, so it is refused like any other
        // left-over data.
        QTest::newRow("friend, left-over bytes") << MOVE << Stream({"Cid", "Main", "Pals"}) << "Ann" << QStringList();
        QTest::newRow("another format") << "text/plain" << Stream({"Dee"}) << "Pals" << QStringList();
    }
    void drop()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QString, on);
        QFETCH(QStringList, journal);
        OpenOnline();
        NaviroControl::ClearJournal();
        QScopedPointer<QMimeData> pData(Payload(format, payload));
        Drop(pData.data(), At(on));
        QCOMPARE(Journal(), journal);
        // Two ticks let the service's answers arrive and the tree update its rows from them.
        Tick();
        Tick();
        // The rows follow the service's answer.
        if (!journal.isEmpty()) {
            QString sName, sGroup;
            // The same readers the tree uses decode the payload again here, to learn which name to
            // look up.
            if (format == QLatin1String(MOVE))
                QVERIFY(MyTreeView::ReadMoveFriend(payload, sName, sGroup));
            else
                QVERIFY(MyTreeView::ReadAddFriend(payload, sName));
            // The expected group is taken from the last request: the text after "group=", with the
            // one character on each side of the value removed.
            QCOMPARE(Tree()->GetFriendGroup(sName), journal.last().section(QStringLiteral("group="), 1).mid(1).chopped(1));
        }
        // No drop, good or bad, may leave a message box open.
        QVERIFY(VisibleBoxes().isEmpty());
    }

    // A player dragged out of a lobby's player list lands in the group he is dropped on.
    void lobbyPlayerDroppedIn()
    {
        CLobby* pLobby = JoinWithFriends(Hall());
        QVERIFY(Window()->IsConnected());
        CPlayerList* pList = pLobby->findChild<CPlayerList*>();
        QVERIFY(pList);
        // The list draws its rows at its own interval.
        TickAll(5000);
        pList->FlushUpdateBuffer();
        QTreeWidgetItem* pRow = pList->GetRow(pLobby->FindPlayerId(QStringLiteral("Jü&<i>%1")));
        QVERIFY(pRow);
        pList->scrollToItem(pRow);
        const QPoint pos = pList->visualItemRect(pRow).center();
        // A move with the left button held, over the player's row, is enough for this list to
        // start its drag; no press is sent first.
        QMouseEvent move(QEvent::MouseMove, pos, pList->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(pList->viewport(), &move);
        const QList<QDrag*> aDrags = pList->findChildren<QDrag*>();
        QCOMPARE(aDrags.size(), 1);
        const QMimeData* pData = aDrags.first()->mimeData();
        // The tree accepts the foreign add payload before the drop, just as it would during a real
        // drag.
        QVERIFY(DragMoveAccepted(pData, At(QStringLiteral("Pals"))));
        NaviroControl::ClearJournal();
        Drop(pData, At(QStringLiteral("Pals")));
        QCOMPARE(Journal(), QStringList{AddRequest(QStringLiteral("Jü&<i>%1"), QStringLiteral("Pals"))});
        TickAll();
        QCOMPARE(Tree()->GetFriendGroup(QStringLiteral("Jü&<i>%1")), QStringLiteral("Pals"));
        // Besides the row, the window's own friend check reports the player as a friend once the
        // service has answered.
        QVERIFY(Window()->IsFriend(QStringLiteral("Jü&<i>%1")));
    }

    void macroSendsEachLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("nick");
        // For a friend with access=1 and clan AB, %nick% becomes the name as the tree shows it,
        // with its prefix and clan, not the bare name.
        QTest::newRow("friend") << "Ann" << true << "#[AB]Ann";
        QTest::newRow("non-ASCII") << "Zoë" << true << "Zoë";
        QTest::newRow("hostile") << "<b>Tom&Jerry</b>" << true << "<b>Tom&Jerry</b>";
        QTest::newRow("not on the list") << "Dee" << false << "Dee";
    }
    void macroSendsEachLine()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QFETCH(QString, nick);
        OpenOnline();
        // Someone not on the list gets an empty record carrying only his name.
        CIMPlayerInfo info = listed ? Tree()->FindFriend(name) : CIMPlayerInfo{};
        if (!listed)
            FieldText::Write(info.name, name);
        QScopedPointer<QMenu> pMenu(Tree()->BuildFriendMenu(info, Tree()));
        QMenu* pMacros = Entry(pMenu.data(), QStringLiteral("Macros"))->menu();
        // A "&" in a file name shows as typed.
        QCOMPARE(Entries(pMacros), (QStringList{"Empty", "Greet && Meet"}));
        NaviroControl::ClearJournal();
        Entry(pMacros, QStringLiteral("Greet && Meet"))->trigger();
        // One message per line that is not blank. Each %nick% is replaced, while %NICK%, %1 and
        // the markup pass through unchanged.
        QCOMPARE(Journal(), (QStringList{SentLine(name, "Hi " + nick + "!"),
                                         SentLine(name, "How are you, %NICK% and " + nick + "?"),
                                         SentLine(name, "<b>%1</b> &amp; bye")}));
        // Sending a macro opens a chat window with the recipient.
        QVERIFY(Tree()->GetChatWindow(name));
        // The log records the macro by its file path under the macros folder.
        QVERIFY(m_env.ReadLog().contains(QStringLiteral("Macro = /Greet & Meet.txt")));
        // A file of blank lines sends nothing.
        NaviroControl::ClearJournal();
        Entry(pMacros, QStringLiteral("Empty"))->trigger();
        QVERIFY(Journal().isEmpty());
    }

    // A macro action that did not come from a friend menu's macros sends nothing, even when its
    // text matches a real macro.
    void macroFromAnotherMenuDoesNothing()
    {
        OpenOnline();
        QScopedPointer<QMenu> pMenu(Tree()->BuildFriendMenu(Tree()->FindFriend(QStringLiteral("Ann")), Tree()));
        NaviroControl::ClearJournal();
        QAction stray(QStringLiteral("Greet && Meet"));
        // The slot is called directly with the stray action, as if that action had been triggered.
        Tree()->slot_Macro(&stray);
        QVERIFY(Journal().isEmpty());
    }
};

// Makes a main function that creates the application and runs every private slot of the class as a
// test.
QTEST_MAIN(tst_frienddrag)
#include "tst_frienddrag.moc"
