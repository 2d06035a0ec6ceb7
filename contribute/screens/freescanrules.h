// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"
#include "contribute/screens/walkmapcontent.h"

#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// A status pill of the free-scan screen: its text, its kind ("red", "amber", "tint", "green",
/// "neutral") and its symbol name.
struct FreeScanPill
{
    QString text;
    QString kind;
    QString symbol;
    friend bool operator==(const FreeScanPill &, const FreeScanPill &) = default;
};

/// What the free-scan screen shows, from the walk controller's state and the time now. Times
/// are seconds since 1970; tap points are metres east (x) and north (y) of the campus frame's
/// origin (`originLon`, `originLat`). Pure functions; any thread.
struct FreeScanRules
{
    /// The last non-empty "."-separated part of a level identifier; the whole text without one.
    [[nodiscard]] static QString floorName(const QString &levelId);
    /// "m:ss" of the whole seconds since the start (minutes not wrapped into hours); empty
    /// without a start.
    [[nodiscard]] static QString elapsedText(std::optional<double> startedAt, double now);
    /// The straight distance between the last two taps in metres; none with fewer than two.
    [[nodiscard]] static std::optional<double> lastStretch(const std::vector<RoutePoint> &taps);
    /// The last stretch as whole metres ("7 m"), "—" without one.
    [[nodiscard]] static QString lastStretchText(const std::vector<RoutePoint> &taps);

    /// After 10 s of scanning, when the last scan is missing, older than 4 s or heard no beacon:
    /// the ranging error, else the fixed warning.
    [[nodiscard]] static std::optional<FreeScanPill> beaconPill(std::optional<double> startedAt,
        std::optional<double> lastScanAt, qint64 beaconsInLastScan, const QString &rangingError, double now);
    /// The first tap asked for; past 60 s without a tap a reminder, past 150 s the warning that
    /// the stretch is lost.
    [[nodiscard]] static std::optional<FreeScanPill> tapPill(
        qsizetype taps, std::optional<double> lastTapAt, double now);
    /// Only while camera tracking runs: normal, or still starting.
    [[nodiscard]] static std::optional<FreeScanPill> cameraPill(bool running, const QString &state);

    /// The taps' map content: walked through every tap, a mark per tap (the last "next"), the
    /// walker on the live position when it is on `levelId`, else on the last tap, else on the
    /// origin; the overview over the taps.
    [[nodiscard]] static WalkMapContent mapContent(const QString &levelId,
        const std::vector<RoutePoint> &taps, const std::optional<PositionSnapshot> &live, double originLon,
        double originLat);
};

} // namespace qvn
