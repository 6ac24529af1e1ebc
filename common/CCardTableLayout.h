#pragma once

// Where the card table puts its cards, seat buttons and seat labels in a pane of any size.
// The cards keep the form's arrangement (578 x 429 at scale 1), scaled as one to the largest
// size the pane holds, never below the scale at which a card's corner still reads. The labels
// keep the user's font and stand beside the cards, never under them: a font too large for the
// form's margins moves the cards away from the edges.

#include <QPointF>
#include <QRect>
#include <QSize>

class CCardTableLayout
{
public:
    // Beyond twice their size the pictures only blur.
    static constexpr double kMostScale = 2.0;

    // A pane's layout for labels of that least size (three lines, and across the widest of the
    // words they show beside a name), with that gap between a label and what is beside it,
    // on a screen of that many of its pixels to one of the layout's.
    CCardTableLayout(const QSize& pane, const QSize& label, int iGap, double dPixelRatio);

    // The least scale, where a card's corner still reads and the side labels clear the hand.
    // A card's picture keeps its 12-pixel corners whole and squeezes the rest, so the suit
    // under the rank flattens as a card shrinks; the played card (57 x 82 at scale 1) keeps
    // 42 of the screen's pixels between its corners, where the picture has 83: 46 x 66 pixels
    // on a screen of the layout's pixels (at 0.6 the suit is a bar), 35 x 51 where a pixel
    // of the layout is 1.56 of the screen's. A hand card keeps a strip of its whole corner
    // beside the next one, so the scale is never below 0.6.
    static double LeastScale(const QSize& label, int iGap, double dPixelRatio);
    // What the cards and labels take at a scale.
    static QSize SizeAt(double dScale, const QSize& label, int iGap);

    const QSize& Pane() const { return m_pane; }
    QRect HandCard(int iIndex) const;
    QRect PlayedCard(int iPosition) const;
    // A seat button at its form place, grown about its middle to the least size and kept in the pane.
    QRect SeatButton(int iSeat, const QSize& least) const;
    QRect Label(int iPosition) const;
    // Each label's lines lean towards the cards.
    static Qt::Alignment LabelAlignment(int iPosition);

private:
    // A rectangle of the form, scaled and moved to where the cards lie.
    QRect Scaled(double dX, double dY, double dWidth, double dHeight) const;
    double X(double dX) const { return m_origin.x() + dX * m_dScale; }
    double Y(double dY) const { return m_origin.y() + dY * m_dScale; }

    QSize m_pane;
    QSize m_label;
    int m_iGap;
    double m_dScale = 1.0;
    // Where the form's top-left corner lies in the pane.
    QPointF m_origin;
};
