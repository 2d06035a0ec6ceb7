// SPDX-License-Identifier: MIT
#include "profile/avatar/engine/avatarfigurelayout.h"

#include "profile/avatar/engine/avatarpalette.h"

#include <QJsonDocument>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {
namespace {

// Turns an avatar description into a flat list of shapes, and works out the geometry and cache key
// of a map pin. The shapes method creates one Stage and hands it to the outfit, hair and accessory
// helpers, which append to its list; the order of those calls is the painting order, so moving one
// changes what covers what. Lengths are multiples of the side s or of the head width W, which
// keeps the figure scalable. The pin functions are independent of the Stage and depend on their
// arguments alone.
constexpr quint32 kOpaque = 0xFF000000;
constexpr quint32 kEyes = 0xCC000000; // black at 80 %
constexpr quint32 kMouth = 0xB3000000; // black at 70 %
constexpr quint32 kLenses = 0xD9000000; // black at 85 %
constexpr quint32 kDrawstrings = 0xCCFFFFFF; // white at 80 %
constexpr quint32 kStripe = 0x59FFFFFF; // white at 35 %
constexpr quint32 kBeanieBand = 0xD9FFFFFF; // white at 85 %
constexpr quint32 kHeadphones = kOpaque | 0x2A2C2F;
constexpr quint32 kEarring = kOpaque | 0xE0B66A;

// Builds shapes centred in the square and moved by an offset, as the figure is described.
class Stage
{
public:
    explicit Stage(qreal s)
        : m_centre(s / 2)
    {
    }

    // Here dx and dy move the rectangle's centre away from the square's centre, with y growing
    // downwards. For s = 100, at(0, 12, 12, 10) gives left 44, top 57, width 12 and height 10.
    QRectF at(qreal dx, qreal dy, qreal w, qreal h) const
    {
        return QRectF(m_centre + dx - w / 2, m_centre + dy - h / 2, w, h);
    }

    void disc(qreal dx, qreal dy, qreal d, quint32 fill) { ellipse(dx, dy, d, d, fill); }
    void ellipse(qreal dx, qreal dy, qreal w, qreal h, quint32 fill)
    {
        m_shapes.append({ AvatarShape::Kind::ellipse, at(dx, dy, w, h), 0, 0, fill, 0, 0 });
    }
    void rounded(const QRectF &rect, qreal top, qreal bottom, quint32 fill)
    {
        // Radii that do not fit their edges shrink together, in proportion (a cap's rounded
        // top taller than the cap becomes a dome).
        qreal f = 1;
        // Each guard avoids dividing by zero when the corners on that edge are square.
        if (top > 0)
            f = std::min(f, rect.width() / (2 * top));
        if (bottom > 0)
            f = std::min(f, rect.width() / (2 * bottom));
        // The two radii share the height. For a cap 0.38 W high with top radius 0.5 W, f is 0.76
        // and the radius becomes 0.38 W, the full height.
        if (top + bottom > 0)
            f = std::min(f, rect.height() / (top + bottom));
        m_shapes.append({ AvatarShape::Kind::roundedRect, rect, top * f, bottom * f, fill, 0, 0 });
    }
    void capsule(const QRectF &rect, quint32 fill)
    {
        // Half the shorter side makes the ends full semicircles, whichever way the rectangle lies.
        const qreal r = std::min(rect.width(), rect.height()) / 2;
        rounded(rect, r, r, fill);
    }
    void stroked(AvatarShape::Kind kind, const QRectF &rect, quint32 stroke, qreal width)
    {
        m_shapes.append({ kind, rect, 0, 0, 0, stroke, width });
    }
    void triangle(const QRectF &rect, quint32 fill)
    {
        m_shapes.append({ AvatarShape::Kind::triangle, rect, 0, 0, fill, 0, 0 });
    }

