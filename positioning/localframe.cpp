// SPDX-License-Identifier: MIT
#include "positioning/localframe.h"

#include "positioning/campusdefaults.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

namespace qvn {

double LocalFrame::eastScale() const
{
    // π first, then the division: keeps the cosine bit-identical with the bundle tools.
    const double phi0 = originLat * std::numbers::pi / 180.0;
    return std::cos(phi0) * kEastMetresPerDegree;
}

std::pair<double, double> LocalFrame::toXY(double lon, double lat) const
{
    return { (lon - originLon) * eastScale(), (lat - originLat) * kNorthMetresPerDegree };
}

std::pair<double, double> LocalFrame::toLonLat(double x, double y) const
{
    return { originLon + x / eastScale(), y / kNorthMetresPerDegree + originLat };
}

LocalFrame LocalFrame::campusDefault()
{
    return { CampusDefaults::originLon, CampusDefaults::originLat };
}

nlohmann::json LocalFrame::toJson() const
{
    return { { "originLon", originLon }, { "originLat", originLat } };
}

std::optional<LocalFrame> LocalFrame::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto lon = json.find("originLon");
    const auto lat = json.find("originLat");
    if (lon == json.end() || lat == json.end() || !lon->is_number() || !lat->is_number())
        return std::nullopt;
    return LocalFrame { lon->get<double>(), lat->get<double>() };
}

} // namespace qvn
