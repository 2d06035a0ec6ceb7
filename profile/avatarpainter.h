// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/avatarpose.h"
#include "profile/avatar/engine/avatarspec.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace qvn {

/// The theme colours an avatar is drawn in; the caller resolves them for its appearance.
struct AvatarColors
{
    QColor disc; ///< behind the figure and the initials (accent tint)
    QColor initials; ///< the initial's letter (deep accent)
    QColor badge; ///< the pose badge's disc (accent)
    QColor badgeSymbol; ///< the badge's symbol (on-accent)
    QColor badgeBorder; ///< the badge's rim (card)

    /// The tokens resolved for the light or dark style and the hidden theme's flag.
    static AvatarColors resolve(bool dark, bool parchment);
};

/// One avatar as it is drawn.
struct AvatarPicture
{
    QImage photo; ///< shown, scaled to fill the circle, when not null
    std::optional<AvatarSpec> figure; ///< else this figure; else the name's initial
    QString name;
    qreal rise = 0; ///< 0–1: how far through its bob an animated figure is
    QColor ring = Qt::transparent; ///< the ring inside the circle's edge; transparent for none
    std::optional<AvatarPose> badge; ///< the pose badge to draw (callers apply `showsBadge`)
    AvatarColors colors;
};

/// Draws avatars with QPainter: the disc, the figure (or the photo, or the initial), the ring
/// and the pose badge. Every length is a fixed fraction of the circle's size, so the picture
/// is the same vector drawing at every size and device pixel ratio. Any thread (fonts are read
/// through QFont, which Qt allows off the main thread for painting into images).
class AvatarPainter
{
public:
    /// Draws `picture` in the circle inscribed in `square` (x, y, size, size). The badge, when
    /// any, overflows the square by 0.04 × size to the right and below.
    static void paint(QPainter &painter, const QRectF &square, const AvatarPicture &picture);
    /// Draws the figure alone (disc and shapes) into the top-left square of `space`.
    static void paintFigure(
        QPainter &painter, const QRectF &space, const AvatarSpec &spec, qreal rise, const QColor &disc);

    /// The first user-perceived character of `name`, upper-cased ("émile" → "É"); empty for
    /// an empty name.
    [[nodiscard]] static QString initial(const QString &name);
    /// A badge shows when animated, the pose is not idle and the avatar is at least 32 points.
    [[nodiscard]] static bool showsBadge(bool animated, AvatarPose pose, qreal size);
    /// max(0.06 × size, 2) points.
    [[nodiscard]] static qreal ringWidth(qreal size);
    /// The badge's square: 0.36 × size, its bottom-right corner 0.04 × size beyond the
    /// square's.
    [[nodiscard]] static QRectF badgeRect(const QRectF &square);
};

} // namespace qvn
