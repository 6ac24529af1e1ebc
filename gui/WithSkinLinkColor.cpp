#include "WithSkinLinkColor.h"
#include "ChatTextColor.h"
#include "CGUI.h"
#include <QColor>
#include <QTextDocument>
#include <QTextEdit>

QColor SkinLinkColor()
{
    return QColor::fromString(ChatTextColor(QStringLiteral("link-color"), false));
}

QString WithSkinLinkColor(const QString& sHtml)
{
    // A label's HTML import takes anchors' colour from the application palette, neither
    // from the label's palette nor from its style sheet: the colour goes into the anchors.
    const QColor link = SkinLinkColor();
    QString sText = sHtml;
    if (link.isValid())
        sText.replace(QLatin1String("<a "), QStringLiteral("<a style=\"color: %1\" ").arg(link.name()));
    return sText;
}

void UseSkinLinkColor(QTextEdit* pView)
{
    // The HTML import takes anchors' colour from the application palette, not the view's,
    // so the colour goes into the document's own style sheet too.
    const QColor link = SkinLinkColor();
    if (!link.isValid())
        return;
    QPalette palette = pView->palette();
    palette.setColor(QPalette::Link, link);
    pView->setPalette(palette);
    pView->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(link.name()));
}
