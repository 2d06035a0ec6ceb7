// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// A position on the earth: longitude in degrees east, latitude in degrees north (WGS 84).
/// A plain value, compared field by field.
struct NavLonLat
{
    double lon = 0;
    double lat = 0;

    friend bool operator==(const NavLonLat &, const NavLonLat &) = default;
};

} // namespace qvn
