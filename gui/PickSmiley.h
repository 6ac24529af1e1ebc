#pragma once

class QLineEdit;
class QWidget;

// The smiley buttons' one routine: runs the smiley picker beside the smiley button that
// opened it (pOpener; pButton when none is named), appends a chosen code to the end of the
// line and gives the focus back to the line (by way of the button), so the keys go on there.
void PickSmiley(QLineEdit* pLine, QWidget* pButton, const QWidget* pOpener = nullptr);
