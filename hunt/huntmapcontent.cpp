// SPDX-License-Identifier: MIT
#include "hunt/huntmapcontent.h"

#include "hunt/engine/beaconstatus.h"
#include "hunt/huntscreenrules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Lays out the hunt map in two passes over the items. The first gathers the usable points and
// settles the centre and the span to frame; the second places markers as metres from that centre,
// so the centre has to be final before any offset is taken. The two conversion helpers share the
// same flat-earth scales, which lets a caller turn an offset back into a coordinate about the same
// centre.
constexpr double kNorthPerDegree = 111132;
constexpr double kEastPerDegree = 111320;
constexpr double kMargin = 1.3;

double eastScale(double lat)
{
    return kEastPerDegree * std::cos(lat * std::numbers::pi / 180);
}

bool finite(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

} // namespace

std::pair<double, double> huntOffsetM(double fromLat, double fromLon, double lat, double lon)
{
    return { (lon - fromLon) * eastScale(fromLat), (lat - fromLat) * kNorthPerDegree };
}

std::pair<double, double> huntPointAt(double fromLat, double fromLon, double eastM, double northM)
{
    return { fromLat + northM / kNorthPerDegree, fromLon + eastM / eastScale(fromLat) };
}

HuntMapContent huntMapContent(const std::optional<PositionSnapshot> &position,
    const QList<BeaconHuntItemDTO> &items, const std::optional<QString> &selectedKey, double fallbackLat,
    double fallbackLon)
{
    struct Point
    {
        double lat, lon, radiusM;
    };
    QList<Point> points;
    const bool hasYou = position && finite(position->lat, position->lon);
    if (hasYou)
        points.append({ position->lat, position->lon, 0 });
    for (const BeaconHuntItemDTO &item : items) {
        if (item.hint && finite(item.hint->lat, item.hint->lon)) {
            const bool selected = selectedKey && *selectedKey == item.key;
            // Only the selected hint's circle widens the frame. A missing, negative or non-finite
            // radius counts as 0, so the point itself is still framed.
            const double radius = selected ? item.hint->radiusM.value_or(0) : 0;
            points.append(
                { item.hint->lat, item.hint->lon, std::isfinite(radius) ? std::max(0.0, radius) : 0 });
        }
    }

    HuntMapContent content;
    content.centreLat = fallbackLat;
    content.centreLon = fallbackLon;
    if (!points.isEmpty()) {
        auto [minLat, maxLat] = std::minmax_element(
            points.begin(), points.end(), [](const Point &a, const Point &b) { return a.lat < b.lat; });
        auto [minLon, maxLon] = std::minmax_element(
            points.begin(), points.end(), [](const Point &a, const Point &b) { return a.lon < b.lon; });
        content.centreLat = (minLat->lat + maxLat->lat) / 2;
        content.centreLon = (minLon->lon + maxLon->lon) / 2;
        // Half extents from the centre, doubled into spans below. Two points 100 m apart east to
        // west, one with a 50 m circle, give 50 + 50 = 100 and a span of 2 * 100 * 1.3 = 260 m. A
        // single point without a circle gives 0 and falls back to the 60 m minimum.
        double east = 0;
        double north = 0;
        for (const Point &p : points) {
            const auto [e, n] = huntOffsetM(content.centreLat, content.centreLon, p.lat, p.lon);
            east = std::max(east, std::abs(e) + p.radiusM);
            north = std::max(north, std::abs(n) + p.radiusM);
        }
        content.spanEastM = std::max(HuntMapContent::kMinSpanM, 2 * east * kMargin);
        content.spanNorthM = std::max(HuntMapContent::kMinSpanM, 2 * north * kMargin);
    }
    if (hasYou)
        content.you = huntOffsetM(content.centreLat, content.centreLon, position->lat, position->lon);
    for (const BeaconHuntItemDTO &item : items) {
        // The same test as in the first pass, so each marker placed here also counted towards the
        // centre and the span.
        if (!item.hint || !finite(item.hint->lat, item.hint->lon))
            continue;
        HuntMapMarker marker;
        marker.key = item.key;
        std::tie(marker.eastM, marker.northM)
            = huntOffsetM(content.centreLat, content.centreLon, item.hint->lat, item.hint->lon);
        marker.tint = huntStatusTint(beaconStatusOf(item.status));
        marker.selected = selectedKey && *selectedKey == item.key;
        marker.opacity = item.sameLevel == false ? 0.45 : 1;
        const double radius = item.hint->radiusM.value_or(0);
        marker.circleM = marker.selected && std::isfinite(radius) && radius > 0 ? radius : 0;
        content.markers.append(marker);
    }
    return content;
}

} // namespace qvn
