#pragma once

class QWidget;

// Gives plain labels that still have the default text colour the skin's label colour.
void ApplySkinLabelColors(QWidget* pWidget);
