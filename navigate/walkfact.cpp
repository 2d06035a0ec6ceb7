// SPDX-License-Identifier: MIT
#include "navigate/walkfact.h"

#include "navigate/navtexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Measures the straight distance between two coordinates on a flat approximation of the globe and
// turns it into a short walking text. Missing or unusable input gives no result, and the text step
// passes that on.
constexpr double kWalkMetresPerDegLon = 111320;
constexpr double kMetresPerDegLat = 111132;
constexpr double kPi = 3.14159265358979323846;

} // namespace

std::optional<double> walkDistanceM(NavLonLat ref, std::optional<double> lon, std::optional<double> lat)
{
    // The comparisons are negated so that NaN, which fails every comparison, is rejected together
    // with values out of range.
    if (!lon || !lat || !(std::abs(*lat) <= 90) || !(std::abs(*lon) <= 180) || !(std::abs(ref.lat) <= 90)
        || !(std::abs(ref.lon) <= 180))
        return std::nullopt;
    // A degree of longitude shrinks towards the poles: at latitude 60 the cosine is 0.5, so 0.001
    // degrees is about 55.7 m.
    const double dx = (*lon - ref.lon) * kWalkMetresPerDegLon * std::cos((ref.lat + *lat) * 0.5 * kPi / 180);
    const double dy = (*lat - ref.lat) * kMetresPerDegLat;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<WalkFact> walkFact(NavLonLat ref, std::optional<double> lon, std::optional<double> lat)
{
    const auto d = walkDistanceM(ref, lon, lat);
    if (!d)
        return std::nullopt;
    const QString distance = formatDistance(*d);
    if (distance.isEmpty())
        return std::nullopt; // beyond any walk
    // "0 m · 1 min walk" says nothing true: a place the user already stands at is just here.
    if (std::llround(*d / 5) == 0)
        return WalkFact { QStringLiteral("figure.walk"), QStringLiteral("Right here") };
    // 120 m takes 96 s, or 1.6 minutes, shown as 2; 20 m rounds to 0 and is raised to 1.
    const double minutes = std::max(1.0, std::round(*d / kWalkSpeedMps / 60));
    return WalkFact { QStringLiteral("figure.walk"),
        QCoreApplication::translate("WalkFact", "%1 · %2 min walk")
            .arg(distance, QLocale().toString(qint64(minutes))) };
}

} // namespace qvn
