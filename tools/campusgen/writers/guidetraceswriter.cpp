// SPDX-License-Identifier: MIT
// traces/guide-<name>.ndjson: walks along one sample route for turn-by-turn guidance, in the
// fix-trace format (guidance/fixtrace.h), one fix a second with its "source" ("fused" walking
// indoors, "ble" in the lift, "gps" outdoors) and walking heading.
//
// The route is planned with the routing library on this campus's own walk graph, as the phone
// and the dev server plan it: from a room on the top floor of a building with a lift, by lift
// ("vertical": "lift"), out across the campus and into a building without one, up or down its
// stairs to a room on another floor. The header says how to ask for that route and when each
// part of the walk happens:
//   {"type":"header","campus":…,"walk":"guide-detour","levels":[{"id","verticalOrder"},…],
//    "route":{"from":{"point":{"lon","lat","level_id"}},"to":{"room_id"},"step_free":false,
//             "vertical":"lift"},
//    "destination":{"id","title","lon","lat","level_id"},
//    "phases":[{"name":"lift","t0","t1"},{"name":"outdoor",…},{"name":"stairs",…},…]}
// Walks: "onroute" (on the route from start to arrival), "detour" (35 m off the route and back
// half-way along the outdoor stretch), "gap" (no fix for 40 s on the last floor).
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"
#include "tools/campusgen/campuswalkgraph.h"
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/ndjsonline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace qvn;
using namespace qvn::campus;

constexpr double kSpeed = 1.3; // m/s
constexpr double kLiftWaitS = 10;
constexpr double kLiftPerStoreyS = 8;
constexpr double kStairsPerStoreyS = 12;
constexpr double kGuideDwellS = 5;
constexpr double kArrivalDwellS = 10;
constexpr double kDetourM = 35;
constexpr double kGapS = 40;
constexpr double kGuideIndoorAccuracyM = 4;
constexpr double kGpsAccuracyM = 6;
constexpr double kGuideTracesStart = 1767272400; // 2026-01-01 13:00 UTC

/// One stretch of the walk: from a to b in `duration` seconds; a level change happens half-way.
struct Move
{
    CampusXY a, b;
    QString levelA, levelB;
    double duration = 0;
    QString source;
    QString phase; ///< "lift", "stairs", "outdoor", "detour" or empty
};

struct Sample
{
    const CampusRoom *start = nullptr;
    const CampusRoom *destination = nullptr;
    RouteDTO route;
};

const CampusLevel *topLevel(const CampusModel &model, const QString &code)
{
    const auto levels = model.levelsOf(code);
    return levels.isEmpty() ? nullptr : levels.last();
}

QList<const CampusRoom *> plainRooms(const CampusModel &model, const QString &levelId)
{
    QList<const CampusRoom *> rooms;
    for (const CampusRoom *r : model.roomsOn(levelId)) {
        if (r->nodeId > 0 && !r->code.isEmpty() && r->kind != RoomKind::Corridor
            && r->kind != RoomKind::Stairs && r->kind != RoomKind::Lift)
            rooms.append(r);
    }
    return rooms;
}

RouteQuery queryFor(const CampusModel &model, const CampusRoom &from, const CampusRoom &to)
{
    RouteQuery query;
    query.startLon = from.center.lon;
    query.startLat = from.center.lat;
    query.startLevel = from.levelId.toStdString();
    query.destinationLon = to.center.lon;
    query.destinationLat = to.center.lat;
    query.destinationLevel = to.levelId.toStdString();
    query.destinationRoom = to.id.toStdString();
    query.destinationName = to.code.toStdString();
    query.vertical = NavGraph::Vertical::lift;
    query.levelName = [&model](const std::string &id) {
        const CampusLevel *level = model.level(QString::fromStdString(id));
        return level ? level->name.toStdString() : id;
    };
    query.verticalOrder = [&model](const std::string &id) -> std::optional<int> {
        const CampusLevel *level = model.level(QString::fromStdString(id));
        return level ? std::optional(level->verticalOrder) : std::nullopt;
    };
    return query;
}

