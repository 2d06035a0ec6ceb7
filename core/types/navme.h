// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QString>
#include <optional>

namespace qvn {

/// The map scene's own position: where the "me" dot is drawn. A plain value; equality compares
/// all six fields.
struct NavMe
{
    NavLonLat coordinate;
    std::optional<double> heading; ///< degrees
    double accuracyM = 0;
    std::optional<QString> levelId;
    double fixTime = 0; ///< seconds
    bool stale = false;

    friend bool operator==(const NavMe &, const NavMe &) = default;
};

} // namespace qvn
