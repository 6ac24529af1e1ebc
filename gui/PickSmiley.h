#pragma once

class QLineEdit;
class QWidget;

// The smiley buttons' one routine: runs the smiley picker at the mouse, appends a
// chosen code to the end of the line and gives the focus back to the line (by way of
// the button).
void PickSmiley(QLineEdit* pLine, QWidget* pButton);
