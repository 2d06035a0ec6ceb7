// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidefix.h"
#include "guidance/guidepath.h"
#include "guidance/routeprogress.h"

#include <optional>

namespace qvn {

/// Follows a stream of position fixes along one guide path: distance along the route, current
/// step, next manoeuvre, level changes ahead, leaving the route and arrival.
///
/// Built to be hard to fool by indoor positions: a fix is matched first in a window around
/// the current position; forward moves are taken at once, backward moves beyond 8 m only
/// after three consistent fixes; a jump onto another level needs two consistent fixes, and a
/// reported level counts only when a lift or stair run a short way ahead reaches it; the route
/// counts as left only after both three fixes and five seconds; fixes that are too vague
/// (accuracy above 25 m or infinite), too old (more than 30 s before `now`) or without a
/// finite position or time freeze progress instead of moving it.
///
/// Floors are judged as the positioning reports them, which is noisy near stairwells:
/// - A reported level moves progress to the floor it names only when it is held for
///   `confirmFixes` fixes and, unless one of them came within the snap radius of the lift or
///   stair run leading there, for as long as walking to the run from the nearest of them takes
///   at a brisk 2 m/s: a short blip onto the next floor far from the stairs moves nothing.
/// - A floor change turns out wrong when fixes keep matching behind it on the old floor:
///   three consistent such fixes bring progress back, however close behind they lie.
/// - A route whose last leg is a stair or lift run ends on the floor the run reaches (the
///   arrival step's level). It is arrived at only by fixes on that floor, held for one fix
///   more than a floor change needs (arrival is final), within the arrival radius of the
///   destination point; fixes on that floor also match the run, so walking from its top to
///   the destination is not taken for leaving the route.
///
/// A plain value: the caller keeps it for one route and calls it from one thread, with fixes in
/// time order. Times are seconds since 1970 on the caller's clock; only differences count.
/// After arrival the tracker is inert; a new route needs a new tracker.
class RouteProgressTracker
{
public:
    struct Config
    {
        double windowBackM = 5; ///< the windowed match starts this far behind s
        double windowAheadM = 40; ///< … and ends this far plus the accuracy ahead
        double snapMinM = 10; ///< least snap radius
        double snapAccuracyFactor = 2; ///< snap radius = max(snapMinM, accuracy × this)
        double backwardMinM = 8; ///< backward moves up to this are ignored
        int backwardFixes = 3; ///< consistent fixes before moving backwards
        int confirmFixes = 2; ///< consistent fixes for level jumps and forward global jumps
        double offRouteMinM = 15; ///< least off-route distance
        double offRouteAccuracyFactor = 1.5;
        double offRouteSeconds = 5; ///< seconds of off-route streak before the route counts as left
        int offRouteMinFixes = 3; ///< … and fixes
        int maxOffRouteReroutes = 3; ///< read by the guidance banner, not by the tracker
        double lowAccuracyM = 25; ///< a vaguer fix freezes progress
        double stepLeadM = 3; ///< a step becomes current this far before its anchor
        double arrivalM = 5; ///< remaining distance that counts as arrived
        double arrivalRadiusMinM = 8; ///< arrival radius around the destination point …
        double arrivalRadiusMaxM = 10; ///< … = max(min, min(max, accuracy))
        double levelChangePromptM = 12; ///< a vertical leg ahead is announced from this distance
        double levelJumpAheadM = 80; ///< reach of a reported level along the route ahead

        friend bool operator==(const Config &, const Config &) = default;
    };

    /// A tracker with the default thresholds; progress starts at s = 0.
    explicit RouteProgressTracker(GuidePath path);
    RouteProgressTracker(GuidePath path, Config config);

    /// Takes one fix; `now` (absent: no age test, e.g. for GPS fixes) is compared with the
    /// fix's timestamp. Returns the new progress.
    RouteProgress update(const GuideFix &fix, std::optional<double> now = std::nullopt);
    /// Skips to the next step (to the end on the last or arrival step); never moves back.
    RouteProgress advanceManually();

    const RouteProgress &progress() const { return m_progress; }
    const GuidePath &path() const { return m_path; }
    const Config &config() const { return m_config; }
    void setConfig(const Config &config) { m_config = config; }

    /// Progress with every derived field (step, next manoeuvre, level, bearing, snapped point,
    /// level change) recomputed at s; the other fields carried over.
    RouteProgress derive(RouteProgress progress, double s) const;
    /// The lift or stair movement at or just ahead of leg `legIndex` at distance s.
    std::optional<GuideLevelChange> levelChangeAhead(int legIndex, double s) const;
    /// Where the route arrives on `level` by a vertical run starting within accuracy + 80 m
    /// ahead of s; absent otherwise.
    std::optional<double> levelJumpTarget(
        const std::optional<QString> &level, double s, double accuracy) const;
    /// The level the route ends on: the arrival step's level when the last leg is a stair or
    /// lift run, else the last leg's level (absent without legs or outdoors).
    const std::optional<QString> &endLevel() const { return m_endLevel; }

private:
    /// A vertical run that reaches a reported level: where it starts and where the leg that
    /// arrives on that level starts (metres along the path).
    struct LevelJump
    {
        double runStart = 0;
        double target = 0;
    };
    std::optional<LevelJump> levelJump(const std::optional<QString> &level, double s, double accuracy) const;
    bool behindOnOtherFloor(double v, double s, const std::optional<QString> &active) const;
    bool confirmPending(double &s, double v, int needed);
    void clearPending();
    void clearPendingLevel();
    void applyReportedLevel(const GuideFix &fix, GuideXY p, double &s, double acc);
    std::optional<double> matchFix(const GuideFix &fix, GuideXY p, double &s, double acc, bool &offRoute);
    void applyOffRoute(const GuideFix &fix, bool offRoute, const std::optional<QString> &levelAtS);
    bool hasArrived(const GuideFix &fix, GuideXY p, double s, double acc) const;
    const std::optional<QString> &legLevel(int leg) const;

    GuidePath m_path;
    Config m_config;
    RouteProgress m_progress;
    std::optional<double> m_pendingS;
    int m_pendingCount = 0;
    std::optional<QString> m_pendingLevel;
    int m_pendingLevelCount = 0;
    double m_pendingLevelSince = 0; // timestamp of the first fix reporting `m_pendingLevel`
    double m_pendingLevelNearestM = 0; // least distance of those fixes from the run leading there
    std::optional<QString> m_endLevel;
    bool m_endsOnOtherFloor = false; // the last leg is a vertical run to another floor
    int m_endLevelFixes = 0; // consecutive fixes on `m_endLevel` (only when it is another floor)
    std::optional<double> m_firstOffAt;
    int m_offFixes = 0;
    std::vector<char> m_acceptLeg; // per-leg level filter of the fix being matched
};

} // namespace qvn
