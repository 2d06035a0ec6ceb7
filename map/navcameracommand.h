// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace qvn {

/// A one-shot camera move. A back end applies a command when its `id` differs from that of the
/// last one it applied, and then never again. Equality over all fields.
struct NavCameraCommand
{
    QUuid id; ///< new for every command
    NavLonLat center;
    double zoom = 17;
    bool animated = true;
    /// Two opposite corners (south-west, north-east) to frame instead of `center` and `zoom`;
    /// used only when it holds exactly two points.
    std::optional<QList<NavLonLat>> fit;
    std::optional<double> bearing; ///< degrees clockwise from north; absent: the back end's choice
    std::optional<double> topInsetFraction; ///< as NavFollow::topInsetFraction

    friend bool operator==(const NavCameraCommand &, const NavCameraCommand &) = default;
};

} // namespace qvn
