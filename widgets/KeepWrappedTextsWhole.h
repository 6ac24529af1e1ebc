#pragma once

class QWidget;

// Keeps a window no lower than its layout needs at the window's width, so that its
// word-wrapped texts keep all their lines however narrow the user makes it: Qt gives a
// window the minimum height of its layout at the layout's least width only, where a
// wrapped text takes the fewest lines.
void KeepWrappedTextsWhole(QWidget* pWindow);
