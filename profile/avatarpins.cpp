// SPDX-License-Identifier: MIT
#include "profile/avatarpins.h"

#include "profile/avatar/engine/avatardisplay.h"
#include "profile/avatar/engine/avatarfigurelayout.h"
#include "profile/avatarpainter.h"
#include "ui/appfonts.h"
#include "ui/markerimagecache.h"
#include "ui/themecolor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace qvn {
namespace {

const QFont &labelFont()
{
    // The label does not grow with the text size setting: the pin is a map symbol.
    static const QFont font = [] {
        QFont f(AppFonts::shared()->textFamily());
        f.setPixelSize(10);
        f.setWeight(QFont::Bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }();
    return font;
}

// A soft shadow under a disc: a radial fade from `alpha` at the rim's inside to nothing
// `blur` beyond it.
void discShadow(QPainter &p, const QPointF &centre, qreal radius, qreal blur, qreal alpha)
{
    const qreal outer = radius + blur;
    QRadialGradient fade(centre, outer);
    fade.setColorAt(std::max(0.0, (radius - blur) / outer), QColor(0, 0, 0, int(alpha * 255)));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    p.drawEllipse(centre, outer, outer);
}

void capsuleShadow(QPainter &p, const QRectF &capsule, qreal blur, qreal alpha)
{
    // A few widening layers stand in for a blur: cheap, and the capsule is small.
    constexpr int kLayers = 3;
    p.setPen(Qt::NoPen);
    for (int i = kLayers; i >= 1; --i) {
        const qreal grow = blur * i / kLayers;
        const QRectF r = capsule.adjusted(-grow, -grow, grow, grow).translated(0, 1);
        p.setBrush(QColor(0, 0, 0, int(alpha * 255 / kLayers)));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
}

QImage draw(const FriendPinRequest &request, qreal size, qreal scale)
{
    const std::optional<qreal> labelWidth = request.caption
        ? std::optional<qreal>(QFontMetricsF(labelFont()).horizontalAdvance(*request.caption))
        : std::nullopt;
    const AvatarPinLayout layout = AvatarFigureLayout::pinLayout(size, labelWidth);
    QImage image(
        QSize(int(std::ceil(layout.canvas.width() * scale)), int(std::ceil(layout.canvas.height() * scale))),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF centre = layout.plate.center();
    if (request.live) {
        p.setPen(QPen(ThemeColor::resolve(ThemeColor::Token::success, request.dark),
            AvatarFigureLayout::kLiveRingWidth));
        p.setBrush(Qt::NoBrush);
        const qreal r = layout.liveRingDiameter / 2;
        p.drawEllipse(centre, r, r);
    }
    discShadow(p, centre + QPointF(0, 1), layout.plate.width() / 2, 3, 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(layout.plate);

    // A photo user's pin shows the initials: the map cannot wait for a download.
    std::optional<AvatarDTO> record = request.avatar;
    if (record && record->kind == u"photo")
        record.reset();
    AvatarPicture picture;
    picture.figure = AvatarDisplay::choose(record).figure;
    picture.name = request.name;
    picture.ring = QColor(request.ring.rgb());
    if (AvatarPainter::showsBadge(true, request.pose, size))
        picture.badge = request.pose;
    // Pins show only while the hidden theme is off; the avatar keeps its light colours, as
    // the system draws a marker's picture.
    picture.colors = AvatarColors::resolve(false, false);
    AvatarPainter::paint(p, layout.avatar, picture);

    if (layout.capsule) {
        capsuleShadow(p, *layout.capsule, 2, 0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeColor::resolve(ThemeColor::Token::surface, request.dark));
        const qreal r = layout.capsule->height() / 2;
        p.drawRoundedRect(*layout.capsule, r, r);
        p.setFont(labelFont());
        p.setPen(ThemeColor::resolve(ThemeColor::Token::textPrimary, request.dark));
        p.drawText(*layout.capsule, Qt::AlignCenter | Qt::TextSingleLine, *request.caption);
    }
    return image;
}

} // namespace

QImage AvatarPins::render(const FriendPinRequest &request)
{
    const qreal size = std::isfinite(request.size) && request.size > 0 ? std::min(request.size, 200.0) : 40;
    const qreal scale
        = std::isfinite(request.scale) && request.scale > 0 ? std::min<qreal>(request.scale, 4) : 1;
    const QString key = AvatarFigureLayout::pinKey(request.avatar, request.name, request.pose, size,
                            request.caption, request.live, request.dark)
        // The key's label field cannot tell no label from an empty one; the suffix can.
        + u'@' + QString::number(scale) + (request.caption ? QString() : QStringLiteral("/unlabelled"));
    MarkerImageCache &cache = MarkerImageCache::shared();
    if (const QImage *hit = cache.find(key))
        return *hit;
    QImage image = draw(request, size, scale);
    if (image.isNull())
        return FriendPins::standIn(request);
    return cache.insert(key, image);
}

void AvatarPins::install()
{
    FriendPins::install(&AvatarPins::render);
}

} // namespace qvn
