// SPDX-License-Identifier: MIT
#include "hunt/engine/beaconplacement.h"

#include "core/types/decimalrounding.h"

#include <array>
#include <cmath>

namespace qvn {

namespace {

// Writes a placement as a JSON object and translates its method enum to and from the wire names.
// The object builder passes quality and the metre and dBm values through rounding, while lon and
// lat go in untouched. Names are spelled only in the enum-to-text switch: the reverse lookup runs
// that switch over a list of methods and compares, so the two directions cannot disagree.
QJsonValue roundedOrNull(const std::optional<double> &value, int decimals)
{
    return value ? QJsonValue(roundToDecimals(*value, decimals)) : QJsonValue(QJsonValue::Null);
}

double sentQuality(double quality)
{
    // NaN fails every comparison, so it lands on 0 with the negatives.
    if (!(quality > 0))
        return 0;
    // Capping comes before rounding, so an infinite quality also becomes 1: 1.7 gives 1, 0.876
    // gives 0.88.
    return roundToDecimals(std::min(quality, 1.0), 2);
}

// The reverse lookup tries only the methods listed here, so a new enumerator must be added by hand
// or its text reads as no method.
constexpr std::array kMethods { BeaconPlacement::Method::arkitLidar, BeaconPlacement::Method::arkitPlane,
    BeaconPlacement::Method::manual };

} // namespace

QString beaconPlacementMethodText(BeaconPlacement::Method method)
{
    switch (method) {
    case BeaconPlacement::Method::arkitLidar:
        return QStringLiteral("arkit_lidar");
    case BeaconPlacement::Method::arkitPlane:
        return QStringLiteral("arkit_plane");
    case BeaconPlacement::Method::manual:
        return QStringLiteral("manual");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QStringLiteral("manual");
}

std::optional<BeaconPlacement::Method> beaconPlacementMethodFromText(const QString &text)
{
    for (const auto method : kMethods) {
        if (beaconPlacementMethodText(method) == text)
            return method;
    }
    return std::nullopt;
}

QJsonObject BeaconPlacement::jsonObject() const
{
    QJsonObject object { { QStringLiteral("key"), key }, { QStringLiteral("level_id"), levelId },
        { QStringLiteral("lon"), lon }, { QStringLiteral("lat"), lat },
        { QStringLiteral("method"), beaconPlacementMethodText(method) },
        { QStringLiteral("ar_alignment_quality"), sentQuality(arAlignmentQuality) },
        { QStringLiteral("peak_rssi"), roundedOrNull(peakRssi, 1) },
        { QStringLiteral("distance_to_peak_m"), roundedOrNull(distanceToPeakM, 2) } };
    // Each coordinate is tested on its own, so an x can go out without a y.
    if (x)
        object.insert(QStringLiteral("x"), roundToDecimals(*x, 2));
    if (y)
        object.insert(QStringLiteral("y"), roundToDecimals(*y, 2));
    if (z)
        object.insert(QStringLiteral("z"), roundToDecimals(*z, 2));
    if (building)
        object.insert(QStringLiteral("building"), *building);
    if (arAnchorCount)
        object.insert(QStringLiteral("ar_anchor_count"), *arAnchorCount);
    if (alignmentRmsM)
        object.insert(QStringLiteral("alignment_rms_m"), roundToDecimals(*alignmentRmsM, 2));
    if (sessionId)
        object.insert(QStringLiteral("session_id"), *sessionId);
    return object;
}

} // namespace qvn
