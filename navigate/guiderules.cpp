// SPDX-License-Identifier: MIT
#include "navigate/guiderules.h"

#include "guidance/guidetext.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qvn::guiderules {

namespace {

// Works out what guidance shows from plain values: the route as a path, the banner and spoken
// texts, the need for manual steps, and the camera's bearing, floor and stretch ahead. The
// functions keep no state, so the caller passes in the time, the progress and the previous camera
// on each call. The path built from the route is what the floor and look-ahead functions later
// read, and the manual-step decision and its notice share one age test. The English texts are
// looked up through Qt's translation.
QString text(const char *english)
{
    return QCoreApplication::translate("GuideRules", english);
}

// Unknown or non-finite accuracy counts as vague.
bool vague(double accuracyM)
{
    // Written as a negated <= because NaN fails every comparison; a plain "> 15" would accept it.
    // Exactly 15 m can still be followed.
    return !(accuracyM <= kFollowAccuracyM);
}

bool showsDistance(const std::optional<QString> &icon)
{
    return icon && *icon != QLatin1String("straight") && *icon != QLatin1String("walk");
}

} // namespace

GuidePath makeGuidePath(const RouteDTO &route)
{
    std::vector<GuideLeg> legs;
    legs.reserve(size_t(route.legs.size()));
    for (const RouteLegDTO &leg : route.legs) {
        std::vector<GuideCoord> coords;
        coords.reserve(size_t(leg.coords.size()));
        for (const QList<double> &entry : leg.coords) {
            // Checking the size first keeps the two index reads below within the entry.
            if (entry.size() >= 2)
                coords.push_back({ entry[0], entry[1] });
        }
        legs.emplace_back(leg.levelId, leg.kind, std::move(coords));
    }
    std::vector<GuideStep> steps;
    steps.reserve(size_t(route.steps.size()));
    for (const RouteStepDTO &step : route.steps)
        steps.emplace_back(step.text, step.levelId, step.distanceM, step.startM, step.icon);
    return GuidePath(std::move(legs), std::move(steps), route.distanceM);
}

std::optional<GuideInstruction> instruction(
    const std::vector<GuideStep> &steps, const RouteProgress &progress, const QString &destinationTitle)
{
    const int n = int(steps.size());
    if (n == 0)
        return std::nullopt;
    GuideInstruction out;
    if (progress.arrived) {
        out.icon = QStringLiteral("arrive");
        out.text = text("Arrived at %1").arg(destinationTitle);
        return out;
    }
    const int i = std::max(progress.stepIndex, 0);
    // The banner looks one step ahead of the current one. With 4 steps, index 1 shows steps[2] and
    // previews steps[3], index 2 shows steps[3] without a preview, and index 3 falls to the
    // last-step case below.
    if (i + 1 < n) {
        const GuideStep &next = steps[size_t(i) + 1];
        out.icon = next.icon;
        out.text = GuideText::maneuver(next.text);
        if (showsDistance(next.icon))
            out.distanceM = progress.distToNextManeuver;
        if (i + 2 < n) {
            const GuideStep &then = steps[size_t(i) + 2];
            out.thenText = GuideText::maneuver(then.text);
            out.thenIcon = then.icon;
        }
        return out;
    }
    // The clamp keeps an index beyond the end in range: index 9 of 4 steps reads steps[3]. No
    // distance is set here.
    const GuideStep &last = steps[size_t(std::min(n - 1, i))];
    out.icon = last.icon;
    out.text = GuideText::maneuver(last.text);
    return out;
}

QString spokenInstruction(const GuideInstruction &instruction)
{
    // Both values go into one arg call, which replaces them in a single pass; chained calls could
    // replace a "%1" or "%2" inside the inserted text. A NaN distance fails the comparison and
    // leaves the text alone.
    if (instruction.distanceM && *instruction.distanceM >= 3)
        return text("In %1, %2").arg(GuideText::distance(*instruction.distanceM), instruction.text);
    return instruction.text;
}

double remainingTime(double durationS, double remainingM, double pathLength)
{
    // For example, 600 s with 250 m left of 500 m gives 300 s. The lower bound on the divisor
    // prevents a division by zero on an empty path.
    return durationS * remainingM / std::max(pathLength, 1.0);
}

bool positionOutOfDate(const MyLocation &position, double now)
{
    // The timestamp and now must come from the same clock. An age of exactly 30 s still counts as
    // current.
    return position.source != MyLocation::Source::Gps && now - position.timestamp > kPositionMaxAgeS;
}

bool needsManualSteps(const GuideState &state, const std::optional<MyLocation> &position, bool frozen,
    const std::optional<QString> &activeLevelId, double now)
{
    if (!state.isActive())
        return false;
    if (!position || frozen)
        return true;
    // Satellite positions are settled here, so the age test below is reached only by the other
    // sources.
    if (position->source == MyLocation::Source::Gps)
        return vague(position->accuracyM) || activeLevelId.has_value();
    return positionOutOfDate(*position, now) || vague(position->accuracyM);
}

