// SPDX-License-Identifier: MIT
#pragma once

#include <QUuid>

namespace qvn {

/// The follow-camera request: keep the camera on the own position. A new `recenterId` asks for
/// one immediate recentre even when nothing else changed. Equality over all fields.
struct NavFollow
{
    double bearing = 0; ///< camera heading, degrees clockwise from north (0: north up)
    double zoom = 17;
    /// How far the followed position sits below the view centre, as a fraction of half the view
    /// height (0 centres it).
    double topInsetFraction = 0;
    QUuid recenterId;

    friend bool operator==(const NavFollow &, const NavFollow &) = default;
};

} // namespace qvn