bool hasKinds(const RouteDTO &route)
{
    bool lift = false, stairs = false, outdoor = false;
    for (const RouteLegDTO &leg : route.legs) {
        lift = lift || leg.kind == u"lift";
        stairs = stairs || leg.kind == u"stairs";
        outdoor = outdoor || !leg.levelId;
    }
    return lift && stairs && outdoor;
}

/// The first route, buildings and rooms in model order, from a top-floor room by lift to a room
/// on the first floor of another building that it reaches by stairs, with an outdoor stretch.
std::optional<Sample> sampleRoute(const CampusModel &model, const NavGraph &graph)
{
    for (const CampusBuilding &from : model.buildings()) {
        const CampusLevel *top = topLevel(model, from.code);
        const QList<const CampusRoom *> starts
            = top ? plainRooms(model, top->id) : QList<const CampusRoom *> {};
        if (starts.isEmpty())
            continue;
        for (const CampusBuilding &to : model.buildings()) {
            if (to.code == from.code)
                continue;
            for (const CampusLevel *level : model.levelsOf(to.code)) {
                if (level->verticalOrder != 1)
                    continue;
                const QList<const CampusRoom *> ends = plainRooms(model, level->id);
                for (auto it = ends.crbegin(); it != ends.crend(); ++it) {
                    const auto plan = RoutePlanner::plan(graph, queryFor(model, *starts.last(), **it));
                    if (plan && hasKinds(plan->route))
                        return Sample { starts.last(), *it, plan->route };
                }
            }
        }
    }
    return std::nullopt;
}

CampusXY xyOf(const CampusModel &model, const QList<double> &point)
{
    return model.frame().toXY({ point.value(0), point.value(1) });
}

double distance(CampusXY a, CampusXY b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

/// The walk along the route: a short wait in the start room, the legs at walking pace, rides
/// at their own pace.
QList<Move> movesOf(const CampusModel &model, const Sample &sample)
{
    const QList<RouteLegDTO> &legs = sample.route.legs;
    const CampusXY start = model.frame().toXY(sample.start->center);
    QList<Move> moves { { start, start, sample.start->levelId, sample.start->levelId, kGuideDwellS, "fused",
        {} } };
    CampusXY at = start;
    for (qsizetype i = 0; i < legs.size(); ++i) {
        const RouteLegDTO &leg = legs[i];
        const QString level = leg.levelId.value_or(kOutdoorLevelId);
        if (leg.kind == u"lift" || leg.kind == u"stairs") {
            const bool lift = leg.kind == u"lift";
            const bool boarding = i == 0 || legs[i - 1].kind != leg.kind;
            const QString next = i + 1 < legs.size() ? legs[i + 1].levelId.value_or(kOutdoorLevelId) : level;
            const double duration = lift ? kLiftPerStoreyS + (boarding ? kLiftWaitS : 0) : kStairsPerStoreyS;
            const CampusXY p = leg.coords.isEmpty() ? at : xyOf(model, leg.coords.last());
            moves.append({ at, p, level, next, duration, lift ? "ble" : "fused", leg.kind });
            at = p;
            continue;
        }
        const bool outdoors = level == kOutdoorLevelId;
        for (const QList<double> &point : leg.coords) {
            const CampusXY p = xyOf(model, point);
            if (distance(at, p) > 0)
                moves.append({ at, p, level, level, distance(at, p) / kSpeed, outdoors ? "gps" : "fused",
                    outdoors ? QStringLiteral("outdoor") : QString() });
            at = p;
        }
    }
    const CampusXY end = model.frame().toXY(sample.destination->center);
    const QString endLevel = sample.destination->levelId;
    if (distance(at, end) > 0)
        moves.append({ at, end, endLevel, endLevel, distance(at, end) / kSpeed, "fused", {} });
    moves.append({ end, end, endLevel, endLevel, kArrivalDwellS, "fused", {} });
    return moves;
}

/// The longest outdoor move split in half, with a walk of `kDetourM` to one side and back
/// between the halves.
QList<Move> withDetour(QList<Move> moves)
{
    qsizetype longest = -1;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (moves[i].phase == u"outdoor" && (longest < 0 || moves[i].duration > moves[longest].duration))
            longest = i;
    }
    if (longest < 0)
        return moves;
    const Move m = moves[longest];
    const double length = distance(m.a, m.b);
    const CampusXY mid { (m.a.x + m.b.x) / 2, (m.a.y + m.b.y) / 2 };
    // To the side where the walk comes nowhere near the route again (on a campus of winding
    // paths the route may pass close by on the left, or on the right).
    const auto clearance = [&moves](CampusXY p) {
        double nearest = INFINITY;
        for (const Move &move : std::as_const(moves)) {
            const double dx = move.b.x - move.a.x, dy = move.b.y - move.a.y;
            const double len2 = dx * dx + dy * dy;
            const double t = len2 > 0
                ? std::clamp(((p.x - move.a.x) * dx + (p.y - move.a.y) * dy) / len2, 0.0, 1.0)
                : 0.0;
            nearest = std::min(nearest, distance(p, { move.a.x + t * dx, move.a.y + t * dy }));
        }
        return nearest;
    };
    const CampusXY left { mid.x - (m.b.y - m.a.y) / length * kDetourM,
        mid.y + (m.b.x - m.a.x) / length * kDetourM };
    const CampusXY right { mid.x + (m.b.y - m.a.y) / length * kDetourM,
        mid.y - (m.b.x - m.a.x) / length * kDetourM };
    const CampusXY away = clearance(right) > clearance(left) ? right : left;
    const double half = m.duration / 2;
    const double out = kDetourM / kSpeed;
    moves.replace(longest, { m.a, mid, m.levelA, m.levelA, half, m.source, m.phase });
    moves.insert(longest + 1, { mid, away, m.levelA, m.levelA, out, m.source, QStringLiteral("detour") });
    moves.insert(longest + 2, { away, mid, m.levelA, m.levelA, out, m.source, QStringLiteral("detour") });
    moves.insert(longest + 3, { mid, m.b, m.levelA, m.levelA, half, m.source, m.phase });
    return moves;
}

