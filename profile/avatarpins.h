// SPDX-License-Identifier: MIT
#pragma once

#include "map/friendpins.h"

#include <QImage>

namespace qvn {

/// The friend pin of both map back ends: the friend's avatar (figure or initials, never the
/// photo) on a white plate with a soft shadow, a green ring around it while the friend shares
/// live, and the label (the first name) in a capsule underneath. Drawn at the request's scale
/// and kept in `MarkerImageCache` under `AvatarFigureLayout::pinKey` (plus the scale), so a
/// map redraw costs a lookup; the ring colour is not in the key (every caller passes white).
/// Installed into `FriendPins` at start-up. Main thread.
class AvatarPins
{
public:
    [[nodiscard]] static QImage render(const FriendPinRequest &request);
    /// `render` for `FriendPins::install`.
    static void install();
};

} // namespace qvn
