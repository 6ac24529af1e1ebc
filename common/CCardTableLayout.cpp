#include "CCardTableLayout.h"

#include <QtMath>

#include <algorithm>

namespace {

// The form's places at scale 1 (x, y, width, height).
constexpr double kHandX = 160, kHandY = 280, kHandStep = 22, kHandWidth = 75, kHandHeight = 107;
constexpr double kPlayedWidth = 57, kPlayedHeight = 82;
// The middle of the table, moved 70 pixels towards each position's side.
constexpr double kPlayedPlace[4][2] = {{229, 64}, {299, 134}, {229, 204}, {159, 134}};
// By seat: north, east, south, west.
constexpr double kSeatButton[4][4] = {{220, 110, 131, 51}, {370, 190, 131, 51}, {220, 260, 131, 51}, {60, 190, 131, 51}};
constexpr double kFormWidth = 578, kFormHeight = 429;
// The cards' edges that the labels keep clear of: the north card's top, the west card's left,
// the east card's right; the side cards' middle, where their labels stand.
constexpr double kNorthTop = 64, kWestLeft = 159, kEastRight = 356, kSideMiddle = 175;
constexpr double kNorthMiddle = 229 + kPlayedWidth / 2;

// A length that grows with the scale, as a + m * scale.
struct Line
{
    double a;
    double m;
    double At(double dScale) const { return a + m * dScale; }
    // The largest scale at which it stays within the room.
    double Within(double dRoom) const { return (dRoom - a) / m; }
};

// Left of the cards: a margin, the label and the gap to the cards; right of them the same.
double Side(const QSize& label, int iGap)
{
    return label.width() + 2.0 * iGap;
}

// Above the north card: a margin, the label and the gap to the card.
double Top(const QSize& label, int iGap)
{
    return label.height() + 2.0 * iGap;
}

// What the width needs at a scale is the largest of these lines: the cards moved right where
// the west label needs more than the form's left margin, the east label beyond the east card.
Line WidthLines(int i, const QSize& label, int iGap)
{
    const double dSide = Side(label, iGap);
    const Line lines[] = {{dSide, kFormWidth - kWestLeft}, {2 * dSide, kEastRight - kWestLeft}, {0, kFormWidth},
                          {dSide, kEastRight}};
    return lines[i];
}

// The height likewise: the cards moved down for the north label, the south label at the hand.
Line HeightLines(int i, const QSize& label, int iGap)
{
    const double dTop = Top(label, iGap);
    const double dBelow = label.height() + iGap;
    const Line lines[] = {{dTop, kFormHeight - kNorthTop}, {dTop + dBelow, kHandY - kNorthTop}, {0, kFormHeight},
                          {dBelow, kHandY}};
    return lines[i];
}

double WidthAt(double dScale, const QSize& label, int iGap)
{
    double dWidth = 0;
    for (int i = 0; i < 4; ++i)
        dWidth = std::max(dWidth, WidthLines(i, label, iGap).At(dScale));
    return dWidth;
}

double HeightAt(double dScale, const QSize& label, int iGap)
{
    double dHeight = 0;
    for (int i = 0; i < 4; ++i)
        dHeight = std::max(dHeight, HeightLines(i, label, iGap).At(dScale));
    return dHeight;
}

} // namespace

double CCardTableLayout::LeastScale(const QSize& label, int iGap, double dPixelRatio)
{
    // The played card's two corners, and the screen's pixels it keeps between them.
    const double dCorners = 24, dMiddle = 41.6;
    const double dReadable = (dMiddle / std::max(1.0, dPixelRatio) + dCorners) / kPlayedHeight;
    // The strip a hand card shows beside the next holds its corner.
    const double dStrip = 0.6;
    // A side label, centred on its card, ends a gap above the hand and the south label.
    const double dClear = (label.height() / 2.0 + iGap) / (kHandY - kSideMiddle);
    return std::max({dStrip, dReadable, dClear});
}

QSize CCardTableLayout::SizeAt(double dScale, const QSize& label, int iGap)
{
    return QSize(qCeil(WidthAt(dScale, label, iGap) - 1e-9), qCeil(HeightAt(dScale, label, iGap) - 1e-9));
}