    // Moves the list out, so it belongs at the very end, after the last shape is added.
    QList<AvatarShape> take() { return std::move(m_shapes); }

private:
    qreal m_centre;
    QList<AvatarShape> m_shapes;
};

// Any outfit number other than 1, 2 or 3 gets the last body and no extra parts.
void addOutfit(Stage &stage, qint64 outfit, quint32 colour, qreal s)
{
    struct Body
    {
        qreal radius, width;
    };
    const Body body = outfit == 1 ? Body { 0.2, 0.66 }
        : outfit == 2             ? Body { 0.14, 0.6 }
        : outfit == 3             ? Body { 0.18, 0.64 }
                                  : Body { 0.16, 0.62 };
    // The body runs from 0.66 s to 1.06 s, past the square's lower edge, and the intersection
    // below cuts it to 0.34 s high. The top and middle are unaffected, so the parts can be placed
    // from the uncut rectangle.
    const QRectF full = stage.at(0, 0.36 * s, body.width * s, 0.4 * s);
    stage.rounded(full.intersected(QRectF(0, 0, s, s)), body.radius * s, 0, colour);
    // The smaller parts hang from the body's top centre, then move by their own offset.
    const qreal top = full.top();
    const qreal mid = full.center().x();
    // Unlike Stage::at, dy gives the part's top edge rather than its centre. For s = 100 a
    // drawstring starts at 66 + 5 = 71.
    const auto hanging
        = [&](qreal dx, qreal dy, qreal w, qreal h) { return QRectF(mid + dx - w / 2, top + dy, w, h); };
    if (outfit == 1) {
        stage.capsule(hanging(-0.05 * s, 0.05 * s, 0.015 * s, 0.12 * s), kDrawstrings);
        stage.capsule(hanging(0.05 * s, 0.05 * s, 0.015 * s, 0.12 * s), kDrawstrings);
    } else if (outfit == 2) {
        stage.triangle(hanging(0, 0, 0.14 * s, 0.1 * s), kOpaque | 0xFFFFFF);
    } else if (outfit == 3) {
        stage.rounded(hanging(0, 0.14 * s, 0.64 * s, 0.03 * s), 0, 0, kStripe);
    }
}

// Runs after the face is drawn, so hair lies over the head. Vertical positions are measured from
// the head's centre, and the value here must match the offset of the head ellipse in shapes.
void addHair(Stage &stage, qint64 hair, quint32 colour, qreal s, qreal W)
{
    const qreal head = -0.06 * s;
    switch (hair) {
    case 0:
        return;
    case 3:
        // The disc comes first so that the cap covers its lower edge: it reaches down to 0.45 W
        // above the head's centre, while the cap begins at 0.57 W.
        stage.disc(0, head - 0.66 * W, 0.42 * W, colour);
        stage.rounded(stage.at(0, head - 0.38 * W, 1.04 * W, 0.38 * W), 0.5 * W, 0, colour);
        return;
    case 4:
        for (int i = 0; i <= 6; ++i) {
            // Seven discs in steps of 30 degrees follow an arc from the left side over the top to
            // the right: i = 0 sits at x = -0.46 W, i = 3 at x = 0 and 0.48 W above the head's
            // centre.
            const qreal t = i * std::numbers::pi / 6;
            stage.disc(-0.46 * W * std::cos(t), head - 0.42 * W * std::sin(t) - 0.06 * W, 0.38 * W, colour);
        }
        return;
    case 5:
        stage.rounded(stage.at(0, head - 0.38 * W, 1.1 * W, 0.48 * W), 0.55 * W, 0, colour);
        // The band spans 0.21 W to 0.11 W above the head's centre and so hides the cap's lower
        // edge at 0.14 W.
        stage.capsule(stage.at(0, head - 0.16 * W, 1.12 * W, 0.1 * W), kBeanieBand);
        return;
    default:
        // Also serves hair 2, whose long back part shapes has already drawn, and any unknown
        // number. Height limits the radii: 0.42 / 0.58 scales 0.5 W and 0.08 W to about 0.36 W and
        // 0.06 W.
        stage.rounded(stage.at(0, head - 0.36 * W, 1.06 * W, 0.42 * W), 0.5 * W, 0.08 * W, colour);
        return;
    }
}

void addAccessory(Stage &stage, qint64 accessory, qreal s, qreal W)
{
    if (accessory == 1) {
        const qreal d = 0.3 * W;
        // Half the distance between centres, which leaves 0.06 W between the rings for the bridge.
        const qreal dx = (d + 0.06 * W) / 2;
        stage.stroked(AvatarShape::Kind::ring, stage.at(-dx, -0.065 * s, d, d), kLenses, 0.012 * s);
        stage.stroked(AvatarShape::Kind::ring, stage.at(dx, -0.065 * s, d, d), kLenses, 0.012 * s);
    } else if (accessory == 2) {
        stage.stroked(
            AvatarShape::Kind::arch, stage.at(0, -0.08 * s, 1.18 * W, 1.18 * W), kHeadphones, 0.03 * s);
        // Puts the cups about 0.211 s from the middle, where the arch ends at 0.59 W, or 0.212 s.
        // Drawn later, they cover its ends.
        const qreal dx = (0.98 * W + 0.07 * s) / 2;
        stage.rounded(stage.at(-dx, -0.06 * s, 0.07 * s, 0.12 * s), 0.02 * s, 0.02 * s, kHeadphones);
        stage.rounded(stage.at(dx, -0.06 * s, 0.07 * s, 0.12 * s), 0.02 * s, 0.02 * s, kHeadphones);
    } else if (accessory == 3) {
        stage.disc(0.5 * W, 0, 0.04 * s, kEarring);
    }
}

} // namespace

