// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QList>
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
    /// Points to keep in view: when not empty, a recentre zooms to where they all fit in the
    /// free area around the followed position (`MapFraming::keepZoom`) instead of `zoom`, and a
    /// new list counts as a recentre.
    QList<NavLonLat> keepInView;
    /// `keepInView` is a box (a building's size round the followed position) that a recentre
    /// makes as large as the free area (`MapFraming::fillZoom`), rather than points kept inside it.
    bool fillsFreeArea = false;

    friend bool operator==(const NavFollow &, const NavFollow &) = default;
};

} // namespace qvn
