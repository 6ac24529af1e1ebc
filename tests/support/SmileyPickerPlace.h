#pragma once
// Where the smiley picker opened, told against the button that opened it and its screen.
#include "CSmileyBrowser.h"
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

// The open picker, or none.
inline CSmileyBrowser* OpenSmileyPicker()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        auto* pPicker = qobject_cast<CSmileyBrowser*>(pWidget);
        if (pPicker && pPicker->isVisible())
            return pPicker;
    }
    return nullptr;
}

// The rectangle's place and size, as "x,y wxh".
inline QString RectText(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// "" when the picker stands wholly on the available area of the button's screen, beside the
// button: over or under it, its left or its right edge with the button's; else what is wrong.
inline QString SmileyPickerMisplaced(const QWidget* pPicker, const QWidget* pButton)
{
    const QRect picker = pPicker->frameGeometry();
    const QRect button(pButton->mapToGlobal(QPoint(0, 0)), pButton->size());
    const QRect area = pButton->screen()->availableGeometry();
    const QString sWhere = QStringLiteral("picker %1, button %2, screen's area %3")
                               .arg(RectText(picker), RectText(button), RectText(area));
    if (!area.contains(picker))
        return QStringLiteral("not wholly on the screen: ") + sWhere;
    if (picker.intersects(button))
        return QStringLiteral("over the button: ") + sWhere;
    if (picker.bottom() + 1 != button.top() && picker.top() != button.bottom() + 1)
        return QStringLiteral("neither over nor under the button: ") + sWhere;
    if (picker.left() != button.left() && picker.right() != button.right())
        return QStringLiteral("not in line with the button: ") + sWhere;
    return QString();
}

// Opens the picker with its button and presses the keys on it (it is closed after them if
// they left it open); "" when it opened in its place, else what was wrong.
inline QString PickSmileyByKeys(QPushButton* pSmiley, const QList<Qt::Key>& aKeys)
{
    const auto pMisplaced = std::make_shared<QString>(QStringLiteral("no picker"));
    QTimer::singleShot(0, pSmiley, [pMisplaced, pSmiley, aKeys] {
        QPointer<CSmileyBrowser> pPicker = OpenSmileyPicker();
        if (!pPicker)
            return;
        *pMisplaced = SmileyPickerMisplaced(pPicker, pSmiley);
        for (Qt::Key key : aKeys)
            if (pPicker)
                QTest::keyClick(pPicker->windowHandle(), key);
        if (pPicker && pPicker->isVisible())
            pPicker->reject();
    });
    pSmiley->click();
    return *pMisplaced;
}
