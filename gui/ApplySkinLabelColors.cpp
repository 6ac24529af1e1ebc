/*
 * Recolours, across a whole widget tree, every plain QLabel whose text colour still equals that of
 * a freshly made label, giving it the skin's label colour through both its palette and a style
 * sheet; nothing happens for a null widget or perf level 5.
 */
#include "ApplySkinLabelColors.h"
#include "CGUI.h"
#include <QLabel>
#include <cstring>

namespace {

// Descends into every child, recoloured or not, always comparing against the caller's single
// default colour.
void ApplyTo(QObject* pObject, const QColor& defaultColor)
{
    QWidget* pWidget = qobject_cast<QWidget*>(pObject);
    // Only plain labels: subclasses and labels given a colour of their own keep theirs.
    if (pWidget && std::strcmp(pWidget->metaObject()->className(), "QLabel") == 0
        && pWidget->palette().color(QPalette::WindowText) == defaultColor) {
        CGUI* pGUI = CGUI::Instance();
        QPalette palette = pWidget->palette();
        palette.setColor(QPalette::WindowText, pGUI->GetStyleColor(QStringLiteral("QLabel"), QStringLiteral("color")));
        pWidget->setPalette(palette);
        pWidget->setStyleSheet(
            QStringLiteral("color: %1").arg(pGUI->GetStyle(QStringLiteral("QLabel"), QStringLiteral("color"), true)));
    }
    const QObjectList children = pObject->children();
    for (QObject* pChild : children)
        ApplyTo(pChild, defaultColor);
}

} // namespace

void ApplySkinLabelColors(QWidget* pWidget)
{
    if (!pWidget || CGUI::Instance()->GetPerfLevel() == 5)
        return;
    // A new, unparented label shows the default text colour that marks labels with no colour of
    // their own.
    const QLabel fresh;
    ApplyTo(pWidget, fresh.palette().color(QPalette::WindowText));
}
