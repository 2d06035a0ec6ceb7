// SPDX-License-Identifier: MIT
#include "map/friendpins.h"

#include "ui/themecolor.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qvn {
namespace {

// The one renderer slot that install, reset and render share; being a local static, it is made on
// first use and starts empty.
FriendPins::Renderer &installed()
{
    static FriendPins::Renderer renderer;
    return renderer;
}

constexpr double kLiveRing = 3; // points outside the plate's rim
constexpr double kCapsuleHeight = 16;
constexpr double kGap = 3;

} // namespace

void FriendPins::install(Renderer renderer)
{
    installed() = std::move(renderer);
}

void FriendPins::reset()
{
    installed() = {};
}

QImage FriendPins::render(const FriendPinRequest &request)
{
    if (installed()) {
        QImage image = installed()(request);
        if (!image.isNull())
            return image;
    }
    return standIn(request);
}

QString FriendPins::initials(const QString &name)
{
    // Dropping empty parts keeps leading or doubled spaces from counting as words; a name of
    // spaces alone gives no initials.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QString out = words.front().left(1);
    // A single word gives one letter, not the same one twice; middle words are passed over.
    if (words.size() > 1)
        out += words.back().left(1);
    return out.toUpper();
}

QImage FriendPins::standIn(const FriendPinRequest &request)
{
    // A size that is not finite or not above zero becomes 40, and the caps of 200 points and scale
    // 4 bound the image's memory.
    const double size = std::isfinite(request.size) && request.size > 0 ? std::min(request.size, 200.0) : 40;
    const qreal scale
        = std::isfinite(request.scale) && request.scale > 0 ? std::min<qreal>(request.scale, 4) : 1;
    QFont captionFont;
    captionFont.setPointSizeF(11);
    captionFont.setBold(true);
    const QFontMetricsF captionMetrics(captionFont);
    const QString caption = request.caption.value_or(QString());
    // The 14 leaves 7 points free at each side of the text.
    const double captionWidth = caption.isEmpty() ? 0 : captionMetrics.horizontalAdvance(caption) + 14;
    const double plate = size + 2 * kLiveRing;
    const double width = std::ceil(std::max(plate, captionWidth));
    // For size 40 the plate with room for the live ring is 46 points; a caption makes the height
    // 46 + 3 + 16 = 65, or 130 pixels at scale 2. The ring's room is kept when not live too, so
    // the pin does not change size.
    const double height = std::ceil(plate + (caption.isEmpty() ? 0 : kGap + kCapsuleHeight));
    QImage image(QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale))),
        QImage::Format_ARGB32_Premultiplied);
    // From here the painter works in points, so the drawing below needs no scaling of its own.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width / 2, plate / 2);
    // The discs are painted from the largest inwards, each covering the middle of the one before,
    // so only a 3 point live rim and a 2.5 point ring stay visible.
    if (request.live) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x34C759));
        p.drawEllipse(centre, plate / 2, plate / 2);
    }
    p.setBrush(request.ring);
    p.drawEllipse(centre, size / 2, size / 2);
    p.setBrush(ThemeColor::resolve(ThemeColor::Token::accent, false));
    p.drawEllipse(centre, size / 2 - 2.5, size / 2 - 2.5);
    QFont initialsFont;
    initialsFont.setPixelSize(int(size * 0.38));
    initialsFont.setBold(true);
    p.setFont(initialsFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), Qt::AlignCenter,
        initials(request.name));
    if (!caption.isEmpty()) {
        const QRectF capsule((width - captionWidth) / 2, plate + kGap, captionWidth, kCapsuleHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 166));
        p.drawRoundedRect(capsule, kCapsuleHeight / 2, kCapsuleHeight / 2);
        p.setPen(Qt::white);
        p.setFont(captionFont);
        p.drawText(capsule, Qt::AlignCenter, caption);
    }
    return image;
}

} // namespace qvn
