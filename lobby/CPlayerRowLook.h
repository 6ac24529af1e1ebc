#pragma once
#include <QBrush>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>

class QColor;

// What the player rows of one list have in common, made once and handed to each row:
// the two fonts, a brush per colour and an icon per picture. A row then holds a
// reference to the shared value instead of a copy of its own.
class CPlayerRowLook {
public:
    CPlayerRowLook();

    const QFont& GetFont(bool bBold) const { return bBold ? m_boldFont : m_font; }
    // Colours are read from the skin as a row is filled, so a changed skin gets new brushes.
    const QBrush& GetBrush(const QColor& color);
    // The picture is decoded on first use; one that does not load gives a null icon.
    const QIcon& GetIcon(const QString& sPath);

private:
    QFont m_font;
    QFont m_boldFont;
    QHash<qint64, QBrush> m_brushes;
    QHash<QString, QIcon> m_icons;
};
