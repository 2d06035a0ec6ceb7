// SPDX-License-Identifier: MIT
#include "navigate/walkfact.h"

#include "navigate/navtexts.h"

#include <cmath>
#include <numbers>

namespace qvn {

namespace {

bool onGlobe(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::abs(lon) <= 180 && std::abs(lat) <= 90;
}

} // namespace

std::optional<QString> walkFactText(NavLonLat from, std::optional<double> lon, std::optional<double> lat)
{
    if (!lon || !lat || !onGlobe(*lon, *lat) || !onGlobe(from.lon, from.lat))
        return std::nullopt;
    const double meanLat = (from.lat + *lat) * 0.5 * std::numbers::pi / 180;
    const double dx = (*lon - from.lon) * 111320 * std::cos(meanLat);
    const double dy = (*lat - from.lat) * 111132;
    const double metres = std::hypot(dx, dy);
    const double minutes = std::max(1.0, std::round(metres / 1.25 / 60));
    return formatDistance(metres) + QStringLiteral(" · ") + QString::number(qint64(minutes))
        + QStringLiteral(" min walk");
}

} // namespace qvn
