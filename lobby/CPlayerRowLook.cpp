/*
 * Two fonts made once, and brushes and icons made on first request and kept by key, so that the
 * rows filled from one look share each value.
 */
#include "CPlayerRowLook.h"
#include <QColor>
#include <QPixmap>

CPlayerRowLook::CPlayerRowLook()
    : m_font(QStringLiteral("Tahoma"), 8, QFont::Normal, false),
      m_boldFont(QStringLiteral("Tahoma"), 8, QFont::Bold, false)
{
}

const QBrush& CPlayerRowLook::GetBrush(const QColor& color)
{
    // A colour the skin does not give stays apart from black.
    const qint64 iKey = color.isValid() ? qint64(color.rgba()) : -1;
    auto it = m_brushes.find(iKey);
    if (it == m_brushes.end())
        it = m_brushes.insert(iKey, QBrush(color));
    return it.value();
}

const QIcon& CPlayerRowLook::GetIcon(const QString& sPath)
{
    auto it = m_icons.find(sPath);
    if (it == m_icons.end())
        it = m_icons.insert(sPath, QIcon(QPixmap(sPath)));
    return it.value();
}
