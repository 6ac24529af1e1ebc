// The friends tree's drag and drop (friends dragged between groups, lobby players
// dropped in to become friends), its tool tips and the friend menu's macros.
#include "CGUI.h"
#include "FieldText.h"
#include "IPlatform.h"
#include "MyInstantMessenger.h"
#include "MyTreeView.h"
#include "Platform.h"
#include "qtooltip2.h"
#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Format for moving a friend between groups; its payload is the friend's name followed by his
// current group, and AcceptsMove takes it only when the drag started in this same tree.
const char* const MOVE_FRIEND = "application/x-movefriend";
// Format for adding a friend; its payload is a single name, and dragMoveEvent accepts it from any
// source.
const char* const ADD_FRIEND = "application/x-addfriend";

// A name or group as the service takes it: text that fits its record field once
// written in the local encoding, without control characters.
bool IsWellFormedName(const QString& sName)
{
    // An empty name or text with broken UTF-16, such as a lone surrogate, is refused before any
    // encoding is tried.
    if (sName.isEmpty() || !sName.isValidUtf16())
        return false;
    for (QChar c : sName)
        if (c.category() == QChar::Other_Control)
            return false;
    // The comparison is strict, so a name whose local 8-bit bytes exactly fill the record field is
    // refused; at least one byte of the field always stays unused.
    return sName.toLocal8Bit().size() < qsizetype(sizeof(CIMPlayerInfo::name));
}

// Reads the strings of a payload; anything short, broken, left over or ill-formed
// makes the whole payload nobody's.
bool ReadNames(const QByteArray& aBytes, std::initializer_list<QString*> aNames)
{
    QDataStream stream(aBytes);
    for (QString* pName : aNames) {
        // Each string is checked as soon as it is read, so a payload cut short fails on the stream
        // status and an empty string fails on IsWellFormedName.
        stream >> *pName;
        if (stream.status() != QDataStream::Ok || !IsWellFormedName(*pName))
            return false;
    }
    // Bytes left over after the expected strings refuse the payload; a move payload (name and
    // group) given to ReadAddFriend fails here because the group is still unread.
    return stream.atEnd();
}

} // namespace

// Writes with QDataStream's default version, the same one ReadNames reads with, so the two sides
// match only while neither sets a version.
QByteArray MyTreeView::MoveFriendPayload(const QString& sName, const QString& sGroup)
{
    QByteArray aBytes;
    QDataStream stream(&aBytes, QIODevice::WriteOnly);
    stream << sName << sGroup;
    return aBytes;
}

QByteArray MyTreeView::AddFriendPayload(const QString& sName)
{
    QByteArray aBytes;
    QDataStream stream(&aBytes, QIODevice::WriteOnly);
    stream << sName;
    return aBytes;
}

// The out parameters are written only after the whole payload has passed, so on failure the
// caller's strings keep their old values.
bool MyTreeView::ReadMoveFriend(const QByteArray& aBytes, QString& sName, QString& sGroup)
{
    QString sReadName, sReadGroup;
    if (!ReadNames(aBytes, {&sReadName, &sReadGroup}))
        return false;
    sName = sReadName;
    sGroup = sReadGroup;
    return true;
}

bool MyTreeView::ReadAddFriend(const QByteArray& aBytes, QString& sName)
{
    QString sRead;
    if (!ReadNames(aBytes, {&sRead}))
        return false;
    sName = sRead;
    return true;
}

// A friend row maps to its parent group's name, a group row to its own name, and empty space or a
// row in neither map to an empty string; for example, a drop on a friend in "Main" targets "Main".
QString MyTreeView::TargetGroup(const QPoint& pos) const
{
    QTreeWidgetItem* pRow = itemFromIndex(indexAt(pos));
    if (!pRow)
        return QString();
    if (m_rowFriends.contains(pRow))
        return m_rowGroups.value(pRow->parent());
    return m_rowGroups.value(pRow);
}

// Refused when the payload does not parse, no row is under the point, the drag came from another
// widget, or the target is the friend's own group (a drag within his group).
bool MyTreeView::AcceptsMove(const QMimeData* pData, const QPoint& pos, const QObject* pSource) const
{
    QString sName, sGroup;
    if (!pData || !ReadMoveFriend(pData->data(QLatin1String(MOVE_FRIEND)), sName, sGroup))
        return false;
    if (!itemFromIndex(indexAt(pos)) || pSource != this)
        return false;
    const QString sTarget = TargetGroup(pos);
    return !sTarget.isEmpty() && sTarget != sGroup;
}

void MyTreeView::mousePressEvent(QMouseEvent* pEvent)
{
    // A drag carries the friend pressed, wherever the mouse is once it has moved far enough.
    m_sPressedFriend.clear();
    if (pEvent->button() == Qt::LeftButton) {
        // A group row is not in m_rowFriends, so the lookup returns an empty name and no drag can
        // start from a group.
        m_sPressedFriend = m_rowFriends.value(itemAt(pEvent->position().toPoint()));
        m_pressedAt = pEvent->position().toPoint();
    }
    QTreeView::mousePressEvent(pEvent);
}

