#include "WithSkinLinkColor.h"
#include "CGUI.h"
#include <QColor>

QString WithSkinLinkColor(const QString& sHtml)
{
    // A label's HTML import takes anchors' colour from the application palette, neither
    // from the label's palette nor from its style sheet: the colour goes into the anchors.
    const QColor link = QColor::fromString(
        CGUI::Instance()->GetStyle(QStringLiteral("ChatMessages"), QStringLiteral("link-color"), false));
    QString sText = sHtml;
    if (link.isValid())
        sText.replace(QLatin1String("<a "), QStringLiteral("<a style=\"color: %1\" ").arg(link.name()));
    return sText;
}