CCardTableLayout::CCardTableLayout(const QSize& pane, const QSize& label, int iGap, double dPixelRatio)
    : m_pane(pane), m_label(label), m_iGap(iGap)
{
    double dScale = kMostScale;
    for (int i = 0; i < 4; ++i)
        dScale = std::min({dScale, WidthLines(i, label, iGap).Within(pane.width()),
                           HeightLines(i, label, iGap).Within(pane.height())});
    m_dScale = std::max(dScale, LeastScale(label, iGap, dPixelRatio));
    // What the pane has beyond the cards and labels goes round them alike.
    const double dLeft = std::max(0.0, (pane.width() - WidthAt(m_dScale, label, iGap)) / 2);
    const double dTop = std::max(0.0, (pane.height() - HeightAt(m_dScale, label, iGap)) / 2);
    m_origin = QPointF(dLeft + std::max(0.0, Side(label, iGap) - kWestLeft * m_dScale),
                       dTop + std::max(0.0, Top(label, iGap) - kNorthTop * m_dScale));
}

QRect CCardTableLayout::Scaled(double dX, double dY, double dWidth, double dHeight) const
{
    const int iLeft = qRound(X(dX)), iTop = qRound(Y(dY));
    return QRect(iLeft, iTop, qRound(X(dX + dWidth)) - iLeft, qRound(Y(dY + dHeight)) - iTop);
}

QRect CCardTableLayout::HandCard(int iIndex) const
{
    return Scaled(kHandX + kHandStep * iIndex, kHandY, kHandWidth, kHandHeight);
}

QRect CCardTableLayout::PlayedCard(int iPosition) const
{
    const int i = std::clamp(iPosition, 0, 3);
    return Scaled(kPlayedPlace[i][0], kPlayedPlace[i][1], kPlayedWidth, kPlayedHeight);
}

QRect CCardTableLayout::SeatButton(int iSeat, const QSize& least) const
{
    const double* const a = kSeatButton[std::clamp(iSeat, 0, 3)];
    QRect button = Scaled(a[0], a[1], a[2], a[3]);
    const QSize size = button.size().expandedTo(least);
    button = QRect(QPoint(), size).translated(button.center() - QRect(QPoint(), size).center());
    button.moveLeft(std::clamp(button.left(), 0, std::max(0, m_pane.width() - button.width())));
    button.moveTop(std::clamp(button.top(), 0, std::max(0, m_pane.height() - button.height())));
    return button;
}

QRect CCardTableLayout::Label(int iPosition) const
{
    const int iHeight = m_label.height();
    const int iMiddle = qRound(Y(kSideMiddle) - iHeight / 2.0);
    switch (iPosition) {
    case 0: {
        // Above the north card, as wide on each side of its middle as the pane allows.
        const double dMiddle = X(kNorthMiddle);
        const double dHalf = std::min(dMiddle, m_pane.width() - dMiddle) - m_iGap;
        return QRect(qRound(dMiddle - dHalf), qRound(Y(kNorthTop)) - m_iGap - iHeight, qRound(2 * dHalf), iHeight);
    }
    case 1: {
        const int iLeft = qRound(X(kEastRight)) + m_iGap;
        return QRect(iLeft, iMiddle, m_pane.width() - m_iGap - iLeft, iHeight);
    }
    case 2:
        // Left of the hand, level with its top.
        return QRect(m_iGap, qRound(Y(kHandY)), qRound(X(kHandX)) - 2 * m_iGap, iHeight);
    default:
        return QRect(m_iGap, iMiddle, qRound(X(kWestLeft)) - 2 * m_iGap, iHeight);
    }
}

Qt::Alignment CCardTableLayout::LabelAlignment(int iPosition)
{
    switch (iPosition) {
    case 0: return Qt::AlignHCenter | Qt::AlignBottom;
    case 1: return Qt::AlignLeft | Qt::AlignVCenter;
    case 2: return Qt::AlignRight | Qt::AlignTop;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}