void MyTreeView::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    if ((pEvent->buttons() & Qt::LeftButton) && !m_sPressedFriend.isEmpty()) {
        const QString sName = m_sPressedFriend;
        const QString sGroup = m_friendGroup.value(sName);
        // Until the press has moved startDragDistance or more, the event returns without reaching
        // the base class. A friend with no group recorded never starts a drag.
        if (sGroup.isEmpty() || (pos - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before exec, which runs its own event loop, so moves arriving after the drop
        // cannot start a second drag from the same press.
        m_sPressedFriend.clear();
        QMimeData* pData = new QMimeData;
        pData->setData(QLatin1String(MOVE_FRIEND), MoveFriendPayload(sName, sGroup));
        // The drag owns its mime data and frees it with itself; both go with the
        // tree if the tree goes while the drag runs.
        QPointer<QDrag> pDrag = new QDrag(this);
        pDrag->setMimeData(pData);
        // Blocks until the drop or cancel; both actions are offered, and dropEvent accepts
        // whichever one is proposed.
        pDrag->exec(Qt::MoveAction | Qt::CopyAction);
        // The QPointer is null if the drag was already destroyed during exec; otherwise its
        // deletion is deferred to the event loop.
        if (pDrag)
            pDrag->deleteLater();
        return;
    }
    // A tooltip is shown only when no drag is under way; a row without a friend record, or empty
    // space, gets empty text instead.
    const QString sName = m_rowFriends.value(itemAt(pos));
    if (!sName.isEmpty() && m_records.contains(sName))
        ShowFriendToolTip(sName, pEvent->globalPosition().toPoint());
    else
        QToolTip2::showText(pEvent->globalPosition().toPoint(), QString(), this);
    QTreeView::mouseMoveEvent(pEvent);
}

void MyTreeView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    // Entering only checks the format; whether a move can land depends on the position and is
    // checked on every move.
    if (pData && (pData->hasFormat(QLatin1String(MOVE_FRIEND)) || pData->hasFormat(QLatin1String(ADD_FRIEND))))
        pEvent->accept();
    else
        pEvent->ignore();
}

void MyTreeView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (pData && pData->hasFormat(QLatin1String(MOVE_FRIEND))) {
        // Rechecked at every position, so the cursor shows a refusal over the friend's own group
        // or over empty space.
        if (AcceptsMove(pData, pEvent->position().toPoint(), pEvent->source()))
            pEvent->accept();
        else
            pEvent->ignore();
    } else if (pData && pData->hasFormat(QLatin1String(ADD_FRIEND))) {
        // An add is accepted anywhere, even over empty space, but dropEvent then does nothing when
        // no group lies under the drop.
        pEvent->acceptProposedAction();
    } else {
        pEvent->ignore();
    }
}

void MyTreeView::dropEvent(QDropEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    // The target is taken before the format is looked at, so a drop outside every group and friend
    // row is ignored for both formats.
    const QString sTarget = TargetGroup(pEvent->position().toPoint());
    if (!pData || sTarget.isEmpty() || !m_pNetwork)
        return;
    const QByteArray aTarget = sTarget.toLocal8Bit();
    QString sName, sGroup;
    if (pData->hasFormat(QLatin1String(MOVE_FRIEND))) {
        // The payload is read and checked again, since the drop carries its own data independent
        // of what dragMoveEvent accepted.
        if (!ReadMoveFriend(pData->data(QLatin1String(MOVE_FRIEND)), sName, sGroup) || sGroup == sTarget)
            return;
        const QByteArray aName = sName.toLocal8Bit();
        // A move is sent as a removal followed by an add under the target group; the byte arrays
        // outlive both calls, keeping constData valid.
        m_pNetwork->RemoveFriend(aName.constData());
        m_pNetwork->AddFriend(aName.constData(), aTarget.constData());
        pEvent->acceptProposedAction();
    } else if (pData->hasFormat(QLatin1String(ADD_FRIEND))) {
        if (!ReadAddFriend(pData->data(QLatin1String(ADD_FRIEND)), sName))
            return;
        // The temporary byte array lives until the end of the full expression, so its data stays
        // valid for the whole call.
        m_pNetwork->AddFriend(sName.toLocal8Bit().constData(), aTarget.constData());
        pEvent->acceptProposedAction();
    }
}

// Looks the action up in m_macros, which BuildFriendMenu fills, and sends the macro to the friend
// held in m_selectedFriend.
void MyTreeView::slot_Macro(QAction* pAction)
{
    const auto it = m_macros.constFind(pAction);
    if (it == m_macros.constEnd())
        return;
    const QString sName = FieldText::Read(m_selectedFriend.name);
    if (sName.isEmpty())
        return;
    // %nick% becomes the display name only for a listed friend; otherwise the raw name is used.
    const QString sNick = HasFriend(sName) ? m_selectedFriend.GetDisplayName() : sName;
    const QString sPath = it.value();
    Platform()->Log("Macro = %s", sPath.toLocal8Bit().constData());
    // The macro's path is appended to the folder name without adding a separator.
    const QStringList aLines = CGUI::Instance()->ReadMacroFile(QStringLiteral("Resources/Macros") + sPath);
    // Each non-empty line is sent as its own private chat message, in the order the file gives.
    for (QString sLine : aLines) {
        if (sLine.isEmpty())
            continue;
        sLine.replace(QStringLiteral("%nick%"), sNick);
        // The window is the front door; it may go while a line is being sent.
        MyInstantMessenger* pWindow = CGUI::Instance()->GetMessenger();
        // Checked for each line, because sending a line can run code that closes the window.
        if (!pWindow)
            return;
        pWindow->OpenPrivateChat(sName, sLine);
    }
}
