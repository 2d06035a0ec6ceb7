// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/avatarpose.h"
#include "core/types/profilerecords.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// What a friend's map pin shows. Sizes in points; the image is drawn at `scale` pixels per point.
struct FriendPinRequest
{
    std::optional<AvatarDTO> avatar;
    QString name; ///< the full name (initials come from it)
    /// Written under the plate (the first word of the name); none draws no label, while an
    /// empty text draws an empty capsule.
    std::optional<QString> caption;
    AvatarPose pose = AvatarPose::idle;
    bool live = false;
    QColor ring = QColor(0xFFFFFF);
    double size = 40; ///< the plate's diameter
    qreal scale = 1;
    bool dark = false; ///< the map's dark appearance: the label's colours follow it
};

/// The friend pin picture of the map. The drawn avatar lives in a library above the map
/// engines, so it is installed here as a function at start-up; until then, and after `reset`,
/// the stand-in draws the same canvas geometry: a round plate of `size` with the name's
/// initials inside a `ring`, a green ring outside it while the fix is live, and the caption in
/// a capsule below. Main thread.
class FriendPins
{
public:
    using Renderer = std::function<QImage(const FriendPinRequest &)>;

    static void install(Renderer renderer);
    static void reset();
    [[nodiscard]] static QImage render(const FriendPinRequest &request);
    [[nodiscard]] static QImage standIn(const FriendPinRequest &request);
    /// Up to two letters: the first of the first and of the last word ("Ada Lovelace" → "AL").
    [[nodiscard]] static QString initials(const QString &name);
};

} // namespace qvn