/// `v` rounded to `digits` decimals (dividing by a power of ten keeps the shortest text exact).
QByteArray guideFixLine(
    const CampusModel &model, double t, CampusXY p, const QString &level, const Move &move)
{
    const NavLonLat ll = model.frame().toLonLat(p);
    const bool outdoors = level == kOutdoorLevelId;
    QJsonObject fix { { "type", "fix" }, { "t", rounded(t, 3) }, { "lon", rounded(ll.lon, 8) },
        { "lat", rounded(ll.lat, 8) }, { "accuracy", outdoors ? kGpsAccuracyM : kGuideIndoorAccuracyM },
        { "source", move.source } };
    if (!outdoors)
        fix.insert("level", level);
    if (distance(move.a, move.b) > 0) {
        const double bearing = std::atan2(move.b.x - move.a.x, move.b.y - move.a.y) * 180 / std::numbers::pi;
        fix.insert("heading", rounded(std::fmod(bearing + 360, 360), 1));
    }
    return ndjsonLine(fix);
}

struct Phase
{
    QString name;
    double t0 = 0;
    double t1 = 0;
};

/// Start and end times of each run of moves with the same phase, in walk order.
QList<Phase> phasesOf(const QList<Move> &moves)
{
    QList<Phase> phases;
    double t = kGuideTracesStart;
    for (const Move &m : moves) {
        if (!m.phase.isEmpty()) {
            if (phases.isEmpty() || phases.last().name != m.phase || phases.last().t1 != t)
                phases.append({ m.phase, t, t });
            phases.last().t1 = t + m.duration;
        }
        t += m.duration;
    }
    return phases;
}

