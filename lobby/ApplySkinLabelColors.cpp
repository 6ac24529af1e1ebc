/*
 * Does nothing with the widget it is given, so its labels keep the colours they already have.
 */
#include "ApplySkinLabelColors.h"

void ApplySkinLabelColors(QWidget*)
{
}
