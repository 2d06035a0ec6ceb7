// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace qvn {

/// The map's marker drawings in the parchment theme: single footprints and the friend banner
/// (two prints over a notched ribbon with the name). Points, origin top left, y down. The
/// routines draw with whatever colours and fonts the map passes and keep no state; they run on
/// the caller's thread.
class MarkerDrawing
{
public:
    /// One footprint in `rect`: the sole, the ellipse in (x + 0.1 w, y, 0.8 w, 0.58 h), then
    /// the heel, the ellipse in (x + 0.2 w, y + 0.66 h, 0.6 w, 0.34 h).
    static QPainterPath footprintPath(const QRectF &rect);

    /// One print in a square image of side `s`: `rect` moved right by 0.45 s for a right
    /// print (not at all for a left one), filled with `fill` (non-zero winding). The map
    /// passes (0, 0, 0.55 s, s).
    static void drawFootstepMark(
        QPainter &painter, bool left, const QColor &fill, const QRectF &rect, qreal s);

    /// The ribbon's rectangle R for image width `W` and banner width `B`:
    /// ((W - B) / 2 + 6, 28, B - 12, 20).
    static QRectF ribbonRect(qreal W, qreal B);
    /// The closed ribbon outline around R with its notched tails (bowed top and bottom edges).
    static QPainterPath ribbonPath(qreal W, qreal B);
    /// Where the name's box starts: (midX - tw / 2, midY - th / 2 - 2) of R.
    static QPointF namePosition(qreal W, qreal B, qreal tw, qreal th);

    /// The friend banner: prints at (W/2 - 9, 2, 7, 14) and (W/2 + 2, 10, 7, 14) in `ink`, the
    /// ribbon filled with `ground` and stroked with `ink` at width 1, then `name` in `font` and
    /// `textColor` at `namePosition`. `imageHeight` is not used by the drawing. A banner width
    /// below 12 draws only the prints (the ribbon would have a negative width).
    static void drawFriendBanner(QPainter &painter, const QColor &ink, const QColor &ground,
        const QString &name, const QFont &font, const QColor &textColor, qreal W, qreal imageHeight, qreal B,
        qreal tw, qreal th);

    /// The images as the map makes them, at `scale` pixels per point (transparent ground).
    static QImage renderFootstep(bool left, const QColor &fill, qreal s, qreal scale);
    /// Measures `name` in `font`, then W = max(40, tw + 22), height 52.
    static QImage renderFriendBanner(const QString &name, const QFont &font, const QColor &ink,
        const QColor &ground, const QColor &textColor, qreal scale);
};

} // namespace qvn
