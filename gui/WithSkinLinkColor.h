#pragma once

class QColor;
class QString;
class QTextEdit;

// The skin's colour for links ("ChatMessages"/"link-color"); invalid when the skin has none.
QColor SkinLinkColor();

// Rich text for a label with the skin's link colour in each of its anchors; as it was
// when the skin has none.
QString WithSkinLinkColor(const QString& sHtml);

// A text view that draws its links in the skin's link colour, when the skin has one.
void UseSkinLinkColor(QTextEdit* pView);
