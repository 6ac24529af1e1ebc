#pragma once
#include <QMargins>
#include <QList>
#include <QRect>

class IPlatform;
class QScreen;
class QWidget;

// Where a window goes so that its frame lies wholly within the area: the client area no
// larger than the area leaves inside the frame and no smaller than the minimum; a window
// whose minimum is larger than the area keeps its top-left corner in it. The result's
// top-left is the frame's, its size the client area's. Any place and size may be asked
// for (a settings file can hold anything): nothing overflows.
QRect FitFrameInto(qint64 iX, qint64 iY, qint64 iWidth, qint64 iHeight, const QSize& minimum, const QMargins& frame,
                   const QRect& area);

// What the desktop tells of a top-level window's frame: nothing until a window manager has
// framed it, and never without one. A source other than the platform's (tests stand in for
// window managers) replaces it; null restores it.
using FnFrameSource = QMargins (*)(const QWidget* pWindow);
void SetFrameSource(FnFrameSource pfnSource);

// How long after a window shows the program waits for its frame before it places the window
// the last time; a negative time restores the program's own.
void SetFrameWait(int iMilliseconds);

// Puts a top-level window wholly on the available screen it stands on (the primary one when
// it stands on none): when it is shown, and once more when the window manager has framed it
// (only then its frame is known) or the wait for that is over, whichever comes first. A move
// or resize by the user or the window manager ends that at once; one that comes before the
// frame is known ends it once the frame is: the window manager's putting the window into its
// frame is then told from the user's by where the frame stands, and the window is placed once
// more after the manager's. After it the program never moves or resizes the window by itself.
void KeepOnScreen(QWidget* pWindow);

// Puts a window right of the anchor's frame with a gap of two pixels, the top edges of the
// frames level, as tall as the anchor's client area, and keeps it on the screen; placed once
// more, by the anchor as it stands then, when KeepOnScreen places it once more.
void PlaceBeside(QWidget* pWindow, QWidget* pAnchor);

// Places a new window where its frame covers none of the others' and not the point where
// the pointer is as it comes: beside the previous one (right of, below, left of or above it),
// else in the first free place on the previous one's screen; without room for that, clear
// of the others of its own class over as little of the rest as it can, else over as little
// of its own class as it can with their title bars in sight (as a cascade), on the screen.
// Without a previous window the system places it. Placed once more as PlaceBeside is.
void PlaceClearOf(QWidget* pWindow, const QWidget* pPrevious, const QList<const QWidget*>& aOthers);

// The program's windows that are shown (main windows, dialogs, tool windows; not minimised,
// not frameless such as the tray icon's), but the one given.
QList<const QWidget*> ShownWindows(const QWidget* pExcept);

// A window's size and, with bPlace, its place (its frame's top-left) from the settings
// group's "size.x", "size.y", "pos.x" and "pos.y": a value missing or not a number takes
// the default (the place's is 0, 0), as does a size of nothing. The window then lies on
// the screen (KeepOnScreen).
void RestoreGeometry(QWidget* pWindow, IPlatform* pPlatform, const char* pGroup, const QSize& defaultSize, bool bPlace);

// The window's size and, with bPlace, its place into the settings group, read back by
// RestoreGeometry.
void StoreGeometry(const QWidget* pWindow, IPlatform* pPlatform, const char* pGroup, bool bPlace);

// The room for a window's client area on the available screen: of the screen the window
// stands on once shown, of pNear's before (the primary one's without either), less the
// window's frame or, not framed yet, the frame the program's other windows have (a title
// bar's and borders' worth while none has one).
QSize ClientRoom(const QWidget* pWindow, const QWidget* pNear);

// A screen's available area in whole pixels of the program's, wholly on the screen's own.
QRect WholeAvailable(const QScreen* pScreen);
