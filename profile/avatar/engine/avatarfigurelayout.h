// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/avatarpose.h"
#include "core/types/profilerecords.h"
#include "profile/avatar/engine/avatarspec.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

namespace qvn {

/// One plain shape of the figure. Lengths in the unit of the square the figure was laid out
/// in; colours 0xAARRGGBB, 0 for none.
struct AvatarShape
{
    enum class Kind {
        ellipse, ///< filled ellipse in `rect`
        roundedRect, ///< `radius` on the top corners, `bottomRadius` on the bottom ones (they fit)
        triangle, ///< top-left, top-right, middle of the bottom edge: a triangle pointing down
        ring, ///< the outline of the ellipse in `rect`, stroked
        smile, ///< the lower half of the outline of the capsule in `rect`, stroked, butt caps
        arch, ///< the upper half of the outline of the circle in `rect`, stroked
    };
    Kind kind = Kind::ellipse;
    QRectF rect;
    qreal radius = 0;
    qreal bottomRadius = 0;
    quint32 fill = 0;
    quint32 stroke = 0;
    qreal strokeWidth = 0;

    friend bool operator==(const AvatarShape &, const AvatarShape &) = default;
};

/// Where the parts of a friend's map pin sit, in points (origin at the canvas's top-left).
struct AvatarPinLayout
{
    QSizeF canvas;
    QRectF plate; ///< the white disc, size + 6 across
    QRectF avatar; ///< the avatar circle, `size` across, centred on the plate
    qreal liveRingDiameter = 0; ///< size + 11, stroked around the plate's centre
    std::optional<QRectF> capsule; ///< the label's capsule; none without a label
};

/// The figure of an `AvatarSpec` as plain shapes, back to front, and the friend pin's
/// geometry. Pure values: the painter turns them into pixels.
class AvatarFigureLayout
{
public:
    /// How far an animated figure rises at the top of its bob, in units of the square's side.
    static constexpr qreal kBobRise = 0.025;
    /// Line width of the live ring around a pin's plate, points.
    static constexpr qreal kLiveRingWidth = 2.5;
    /// Height of a pin label's capsule, points.
    static constexpr qreal kCapsuleHeight = 15;

    /// The figure laid out in the square (0, 0, s, s), back to front: outfit, neck, long hair
    /// (hair 2 only), head, eyes, mouth, hair, accessory. Every length is a fixed multiple of
    /// `s`, so the figure at s = 100 is the one at s = 1 scaled by 100. The outfit's body is cut
    /// at the square's lower edge (its corners there are square, so nothing visible changes).
    /// The disc behind the figure is the painter's: it takes a theme colour.
    [[nodiscard]] static QList<AvatarShape> shapes(const AvatarSpec &spec, qreal s);

    /// The corners of the `triangle` shape in `rect`: top-left, top-right, bottom middle.
    [[nodiscard]] static std::array<QPointF, 3> triangle(const QRectF &rect);

    /// A pin with an avatar of `size` points and, when given, a label whose text measures
    /// `labelWidth` points: canvas max(w, size + 15) × (size + 6 + h), where w is the label's
    /// width rounded up plus 14 and h is 34 (w = 14, h = 0 without a label); the plate centred
    /// in it; the label's capsule (its text plus 5 on each side, 15 high) centred
    /// (size + 6) / 2 + 9.5 below the plate's centre.
    [[nodiscard]] static AvatarPinLayout pinLayout(qreal size, std::optional<qreal> labelWidth);

    /// The pin cache's key: kind ("-" without a record), preset id, photo address, the figure description as
    /// compact JSON (empty without one), name, pose, size, label, live and dark, joined with
    /// "|". The ring colour is left out: every pin has the same one.
    [[nodiscard]] static QString pinKey(const std::optional<AvatarDTO> &record, const QString &name,
        AvatarPose pose, qreal size, const std::optional<QString> &label, bool live, bool dark);
};

} // namespace qvn