QString positionNotice(const std::optional<MyLocation> &position, bool frozen, double now)
{
    if (!position)
        return text("No position yet. Tap Next step after each instruction.");
    // Age is tested before frozen, so a position that is both is reported as out of date. The last
    // text covers what remains, such as a vague position or a satellite one indoors.
    if (positionOutOfDate(*position, now))
        return text(
            "Your position is out of date, so tracking is paused. Tap Next step after each instruction.");
    if (frozen)
        return text(
            "Your position is too imprecise to follow you right now. Tap Next step after each instruction.");
    return text("Your position is rough here. Tap Next step after each instruction.");
}

QString levelChangePhrase(
    const GuideLevelChange &change, const std::function<QString(const QString &)> &levelName)
{
    // Whole sentences, so a translation can order them as its language needs.
    const bool lift = change.kind == QLatin1String("lift");
    // A missing target level means the exit; levelName is called only past this point and must
    // then be set.
    if (!change.toLevelId)
        return lift ? text("Take the lift to the exit") : text("Take the stairs to the exit");
    const QString level = levelName(*change.toLevelId);
    return (lift ? text("Take the lift to floor %1") : text("Take the stairs to floor %1")).arg(level);
}

double followBearing(bool northUp, std::optional<double> smoothedHeading, double bearingAhead)
{
    if (northUp)
        return 0;
    return smoothedHeading ? *smoothedHeading : bearingAhead;
}

double bearingDifference(double wanted, double current)
{
    // Adding 540 shifts the result by half a turn, which the final subtraction undoes: 3 - 359 +
    // 540 = 184, and 184 - 180 = 4. An exact half turn comes out as -180.
    double d = std::fmod(wanted - current + 540, 360.0);
    // fmod keeps the sign of its first argument, so a current bearing several turns ahead leaves a
    // negative remainder: wanted 0 and current 800 give -260, corrected to 100.
    if (d < 0)
        d += 360;
    return d - 180;
}

NavFollow nextFollow(
    const std::optional<NavFollow> &current, double bearing, bool recenter, const QUuid &freshId)
{
    if (!current) {
        NavFollow f;
        f.bearing = bearing;
        f.zoom = kFollowZoom;
        f.topInsetFraction = kFollowTopInset;
        f.recenterId = freshId;
        return f;
    }
    NavFollow f = *current;
    // The comparison is with the camera's own bearing, not the last one wanted, so slow drift adds
    // up: a camera at 90 ignores 94 but turns to 97.
    if (std::abs(bearingDifference(bearing, f.bearing)) > kBearingHysteresis)
        f.bearing = bearing;
    if (recenter)
        f.recenterId = freshId;
    return f;
}

std::optional<QString> shownLevel(const GuidePath &path, const RouteProgress &progress)
{
    if (!progress.activeLevelId)
        return std::nullopt;
    const std::vector<GuideLeg> &legs = path.legs();
    // A negative index is raised to 0 first, because converting it to size_t would give a huge
    // number.
    size_t i = size_t(std::max(0, path.legIndex(progress.s)));
    if (i >= legs.size() || !legs[i].isVertical())
        return progress.activeLevelId;
    // A ride over several vertical legs (stairs, then a lift) leads to the first floor walked.
    while (i < legs.size() && legs[i].isVertical())
        ++i;
    // A route that ends on a vertical leg, or whose next walked leg has no level, falls back to
    // the active level.
    return i < legs.size() && legs[i].levelId ? legs[i].levelId : progress.activeLevelId;
}

QList<NavLonLat> routeAhead(const GuidePath &path, double s, double aheadM)
{
    QList<NavLonLat> points;
    if (!std::isfinite(s) || !std::isfinite(aheadM) || path.length() <= 0)
        return points;
    // A position before the start or past the end is moved onto the path, and a negative
    // look-ahead counts as 0 so the range never ends before it begins.
    const double from = std::clamp(s, 0.0, path.length());
    const std::vector<GuidePath::Slice> pieces = path.slice(from, from + std::max(aheadM, 0.0));
    if (pieces.empty())
        return points;
    // A piece of no length (the user stands on a leg's end) names no floor of its own.
    auto first = std::find_if(pieces.begin(), pieces.end(), [](const GuidePath::Slice &piece) {
        // A vertical piece counts even without length. If it comes first, the loop below stops at
        // once and the result is empty.
        return GuideLeg::isVerticalKind(piece.kind)
            || (piece.coords.size() >= 2 && !(piece.coords.front() == piece.coords.back()));
    });
    // Reached only when all pieces are level and without length; the first one then supplies the
    // floor.
    if (first == pieces.end())
        first = pieces.begin();
    const std::optional<QString> level = first->levelId;
    for (auto it = first; it != pieces.end(); ++it) {
        const GuidePath::Slice &piece = *it;
        if (piece.levelId != level || GuideLeg::isVerticalKind(piece.kind))
            break;
        for (const GuideCoord &c : piece.coords)
            points.append(NavLonLat { c.lon, c.lat });
    }
    return points;
}

} // namespace qvn::guiderules
