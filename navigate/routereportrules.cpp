// SPDX-License-Identifier: MIT
#include "navigate/routereportrules.h"

#include "core/geo/metresperdegree.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Works out which edges and which spot a route report names, and prepares its note, the answer
// text and the refresh interval. reportSegmentNear projects the point onto each piece of the legs
// that takesPart admits, then hands the nearest leg's edge ids and piece index to
// reportEdgeWindow. wholeRouteSpot gathers the ids and coordinates of the whole route instead.
// Both read coordinates through usablePoints, and nothing is kept between calls.
constexpr qsizetype kMaxNoteCharacters = 500;

/// The usable coordinates of a leg: at least two finite numbers, longitude first.
QList<NavLonLat> usablePoints(const RouteLegDTO &leg)
{
    QList<NavLonLat> points;
    for (const QList<double> &c : leg.coords) {
        // The size test has to precede the indexing, as a shorter list has no second element to
        // read.
        if (c.size() >= 2 && std::isfinite(c[0]) && std::isfinite(c[1]))
            points.append({ c[0], c[1] });
    }
    return points;
}

bool takesPart(const RouteLegDTO &leg, const std::optional<QString> &levelFilter)
{
    if (leg.kind == QLatin1String("stairs") || leg.kind == QLatin1String("lift"))
        return false;
    // Without a filter only legs that have no level pass; with one, those legs still pass beside
    // the legs of that level.
    return !leg.levelId || (levelFilter && *levelFilter == *leg.levelId);
}

void appendOnce(QList<QString> &list, const QString &text)
{
    if (!list.contains(text))
        list.append(text);
}

} // namespace

std::optional<NavReportSegment> reportSegmentNear(
    const RouteDTO &route, const std::optional<QString> &levelFilter, NavLonLat point, double toleranceM)
{
    const double eastPerDegree = geo::MetresPerDegree::longitude(point.lat);
    // The reported point is the origin of this plane, so a position's length is its distance from
    // the point.
    const auto local = [&](NavLonLat p) {
        return std::pair { (p.lon - point.lon) * eastPerDegree, geo::kMeanScale.north(p.lat - point.lat) };
    };
    std::optional<double> best;
    const RouteLegDTO *bestLeg = nullptr;
    int bestK = 0;
    NavLonLat bestPoint;
    for (const RouteLegDTO &leg : route.legs) {
        if (!takesPart(leg, levelFilter))
            continue;
        const QList<NavLonLat> points = usablePoints(leg);
        for (qsizetype k = 0; k + 1 < points.size(); ++k) {
            const auto [ax, ay] = local(points[k]);
            const auto [bx, by] = local(points[k + 1]);
            const double dx = bx - ax, dy = by - ay;
            const double dd = dx * dx + dy * dy;
            // Share of the piece at which it comes closest to the origin, held to its ends. From
            // (-3, 4) to (7, 4), t is 30 / 100 = 0.3, the foot is (0, 4) and the distance 4. A
            // piece of zero length would divide by zero, so its start is used.
            const double t = dd > 0 ? std::clamp(-(ax * dx + ay * dy) / dd, 0.0, 1.0) : 0.0;
            const double distance = std::hypot(ax + t * dx, ay + t * dy);
            if (!best || distance < *best) {
                best = distance;
                // The address stays valid after the loop because the loop variable is a reference
                // into route.legs, not a copy.
                bestLeg = &leg;
                bestK = int(k);
                // The plane is linear in degrees, so the same t applies to longitude and latitude
                // directly.
                bestPoint = { points[k].lon + t * (points[k + 1].lon - points[k].lon),
                    points[k].lat + t * (points[k + 1].lat - points[k].lat) };
            }
        }
    }
    // Written as a negated comparison so that a NaN distance or tolerance also ends in no segment.
    // Past this line bestLeg is set, as it changes together with best.
    if (!best || !(*best <= toleranceM))
        return std::nullopt;
    return NavReportSegment { reportEdgeWindow(bestLeg->edgeIds, bestK), bestLeg->levelId, bestPoint };
}

QList<QString> reportEdgeWindow(const std::optional<QList<std::optional<QString>>> &edgeIds, int k)
{
    QList<QString> window;
    if (!edgeIds || edgeIds->isEmpty())
        return window;
    const qsizetype count = edgeIds->size();
    // With five ids, k = 0 reads entries 0 and 1, and k = 4 reads 3 and 4. A k far past the end
    // makes from larger than to, so the loop is skipped and the fallback below decides.
    const qsizetype from = std::max<qsizetype>(k - 1, 0);
    const qsizetype to = std::min<qsizetype>(k + 1, count - 1);
    for (qsizetype i = from; i <= to; ++i) {
        if (edgeIds->at(i))
            appendOnce(window, *edgeIds->at(i));
    }
    if (window.isEmpty()) {
        for (const std::optional<QString> &id : *edgeIds) {
            if (id)
                return { *id };
        }
    }
    return window;
}

WholeRouteSpot wholeRouteSpot(const RouteDTO &route)
{
    WholeRouteSpot spot;
    QList<std::pair<NavLonLat, std::optional<QString>>> all;
    // takesPart is not asked here, so stairs and lifts add their ids and coordinates too.
    for (const RouteLegDTO &leg : route.legs) {
        for (const std::optional<QString> &id : leg.edgeIds.value_or(QList<std::optional<QString>> {})) {
            if (id)
                appendOnce(spot.edgeIds, *id);
        }
        for (const NavLonLat &p : usablePoints(leg))
            all.append({ p, leg.levelId });
    }
    if (!all.isEmpty()) {
        // The middle goes by number of coordinates, not by metres: of four, the one at index 2 is
        // taken.
        const auto &middle = all.at(all.size() / 2);
        spot.point = middle.first;
        spot.levelId = middle.second;
    }
    return spot;
}

std::optional<QString> trimmedReportNote(const QString &note)
{
    const QString trimmed = note.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype characters = 0;
    // Each boundary is an offset in UTF-16 units, so cutting at the 500th never splits a surrogate
    // pair or a combined character. At the end of the text the finder returns -1, which stops the
    // loop.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (++characters == kMaxNoteCharacters)
            return trimmed.left(at);
    }
    return trimmed;
}

QString routeReportAnswerText(const RouteReportResponse &answer)
{
    if (answer.duplicate.value_or(false))
        return QStringLiteral("You already flagged this spot.");
    const std::optional<QString> state = answer.flag ? answer.flag->state : std::nullopt;
    // An answer without a flag or state equals neither text and gets the last message.
    if (state == QStringLiteral("active") || state == QStringLiteral("overridden_blocked"))
        return QStringLiteral("Thanks. This spot is now avoided for everyone.");
    return QStringLiteral(
        "Thanks. Your route now avoids this spot. Others are rerouted once more people confirm it.");
}

double avoidRefreshInterval(const std::optional<double> &refreshS)
{
    // NaN must be caught before std::max, which would hand it back. A value of 0 is finite and
    // becomes 10, not 60.
    if (!refreshS || !std::isfinite(*refreshS))
        return 60;
    return std::max(*refreshS, 10.0);
}

} // namespace qvn