QList<AvatarShape> AvatarFigureLayout::shapes(const AvatarSpec &spec, qreal s)
{
    const qreal W = 0.36 * s;
    // The OR forces the alpha byte to 0xFF, so palette colours are painted opaque.
    const quint32 skin = kOpaque | AvatarPalette::rgb(AvatarPalette::List::skin, spec.skin);
    const quint32 hair = kOpaque | AvatarPalette::rgb(AvatarPalette::List::hair, spec.hairColor);
    const quint32 outfit = kOpaque | AvatarPalette::rgb(AvatarPalette::List::outfit, spec.outfitColor);
    Stage stage(s);
    addOutfit(stage, spec.outfit, outfit, s);
    // The neck reaches down to 0.67 s, just past the body's top at 0.66 s, so no gap shows between
    // them.
    stage.rounded(stage.at(0, 0.12 * s, 0.12 * s, 0.1 * s), 0.03 * s, 0.03 * s, skin); // neck
    // Long hair goes in before the head to stay behind the face; addHair later adds the cap on
    // top.
    if (spec.hair == 2)
        stage.rounded(stage.at(0, -0.02 * s, 1.18 * W, 1.25 * W), 0.14 * s, 0.14 * s, hair);
    stage.ellipse(0, -0.06 * s, W, 1.08 * W, skin); // head
    const qreal eye = 0.035 * s;
    // Leaves 0.24 W between the eyes: for s = 100 their centres lie 6.07 either side of the
    // middle.
    const qreal eyeDx = (eye + 0.24 * W) / 2;
    stage.disc(-eyeDx, -0.065 * s, eye, kEyes);
    stage.disc(eyeDx, -0.065 * s, eye, kEyes);
    stage.stroked(AvatarShape::Kind::smile, stage.at(0, -0.005 * s, 0.08 * s, 0.05 * s), kMouth, 0.014 * s);
    addHair(stage, spec.hair, hair, s, W);
    addAccessory(stage, spec.accessory, s, W);
    return stage.take();
}

std::array<QPointF, 3> AvatarFigureLayout::triangle(const QRectF &rect)
{
    return { rect.topLeft(), rect.topRight(), QPointF(rect.center().x(), rect.bottom()) };
}

// For size 40 and a label 50.3 wide, the canvas is 65 × 80, the plate starts at (9.5, 17) and the
// capsule is 60.3 wide, from y = 65 to 80.
AvatarPinLayout AvatarFigureLayout::pinLayout(qreal size, std::optional<qreal> labelWidth)
{
    const qreal plate = size + 6;
    const qreal w = labelWidth ? std::ceil(*labelWidth) + 14 : 14;
    // The capsule needs 17 below the plate, a gap of 2 plus its height of 15. Reserving the same
    // above keeps the plate's centre on the canvas's centre.
    const qreal h = labelWidth ? 34 : 0;
    AvatarPinLayout layout;
    // The 15 leaves width for the live ring, which is size + 11 across plus its 2.5 line.
    layout.canvas = QSizeF(std::max(w, size + 15), plate + h);
    const QPointF centre(layout.canvas.width() / 2, layout.canvas.height() / 2);
    layout.plate = QRectF(centre.x() - plate / 2, centre.y() - plate / 2, plate, plate);
    layout.avatar = QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
    layout.liveRingDiameter = size + 11;
    if (labelWidth) {
        // Uses the unrounded width plus 10 against the canvas's rounded width plus 14, so at least
        // 2 stays free on each side.
        const qreal capsuleWidth = *labelWidth + 10;
        const qreal capsuleCentre = centre.y() + plate / 2 + 2 + kCapsuleHeight / 2;
        layout.capsule = QRectF(
            centre.x() - capsuleWidth / 2, capsuleCentre - kCapsuleHeight / 2, capsuleWidth, kCapsuleHeight);
    }
    return layout;
}

// Everything that varies between pins has to enter this key, or two different pins would share one
// cached image. Missing values become empty strings, so each of the ten fields keeps its place.
QString AvatarFigureLayout::pinKey(const std::optional<AvatarDTO> &record, const QString &name,
    AvatarPose pose, qreal size, const std::optional<QString> &label, bool live, bool dark)
{
    const auto yesNo = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QString spec;
    if (record && record->spec)
        spec = QString::fromUtf8(QJsonDocument(*record->spec).toJson(QJsonDocument::Compact));
    return QStringList { record ? record->kind : QStringLiteral("-"),
        record ? record->presetId.value_or(QString()) : QString(),
        record ? record->photoUrl.value_or(QString()) : QString(), spec, name, rawValue(pose),
        QString::number(size, 'g', 17), label.value_or(QString()), yesNo(live), yesNo(dark) }
        .join(u'|');
}

} // namespace qvn
