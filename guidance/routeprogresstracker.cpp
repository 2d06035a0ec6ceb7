// SPDX-License-Identifier: MIT
#include "guidance/routeprogresstracker.h"

#include <cmath>
#include <limits>

namespace qvn {

namespace {

constexpr double kProgressEps = 1e-6;
constexpr double clusterM = 10.0; // pending candidates within this count as consistent
constexpr double bearingLookAheadM = 8.0;
constexpr double doorArrivalRemainingM = 40.0;
// A brisk walking pace: a reported floor far from the stairs or lift that reach it is believed
// only once it has been held for as long as walking there would take at this pace.
constexpr double reachPaceMps = 2.0;

bool isVerticalIcon(const std::optional<QString> &icon)
{
    if (!icon)
        return false;
    return *icon == QLatin1String("lift") || *icon == QLatin1String("elevator")
        || icon->startsWith(QLatin1String("stairs")) || icon->startsWith(QLatin1String("escalator"));
}

} // namespace

RouteProgressTracker::RouteProgressTracker(GuidePath path)
    : RouteProgressTracker(std::move(path), Config())
{
}

RouteProgressTracker::RouteProgressTracker(GuidePath path, Config config)
    : m_path(std::move(path))
    , m_config(config)
{
    const auto &legs = m_path.legs();
    const auto &steps = m_path.steps();
    if (!legs.empty()) {
        m_endLevel = legs.back().levelId;
        // A last leg that is a stair or lift run ends on the floor it reaches, which only the
        // arrival step names: the leg itself carries the floor it starts from.
        if (legs.back().isVertical() && !steps.empty() && steps.back().icon == QLatin1String("arrive")
            && steps.back().levelId != legs.back().levelId) {
            m_endLevel = steps.back().levelId;
            m_endsOnOtherFloor = true;
        }
    }
    RouteProgress start;
    start.remainingM = m_path.length();
    start.snapped
        = m_path.points().empty() ? m_path.coord(GuideXY {}) : m_path.coord(m_path.points().front());
    m_progress = derive(start, 0.0);
}

const std::optional<QString> &RouteProgressTracker::legLevel(int leg) const
{
    return m_path.legs()[size_t(leg)].levelId;
}

RouteProgress RouteProgressTracker::derive(RouteProgress progress, double s) const
{
    const auto &steps = m_path.steps();
    const auto &anchors = m_path.stepAnchors();
    progress.s = s;
    progress.remainingM = std::max(m_path.length() - s, 0.0);

    int c = 0;
    for (int i = int(anchors.size()) - 1; i >= 0; --i) {
        if (anchors[size_t(i)] <= s + m_config.stepLeadM) {
            c = i;
            break;
        }
    }
    // The step after a lift or stairs becomes current only once it is really reached.
    while (c >= 1 && isVerticalIcon(steps[size_t(c) - 1].icon) && s < anchors[size_t(c)] - kProgressEps)
        --c;
    if (c >= 1 && c == int(steps.size()) - 1 && steps[size_t(c)].icon == QLatin1String("arrive")
        && progress.remainingM > m_config.arrivalM + m_config.stepLeadM)
        --c;
    progress.stepIndex = c;
    progress.distToNextManeuver = std::nullopt;
    if (size_t(c) + 1 < steps.size())
        progress.distToNextManeuver = std::max(anchors[size_t(c) + 1] - s, 0.0);

    progress.activeLevelId = m_path.levelId(s);
    progress.bearingAhead = m_path.bearing(s, bearingLookAheadM);
    progress.snapped = m_path.coordAt(s);
    progress.levelChange = levelChangeAhead(m_path.legIndex(s), s);
    return progress;
}

std::optional<GuideLevelChange> RouteProgressTracker::levelChangeAhead(int legIndex, double s) const
{
    const auto &legs = m_path.legs();
    const int n = int(legs.size());
    if (n == 0 || legIndex < 0 || legIndex >= n)
        return std::nullopt;
    double distance = 0;
    int first = legIndex;
    if (!legs[size_t(legIndex)].isVertical()) {
        if (legIndex + 1 >= n || !legs[size_t(legIndex) + 1].isVertical())
            return std::nullopt;
        distance = std::max(m_path.legStart()[size_t(legIndex) + 1] - s, 0.0);
        if (distance > m_config.levelChangePromptM)
            return std::nullopt;
        first = legIndex + 1;
    }
    int destination = first + 1;
    while (destination < n && legs[size_t(destination)].isVertical())
        ++destination;
    // A run that ends the route reaches the floor the route ends on, not the one it starts from.
    const std::optional<QString> toLevel = destination < n ? legs[size_t(destination)].levelId : m_endLevel;
    QString kind = legs[size_t(first)].kind;
    if (kind == QLatin1String("elevator"))
        kind = QStringLiteral("lift");
    return GuideLevelChange(kind, toLevel, distance);
}

std::optional<double> RouteProgressTracker::levelJumpTarget(
    const std::optional<QString> &level, double s, double accuracy) const
{
    const std::optional<LevelJump> jump = levelJump(level, s, accuracy);
    if (!jump)
        return std::nullopt;
    return jump->target;
}

std::optional<RouteProgressTracker::LevelJump> RouteProgressTracker::levelJump(
    const std::optional<QString> &level, double s, double accuracy) const
{
    const auto &legs = m_path.legs();
    const int n = int(legs.size());
    if (n < 2)
        return std::nullopt;
    const int c = m_path.legIndex(s);
    int i = c;
    while (i + 1 < n && !(legs[size_t(i) + 1].levelId == level && legs[size_t(i)].isVertical()))
        ++i;
    if (i + 1 >= n)
        return std::nullopt;
    int j = i;
    while (j > c && legs[size_t(j) - 1].isVertical())
        --j;
    if (m_path.legStart()[size_t(j)] - s <= accuracy + m_config.levelJumpAheadM)
        return LevelJump { m_path.legStart()[size_t(j)], m_path.legStart()[size_t(i) + 1] };
    return std::nullopt;
}

bool RouteProgressTracker::confirmPending(double &s, double v, int needed)
{
    if (m_pendingS && std::abs(*m_pendingS - v) < clusterM)
        ++m_pendingCount;
    else
        m_pendingCount = 1;
    m_pendingS = v;
    if (m_pendingCount < needed)
        return false;
    s = v;
    clearPending();
    return true;
}

void RouteProgressTracker::clearPending()
{
    m_pendingS.reset();
    m_pendingCount = 0;
}

void RouteProgressTracker::clearPendingLevel()
{
    m_pendingLevel.reset();
    m_pendingLevelCount = 0;
}

void RouteProgressTracker::applyReportedLevel(const GuideFix &fix, GuideXY p, double &s, double acc)
{
    if (!fix.levelId || fix.levelId == m_path.levelId(s)) {
        clearPendingLevel();
        return;
    }
    const std::optional<LevelJump> jump = levelJump(fix.levelId, s, acc);
    if (!jump) {
        clearPendingLevel();
        return;
    }
    // How far the fix is from the stairs or lift that lead to the reported floor.
    const auto run
        = m_path.project(p, jump->runStart, jump->target, jump->runStart, [](int) { return true; });
    const double away = run ? run->distance : 0.0;
    if (m_pendingLevel == fix.levelId) {
        ++m_pendingLevelCount;
        m_pendingLevelNearestM = std::min(m_pendingLevelNearestM, away);
    } else {
        m_pendingLevel = fix.levelId;
        m_pendingLevelCount = 1;
        m_pendingLevelSince = fix.timestamp;
        m_pendingLevelNearestM = away;
    }
    if (m_pendingLevelCount < m_config.confirmFixes)
        return;
    // Reachable: a report that came next to the run counts at once (the user may have walked
    // on since); one that stayed away counts only once it has lasted as long as walking to the
    // run takes. A barometer or beacon blip in a corridor far from the stairs stays pending
    // and is dropped with the next fix on another floor.
    const double snapR = std::max(m_config.snapMinM, acc * m_config.snapAccuracyFactor);
    if (fix.timestamp - m_pendingLevelSince < std::max(m_pendingLevelNearestM - snapR, 0.0) / reachPaceMps)
        return;
    s = std::max(s, jump->target); // a floor report never moves the user backwards
    clearPendingLevel();
    clearPending();
}

// A match behind progress on another floor than the one progress is on contradicts a floor
// change already taken, so it is evidence to move back rather than jitter to ignore.
bool RouteProgressTracker::behindOnOtherFloor(double v, double s, const std::optional<QString> &active) const
{
    if (v >= s - kProgressEps || !active)
        return false;
    const std::optional<QString> level = m_path.levelId(v);
    return level && level != active;
}

// Windowed then global match. Moves s (possibly through the pending state), returns the
// fix's distance from the route when anything matched, and tells whether the fix is off it.
std::optional<double> RouteProgressTracker::matchFix(
    const GuideFix &fix, GuideXY p, double &s, double acc, bool &offRoute)
{
    offRoute = false;
    const std::optional<QString> active = m_path.levelId(s);
    const size_t legCount = m_path.legs().size();
    m_acceptLeg.assign(legCount, 0);
    for (size_t i = 0; i < legCount; ++i) {
        const auto &level = m_path.legs()[i].levelId;
        m_acceptLeg[i] = level == fix.levelId || (!level && !active)
            || (m_endsOnOtherFloor && i + 1 == legCount && fix.levelId == m_endLevel);
    }
    const auto accept = [this](int leg) { return m_acceptLeg[size_t(leg)] != 0; };

    const double lo = s - m_config.windowBackM;
    const double hi = s + m_config.windowAheadM + acc;
    std::optional<GuidePath::Projection> window;
    if (m_path.points().size() >= 2 && lo <= hi)
        window = m_path.project(p, lo, hi, s, accept);
    const double snapR = std::max(m_config.snapMinM, acc * m_config.snapAccuracyFactor);

    if (window && window->distance <= snapR) {
        const double v = window->s;
        if (m_path.levelId(v) == active || v <= s + kProgressEps) {
            if (v >= s) {
                s = v;
                clearPending();
            } else if (s - v <= m_config.backwardMinM && !behindOnOtherFloor(v, s, active)) {
                clearPending(); // jitter behind the user is ignored
            } else {
                confirmPending(s, v, m_config.backwardFixes);
            }
        } else {
            confirmPending(s, v, m_config.confirmFixes);
        }
        return window->distance;
    }

    constexpr double inf = std::numeric_limits<double>::infinity();
    const std::optional<GuidePath::Projection> global = m_path.project(p, -inf, inf, s, accept);
    std::optional<double> nearest;
    if (global)
        nearest = global->distance;
    if (window && (!nearest || window->distance < *nearest))
        nearest = window->distance;

    if (global && global->distance <= snapR) {
        if (std::abs(global->s - s) <= m_config.backwardMinM && !behindOnOtherFloor(global->s, s, active))
            clearPending();
        else
            confirmPending(s, global->s, global->s < s ? m_config.backwardFixes : m_config.confirmFixes);
        return nearest;
    }
    const double offR = std::max(m_config.offRouteMinM, acc * m_config.offRouteAccuracyFactor);
    offRoute = !((nearest && *nearest <= offR) || (!nearest && !std::isfinite(offR)));
    return nearest;
}

void RouteProgressTracker::applyOffRoute(
    const GuideFix &fix, bool offRoute, const std::optional<QString> &levelAtS)
{
    if (!offRoute) {
        m_firstOffAt.reset();
        m_offFixes = 0;
        m_progress.offRouteSince.reset();
        return;
    }
    // An outdoor-only fix while the route is indoors says nothing about leaving the route.
    if (!fix.levelId && levelAtS)
        return;
    if (!m_firstOffAt)
        m_firstOffAt = fix.timestamp;
    ++m_offFixes;
    if (fix.timestamp - *m_firstOffAt >= m_config.offRouteSeconds && m_offFixes >= m_config.offRouteMinFixes)
        m_progress.offRouteSince = m_firstOffAt;
}

bool RouteProgressTracker::hasArrived(const GuideFix &fix, GuideXY p, double s, double acc) const
{
    const auto &legs = m_path.legs();
    const double remaining = m_path.length() - s;
    if (m_endsOnOtherFloor) {
        // On a stair or lift run the distance left says nothing about the floor: only the
        // destination point counts, and only once its floor has been held for longer than a
        // floor change needs, since arrival cannot be taken back.
        if (fix.levelId != m_endLevel || m_endLevelFixes <= m_config.confirmFixes)
            return false;
    } else {
        const bool levelOk
            = legs.empty() || !legs.back().levelId || (fix.levelId && fix.levelId == legs.back().levelId);
        if (!levelOk)
            return false;
        if (remaining < m_config.arrivalM)
            return true;
    }
    if (legs.back().coords.empty() || remaining >= doorArrivalRemainingM)
        return false;
    const GuideXY door = m_path.xy(legs.back().coords.back());
    const double radius = std::max(m_config.arrivalRadiusMinM, std::min(m_config.arrivalRadiusMaxM, acc));
    return std::hypot(p.x - door.x, p.y - door.y) <= radius;
}

RouteProgress RouteProgressTracker::update(const GuideFix &fix, std::optional<double> now)
{
    if (m_progress.arrived)
        return m_progress;

    double acc = fix.accuracyM;
    if (std::isnan(acc) || acc < 0)
        acc = 0;
    // A fix without a usable position or time cannot be trusted any more than a vague one.
    const bool unusable = !std::isfinite(fix.lon) || !std::isfinite(fix.lat) || !std::isfinite(fix.timestamp)
        || (now && std::isnan(*now));
    if (unusable || std::isinf(acc) || acc > m_config.lowAccuracyM
        || (now && *now - fix.timestamp > GuideFix::staleAfter)) {
        m_progress.frozen = true;
        return m_progress;
    }

    if (m_endsOnOtherFloor)
        m_endLevelFixes = fix.levelId == m_endLevel ? m_endLevelFixes + 1 : 0;

    double s = m_progress.s;
    const GuideXY p = m_path.xy(GuideCoord { fix.lon, fix.lat });
    applyReportedLevel(fix, p, s, acc);
    const std::optional<QString> levelAtS = m_path.levelId(s);
    bool offRoute = false;
    const std::optional<double> distanceFromRoute = matchFix(fix, p, s, acc, offRoute);
    applyOffRoute(fix, offRoute, levelAtS);

    bool arrived = false;
    if (hasArrived(fix, p, s, acc)) {
        s = m_path.length();
        m_progress.offRouteSince.reset();
        arrived = true;
    }
    m_progress = derive(m_progress, s);
    m_progress.arrived = arrived;
    m_progress.distanceFromRoute = distanceFromRoute;
    m_progress.frozen = false;
    return m_progress;
}

RouteProgress RouteProgressTracker::advanceManually()
{
    if (m_progress.arrived)
        return m_progress;
    const auto &steps = m_path.steps();
    const size_t next = size_t(m_progress.stepIndex) + 1;
    double target = m_path.length();
    if (next < steps.size()) {
        target = m_path.stepAnchors()[next];
        if (next == steps.size() - 1 && steps[next].icon == QLatin1String("arrive"))
            target = m_path.length();
    }
    clearPending();
    m_firstOffAt.reset();
    m_offFixes = 0;
    const double s = std::max(target, m_progress.s);
    m_progress = derive(m_progress, s);
    m_progress.offRouteSince.reset();
    m_progress.arrived = s >= m_path.length() - kProgressEps;
    return m_progress;
}

} // namespace qvn
