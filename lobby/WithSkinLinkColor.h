#pragma once

class QString;

// Rich text for a label with the skin's link colour in each of its anchors; as it was
// when the skin has none.
QString WithSkinLinkColor(const QString& sHtml);
