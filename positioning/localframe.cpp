// SPDX-License-Identifier: MIT
#include "positioning/localframe.h"

#include "core/types/campusdefaults.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace qvn {

// Converts between degrees and the flat metre frame by building a geo::OriginFrame from the stored
// origin on each call. The process-wide campus origin sits in two atomics, which campusDefault
// copies into a new frame. Frames handed out earlier keep their origin when setCampusDefault
// changes it.
std::pair<double, double> LocalFrame::toXY(double lon, double lat) const
{
    return frame().toXY(lon, lat);
}

std::pair<double, double> LocalFrame::toLonLat(double x, double y) const
{
    return frame().toLonLat(x, y);
}

namespace {

// Read far more often than written (once at start): two atomics, each a whole double.
std::atomic<double> g_originLon { CampusDefaults::originLon };
std::atomic<double> g_originLat { CampusDefaults::originLat };

} // namespace

// The two numbers are loaded separately, so they belong together only while no setCampusDefault
// runs at the same time.
LocalFrame LocalFrame::campusDefault()
{
    return { g_originLon.load(std::memory_order_relaxed), g_originLat.load(std::memory_order_relaxed) };
}

void LocalFrame::setCampusDefault(double originLon, double originLat)
{
    g_originLon.store(originLon, std::memory_order_relaxed);
    g_originLat.store(originLat, std::memory_order_relaxed);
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
    // Integers count as numbers, so 13 becomes 13.0; a string such as "13.4" is refused.
    if (lon == json.end() || lat == json.end() || !lon->is_number() || !lat->is_number())
        return std::nullopt;
    return LocalFrame { lon->get<double>(), lat->get<double>() };
}

} // namespace qvn
