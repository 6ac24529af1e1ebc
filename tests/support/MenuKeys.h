#pragma once
#include <QAction>
#include <QMenu>
#include <QTest>

// The entries of a menu the keys stop at, in the order Down reaches them from the top
// of the shown menu, once round. The menu is left shown.
inline QList<QAction*> KeyStops(QMenu* pMenu)
{
    if (!pMenu->isVisible())
        pMenu->popup(QPoint(20, 20));
    QList<QAction*> aStops;
    for (qsizetype i = 0; i <= pMenu->actions().size(); ++i) {
        QTest::keyClick(pMenu, Qt::Key_Down);
        QAction* pActive = pMenu->activeAction();
        if (!pActive || aStops.contains(pActive))
            break;
        aStops << pActive;
    }
    return aStops;
}

// The texts of the entries a menu offers: enabled, neither a separator nor a header.
inline QStringList Commands(const QMenu* pMenu)
{
    QStringList aTexts;
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && pAction->isEnabled() && !pAction->text().isEmpty())
            aTexts << pAction->text();
    return aTexts;
}

inline QStringList Texts(const QList<QAction*>& aActions)
{
    QStringList aTexts;
    for (const QAction* pAction : aActions)
        aTexts << pAction->text();
    return aTexts;
}