QJsonObject header(
    const CampusModel &model, const Sample &sample, const QString &walk, const QList<Phase> &phases)
{
    QJsonArray levels;
    for (const CampusLevel &level : model.levels())
        levels.append(QJsonObject { { "id", level.id }, { "verticalOrder", level.verticalOrder } });
    QJsonArray phaseList;
    for (const Phase &p : phases)
        phaseList.append(
            QJsonObject { { "name", p.name }, { "t0", rounded(p.t0, 3) }, { "t1", rounded(p.t1, 3) } });
    const CampusRoom &from = *sample.start;
    const CampusRoom &to = *sample.destination;
    const QJsonObject route { { "from",
                                  QJsonObject { { "point",
                                      QJsonObject { { "lon", from.center.lon }, { "lat", from.center.lat },
                                          { "level_id", from.levelId } } } } },
        { "to", QJsonObject { { "room_id", to.id } } }, { "step_free", false }, { "vertical", "lift" } };
    return { { "type", "header" }, { "campus", model.info().campusWord }, { "walk", walk },
        { "levels", levels }, { "route", route },
        { "destination",
            QJsonObject { { "id", to.id }, { "title", to.code }, { "lon", to.center.lon },
                { "lat", to.center.lat }, { "level_id", to.levelId } } },
        { "phases", phaseList } };
}

/// One fix a second along the moves, none inside `gap` (times since the start of the walk).
QByteArray fixes(const CampusModel &model, const QList<Move> &moves, std::optional<Phase> gap)
{
    QByteArray out;
    double total = 0;
    for (const Move &m : moves)
        total += m.duration;
    qsizetype index = 0;
    double moveStart = 0;
    for (int second = 0; second <= int(std::floor(total)); ++second) {
        while (index + 1 < moves.size() && moveStart + moves[index].duration <= second) {
            moveStart += moves[index].duration;
            ++index;
        }
        const double t = kGuideTracesStart + second;
        if (gap && t >= gap->t0 && t < gap->t1)
            continue;
        const Move &m = moves[index];
        const double f = m.duration > 0 ? std::clamp((second - moveStart) / m.duration, 0.0, 1.0) : 1.0;
        const CampusXY p { m.a.x + f * (m.b.x - m.a.x), m.a.y + f * (m.b.y - m.a.y) };
        out += guideFixLine(model, t, p, f < 0.5 ? m.levelA : m.levelB, m);
    }
    return out;
}

bool writeGuideTraces(const CampusModel &model, const QString &outDir, QString *error)
{
    const QByteArray graphJson = walkGraphJson(model);
    const auto graph
        = NavGraph::fromJson(std::string_view(graphJson.constData(), std::size_t(graphJson.size())));
    const auto sample = graph ? sampleRoute(model, *graph) : std::nullopt;
    if (!sample)
        return true; // a campus without such a route has no guide walks
    const QList<Move> onRoute = movesOf(model, *sample);
    const QList<Move> detour = withDetour(onRoute);
    QList<Phase> gapPhases = phasesOf(onRoute);
    // The gap starts a few seconds after the last ride, on the destination's floor.
    double afterRides = kGuideTracesStart;
    for (const Phase &p : gapPhases) {
        if (p.name == u"lift" || p.name == u"stairs")
            afterRides = std::max(afterRides, p.t1);
    }
    const Phase gap { QStringLiteral("beacon_gap"), afterRides + 3, afterRides + 3 + kGapS };
    gapPhases.append(gap);
    // Fixes come back before the walk ends: the walker waits at the door when it ends sooner.
    QList<Move> gapMoves = onRoute;
    double end = kGuideTracesStart;
    for (const Move &m : gapMoves)
        end += m.duration;
    if (end < gap.t1 + kArrivalDwellS)
        gapMoves.last().duration += gap.t1 + kArrivalDwellS - end;
    const struct
    {
        QString name;
        QList<Move> moves;
        QList<Phase> phases;
        std::optional<Phase> gap;
    } walks[] = { { "guide-onroute", onRoute, phasesOf(onRoute), std::nullopt },
        { "guide-detour", detour, phasesOf(detour), std::nullopt },
        { "guide-gap", gapMoves, gapPhases, gap } };
    for (const auto &walk : walks) {
        const QByteArray bytes
            = ndjsonLine(header(model, *sample, walk.name, walk.phases)) + fixes(model, walk.moves, walk.gap);
        if (!writeCampusFile(outDir, QStringLiteral("traces/%1.ndjson").arg(walk.name), bytes, error))
            return false;
    }
    return true;
}

} // namespace

QVN_CAMPUS_WRITER("guidetraces", writeGuideTraces)
