// SPDX-License-Identifier: MIT
#include "contribute/screens/freescanrules.h"

#include <QStringList>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Works out the texts, status pills and map points of a free scan purely from the values passed
// in. The current time is an argument too, so the same input gives the same answer and nothing is
// kept between calls. Absent values arrive as empty optionals, and an empty result means there is
// nothing to show.
constexpr double kQuietStart = 10; // seconds before missing beacons are worth a warning
constexpr double kScanStale = 4;
constexpr double kTapReminder = 60;
constexpr double kTapLost = 150;

} // namespace

// Empty parts are skipped, so "b.2." still gives "2"; a text of dots alone has no parts and comes
// back unchanged.
QString FreeScanRules::floorName(const QString &levelId)
{
    const QStringList parts = levelId.split(u'.', Qt::SkipEmptyParts);
    return parts.isEmpty() ? levelId : parts.constLast();
}

QString FreeScanRules::elapsedText(std::optional<double> startedAt, double now)
{
    // Converting a non-finite number to an integer is undefined, so such times count as no start.
    if (!startedAt || !std::isfinite(*startedAt) || !std::isfinite(now))
        return {};
    const qint64 seconds = qint64(std::trunc(now - *startedAt));
    // A start later than `now` shows "0:00". Otherwise 125.9 s becomes 125 and reads "2:05", and
    // 3725 s reads "62:05".
    const qint64 s = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> FreeScanRules::lastStretch(const std::vector<RoutePoint> &taps)
{
    // Must come first: the sizes are unsigned, so `size() - 2` would wrap around for fewer taps.
    if (taps.size() < 2)
        return std::nullopt;
    const RoutePoint &a = taps[taps.size() - 1];
    const RoutePoint &b = taps[taps.size() - 2];
    const double d = std::hypot(a.x - b.x, a.y - b.y);
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

QString FreeScanRules::lastStretchText(const std::vector<RoutePoint> &taps)
{
    const std::optional<double> d = lastStretch(taps);
    // Taps travel through map degrees and back, so a stretch of whole metres can arrive a
    // hair short (5.9999999 for 6); that hair is not a metre less.
    constexpr double kHair = 1e-6;
    // 5.9999999 plus the hair passes 6 and shows "6 m", while 5.9 is still cut to "5 m".
    return d ? QStringLiteral("%1 m").arg(qint64(std::trunc(*d + kHair))) : QStringLiteral("—");
}

std::optional<FreeScanPill> FreeScanRules::beaconPill(std::optional<double> startedAt,
    std::optional<double> lastScanAt, qint64 beaconsInLastScan, const QString &rangingError, double now)
{
    // Written as a negated "greater than" so that a NaN time also ends here without a pill.
    if (!startedAt || !(now - *startedAt > kQuietStart))
        return std::nullopt;
    // The order matters: the scan time is read only once it is known to exist. A scan 5 s old
    // counts as quiet even if it heard beacons.
    const bool quiet = !lastScanAt || now - *lastScanAt > kScanStale || beaconsInLastScan == 0;
    if (!quiet)
        return std::nullopt;
    return FreeScanPill { rangingError.isEmpty()
            ? QStringLiteral("No beacons: check Bluetooth / Precise Location")
            : rangingError,
        QStringLiteral("red"), QStringLiteral("exclamationmark.octagon.fill") };
}

std::optional<FreeScanPill> FreeScanRules::tapPill(
    qsizetype taps, std::optional<double> lastTapAt, double now)
{
    if (taps == 0)
        return FreeScanPill { QStringLiteral("Tap the map where you stand to start"), QStringLiteral("tint"),
            QStringLiteral("hand.tap.fill") };
    if (!lastTapAt)
        return std::nullopt;
    const double gap = now - *lastTapAt;
    // The longer limit is tested first, since a gap of 200 s also exceeds the reminder's 60 s. A
    // gap of 90 s gets the reminder, and exactly 60 s gets nothing.
    if (gap > kTapLost)
        return FreeScanPill {
            QStringLiteral(
                "More than 2½ min since your last tap: that stretch can't be used. Tap where you are now."),
            QStringLiteral("amber"), QStringLiteral("clock.fill")
        };
    if (gap > kTapReminder)
        return FreeScanPill { QStringLiteral("Tap where you are now (at least every 1–2 min)"),
            QStringLiteral("amber"), QStringLiteral("clock.fill") };
    return std::nullopt;
}

std::optional<FreeScanPill> FreeScanRules::cameraPill(bool running, const QString &state)
{
    if (!running)
        return std::nullopt;
    // Any state other than "normal" reads as still starting.
    const bool normal = state == u"normal";
    return FreeScanPill { normal ? QStringLiteral("Camera tracking ✓")
                                 : QStringLiteral("Camera tracking starting…"),
        normal ? QStringLiteral("green") : QStringLiteral("neutral"), QStringLiteral("camera.viewfinder") };
}

WalkMapContent FreeScanRules::mapContent(const QString &levelId, const std::vector<RoutePoint> &taps,
    const std::optional<PositionSnapshot> &live, double originLon, double originLat)
{
    WalkMapContent c;
    c.levelId = levelId;
    c.floorName = floorName(levelId);
    // A degree of longitude shrinks with the cosine of the latitude: at 60° the cosine is 0.5, so
    // 55,660 m east make one degree.
    const double cosLat = std::cos(originLat * std::numbers::pi / 180);
    for (const RoutePoint &p : taps)
        c.walked.push_back({ originLon + p.x / (cosLat * 111320), originLat + p.y / 110574 });
    // Marks count from 1, so three taps give 1 done, 2 done, 3 next.
    for (std::size_t i = 0; i < c.walked.size(); ++i) {
        const bool last = i + 1 == c.walked.size();
        c.marks.push_back(
            { int(i + 1), last ? WalkMapContent::MarkState::next : WalkMapContent::MarkState::done,
                c.walked[i], QString() });
    }
    // A live position on another floor is ignored, as its point would mislead on this one.
    if (live && live->levelId == levelId) {
        c.me = { live->lon, live->lat };
        c.meLive = true;
    } else if (!c.walked.empty()) {
        c.me = c.walked.back();
    } else {
        c.me = { originLon, originLat };
    }
    c.overview = c.walked;
    return c;
}

} // namespace qvn
