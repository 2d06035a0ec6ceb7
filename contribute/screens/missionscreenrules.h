// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"

#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// A status pill over the guided walk's map: which one (`id`: "message", "lost", "camera",
/// "plate", "align", "otherFloor", "beacon"), its text, its kind ("red", "amber", "tint",
/// "green", "neutral") and its symbol name.
struct MissionPill
{
    QString id;
    QString text;
    QString kind;
    QString symbol;
    friend bool operator==(const MissionPill &, const MissionPill &) = default;
};

/// What the status pills are made from: the walk controller's, the recorder's and the camera
/// tracker's state now. Times are seconds since 1970.
struct MissionPillInput
{
    std::optional<QString> message;
    bool seemsLost = false;
    std::optional<QString> previousLabel; ///< the stop confirmed or skipped last
    bool cameraRunning = false;
    QString cameraState; ///< "normal", "starting", "initializing", "limited", …
    bool arViewOn = false;
    std::optional<QString> lastPlate;
    bool aligned = false; ///< the camera is fitted to the map
    bool onMissionLevel = false;
    std::optional<double> lastScanAt;
    qint64 beaconsInLastScan = 0;
    std::optional<QString> rangingError;
    double now = 0;
};

/// What the guided walk screen shows, from the walk controller's state and the time now:
/// the title, progress, time left, briefing line, status pills, the metres to the stop and the
/// big button's label and guard, and the notice of a new floor. Distances are metres along the
/// walk's route; times seconds since 1970. Pure functions; any thread.
struct MissionScreenRules
{
    static constexpr int kMaxDots = 12;
    static constexpr double kWalkingSpeed = 1.1; ///< metres per second
    static constexpr double kTapGuard = 2.0; ///< seconds after a confirmation
    static constexpr double kLongPress = 0.5; ///< seconds held
    static constexpr double kLongPressSlop = 10; ///< points moved at most
    static constexpr double kNearStop = 2.0; ///< metres
    static constexpr double kBeaconScanAge = 4.0; ///< seconds

    /// "Improve accuracy" without a walk; else the building code, " · " and the stop's floor
    /// name (or the walk's floor label without a stop or name).
    [[nodiscard]] static QString title(
        const ContributeMission *mission, const ContributeCheckpoint *stop, const QString &defaultBuilding);

    /// Stops done for the progress: min(total, nextIndex), never below 0.
    [[nodiscard]] static qint64 done(qint64 total, qint64 nextIndex);
    /// One dot per stop up to `kMaxDots` stops; none for longer walks.
    [[nodiscard]] static qint64 dots(qint64 total);
    /// "3/7".
    [[nodiscard]] static QString counterText(qint64 done, qint64 total);
    /// "3 of 7 checkpoints".
    [[nodiscard]] static QString counterLabel(qint64 done, qint64 total);
    /// Metres of the walk from stop `nextIndex` on: `routeLeftM` (what is left of the route).
    /// A route given per floor keeps to the walk's own floor (see `ContributeMission`); then
    /// each stop ahead on another floor adds the straight line from the stop before it (less
    /// `walkedM`, walked since the last stop, for the stop walked to). Values that are not
    /// finite count as 0; never below 0.
    [[nodiscard]] static double walkLeftM(
        const ContributeMission *mission, qint64 nextIndex, double routeLeftM, double walkedM);
    /// "m:ss left" at the walking speed, seconds truncated; minutes not wrapped into hours.
    /// A value that is not finite or below 0 counts as 0. While `stopsLeft` it is at least one
    /// second: a walk with a stop still to reach never reads "0:00 left".
    [[nodiscard]] static QString timeLeftText(double remainingM, bool stopsLeft = false);
    /// "%lld m · %lld checkpoints · about %lld min", minutes never below 1.
    [[nodiscard]] static QString briefingLine(double routeM, qint64 checkpoints);

    /// Metres to the stop, rounded half away from zero: what is left after the walked
    /// distance when it can be measured, else the whole leg.
    [[nodiscard]] static qint64 metresToStop(
        bool canMeasure, double nextCheckpointS, double lastAnchorS, double distanceSinceAnchor);
    /// Less than 2 m left (or past the stop) while the distance can be measured.
    [[nodiscard]] static bool nearStop(
        bool canMeasure, double nextCheckpointS, double lastAnchorS, double distanceSinceAnchor);
    /// A stop was confirmed less than 2 s ago.
    [[nodiscard]] static bool recentTap(std::optional<double> lastTapAt, double now);
    /// "Hold to confirm" after a recent tap; "At <label>? ✓" when the controller believes the
    /// walker arrived; else "I'm at <label>".
    [[nodiscard]] static QString bigButtonLabel(bool recentTap, bool suggestsArrival, const QString &label);
    /// "Undo" takes back a stop from the second on.
    [[nodiscard]] static bool canUndo(qint64 nextIndex) { return nextIndex >= 2; }

    /// The pills in their order: message, lost, camera, plate, alignment or other floor, beacon.
    [[nodiscard]] static std::vector<MissionPill> pills(const MissionPillInput &in);
    [[nodiscard]] static std::optional<MissionPill> cameraPill(bool running, const QString &state);
    [[nodiscard]] static std::optional<MissionPill> beaconPill(std::optional<double> lastScanAt,
        qint64 beaconsInLastScan, const std::optional<QString> &rangingError, double now);

    /// "Now on floor …" when the stop walked to moves from one level to another (both set):
    /// its floor name, else the last non-empty dot part of the new level, named by
    /// `floorPhrase` ("Now on Floor 1", "Now on floor E"); none otherwise.
    [[nodiscard]] static std::optional<QString> floorChangeMessage(const std::optional<QString> &from,
        const std::optional<QString> &to, const std::optional<QString> &levelName);
};

} // namespace qvn
