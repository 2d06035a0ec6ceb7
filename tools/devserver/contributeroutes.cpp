// SPDX-License-Identifier: MIT
// The map contribution's endpoints on the sample campus: walk sessions with their chunks, walk
// plans along a floor's corridor, blocked reports, the leaderboard, floor coverage and tour
// feedback, with the "/__dev/contribute" hook for tests.
#include "tools/campusgen/campusframe.h"
#include "tools/campusgen/campusmodel.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devvenuefiles.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace qvn::dev {

namespace {

using Access = DevRouter::Access;
using namespace qvn::campus;

// Limits the compressed body of a chunk. The second limit is needed beside it because a small gzip
// body can inflate to many times its size.
constexpr qint64 kMaxChunkBytes = 8 * 1024 * 1024;
// Limits what inflatedChunk collects in memory for one chunk.
constexpr qint64 kMaxInflatedBytes = 64 * 1024 * 1024;

/// The bytes inside one gzip member; none when they are not gzip or inflate beyond the cap.
std::optional<QByteArray> inflatedChunk(const QByteArray &member)
{
    // Zeroed, so that zlib uses its own allocator and sees no input yet while it is set up.
    z_stream stream {};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper and nothing else; a plain zlib
    // stream fails in inflate().
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    // zlib's input pointer is not const in this struct, hence the cast; inflate() does not write
    // through it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(member.constData()));
    stream.avail_in = uInt(member.size());
    QByteArray out;
    char buffer[65536];
    int result = Z_OK;
    // Ends by itself on cut-off input: once the input is used up and no progress is possible,
    // inflate() answers Z_BUF_ERROR, which is not Z_OK.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // What inflate() left free is subtracted from the buffer size: with 65000 of 65536 bytes
        // still free, 536 are appended.
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Checked after the append, so `out` can pass the cap by at most one buffer before the
        // loop stops. Overwriting the result also refuses a stream that ended in this very round.
        if (out.size() > kMaxInflatedBytes)
            result = Z_MEM_ERROR;
    }
    // A finished stream is not enough: bytes left over, such as a second gzip member, make the
    // chunk invalid.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    // Must run on both outcomes, since it frees what inflateInit2 allocated.
    inflateEnd(&stream);
    return whole ? std::optional(out) : std::nullopt;
}

/// The sample campus, read once from the campus folder's campus.json; none without it.
const CampusModel *campus()
{
    // A static local is set up once, even with concurrent callers. A failed load is kept too: a
    // campus.json that appears later is not read until the process starts again.
    static const std::optional<CampusModel> model
        = CampusModel::load(DevVenueFiles::defaultRoot() + QStringLiteral("/campus.json"));
    return model ? &*model : nullptr;
}

// Prefers the building coded "HG", then the first in the model; null when the model has no
// buildings, which startLevel checks for.
const CampusBuilding *defaultBuilding(const CampusModel &model)
{
    if (const CampusBuilding *hg = model.building(QStringLiteral("HG")))
        return hg;
    return model.buildings().isEmpty() ? nullptr : &model.buildings().first();
}

/// Where the walk starts: "near"'s level, else the building nearest "lat"/"lon", else the
/// default building's ground floor.
const CampusLevel *startLevel(const CampusModel &model, const QJsonObject &body)
{
    // An explicit "level" goes before "near". An id that the model does not find falls through to
    // the next rule instead of failing the plan.
    const QString asked = body.value(QStringLiteral("level")).toString();
    if (const CampusLevel *level = model.level(asked))
        return level;
    if (const CampusLevel *level
        = model.level(body.value(QStringLiteral("near")).toObject().value("level").toString()))
        return level;
    const CampusBuilding *building = defaultBuilding(model);
    if (body.value(QStringLiteral("lat")).isDouble() && body.value(QStringLiteral("lon")).isDouble()) {
        // Longitude comes first in NavLonLat, the reverse of how positions are usually spoken.
        const NavLonLat at { body.value(QStringLiteral("lon")).toDouble(),
            body.value(QStringLiteral("lat")).toDouble() };
        double best = INFINITY;
        for (const CampusBuilding &candidate : model.buildings()) {
            // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it
            // counts half. The result is in degrees and serves just to compare buildings, so it
            // needs no conversion to metres.
            const double d = std::hypot((candidate.center.lon - at.lon) * std::cos(at.lat * M_PI / 180),
                candidate.center.lat - at.lat);
            // The infinite start value lets the first building in; on a tie the earlier one stays.
            if (d < best) {
                best = d;
                building = &candidate;
            }
        }
    }
    if (!building)
        return nullptr;
    // Level order 0 is taken as the ground floor. A building without one starts on its first
    // listed level, and one without levels gives null.
    for (const CampusLevel *level : model.levelsOf(building->code)) {
        if (level->verticalOrder == 0)
            return level;
    }
    const auto levels = model.levelsOf(building->code);
    return levels.isEmpty() ? nullptr : levels.first();
}

/// The corridor a floor's walk follows: the level's first corridor area (a building's main
/// corridor comes first) off which at least two coded rooms open. A walk keeps to one straight
/// corridor, so that its stops lie on the line it draws; empty when no corridor has two.
QString walkCorridor(const CampusModel &model, const CampusLevel &level)
{
    // Tallied by corridor id in one pass over the doors. Doors whose room is unknown or has no
    // code are left out, as walkOnFloor leaves them out too, so both agree on which doors can be
    // stops.
    QHash<QString, int> coded;
    for (const CampusDoor &door : model.doors()) {
        const CampusRoom *room = model.room(door.roomId);
        if (door.levelId == level.id && room && !room->code.isEmpty())
            ++coded[door.corridorId];
    }
    // The order of roomsOn decides between corridors that qualify; the count does not rank them.
    for (const CampusRoom *area : model.roomsOn(level.id)) {
        if (area->kind == RoomKind::Corridor && coded.value(area->id) >= 2)
            return area->id;
    }
    return {};
}

/// One floor's stops: the doors of one corridor's rooms in walking order along its long axis.
struct FloorWalk
{
    // The stops, with "x" and "y" at the room's door.
    QJsonArray checkpoints;
    // The line to draw, on the corridor's centre. It has one point per stop in the same order,
    // which detourAround relies on to find a stop's point by counting.
    QJsonArray points;
};

// Projects the doors onto the corridor's axis, sorts them along it and turns the first ones into
// stops. Numbering starts at `firstIndex`, so a second floor can continue the first. `startAt` is
// in the coordinates of `frame` and picks the end to start from. The result is empty when fewer
// than two doors qualify.
FloorWalk walkOnFloor(const CampusModel &model, const CampusFrame &frame, const CampusLevel &level, int stops,
    int firstIndex, std::optional<CampusXY> startAt)
{
    struct Door
    {
        const CampusDoor *door;
        const CampusRoom *room;
        CampusXY xy;
        // Distance from the first door along the axis; negative for a door on the far side of it.
        double along = 0;
        // Signed distance across the axis, positive to the left when looking along it.
        double side = 0;
    };
    QList<Door> doors;
    const QString corridor = walkCorridor(model, level);
    for (const CampusDoor &door : model.doors()) {
        const CampusRoom *room = model.room(door.roomId);
        if (door.levelId == level.id && door.corridorId == corridor && room && !room->code.isEmpty())
            doors.append({ &door, room, frame.toXY(door.pos) });
    }
    FloorWalk walk;
    if (doors.size() < 2)
        return walk;
    // The corridor's axis: from the first door to the farthest one.
    const CampusXY a = doors.first().xy;
    // The first door may lie mid-corridor. With doors at 10, 0 and 25 m in model order, the axis
    // runs from 10 to 25 and the `along` values become 0, -10 and 15, which the sort below puts
    // right.
    CampusXY b = a;
    for (const Door &door : doors) {
        if (std::hypot(door.xy.x - a.x, door.xy.y - a.y) > std::hypot(b.x - a.x, b.y - a.y))
            b = door.xy;
    }
    // The lower bound avoids a division by zero when the doors share one place; the axis is then
    // zero and each `along` is 0.
    const double length = std::max(1e-6, std::hypot(b.x - a.x, b.y - a.y));
    const double ux = (b.x - a.x) / length;
    const double uy = (b.y - a.y) / length;
    double centre = 0;
    for (Door &door : doors) {
        door.along = (door.xy.x - a.x) * ux + (door.xy.y - a.y) * uy;
        door.side = -(door.xy.x - a.x) * uy + (door.xy.y - a.y) * ux;
        // The mean offset of the doors stands in for the corridor's centre line. Two doors at 0
        // and two at -2.4 give -1.2, so the first pair lies 1.2 to the left of the centre and the
        // second 1.2 to the right.
        centre += door.side / doors.size();
    }
    std::sort(doors.begin(), doors.end(), [](const Door &p, const Door &q) { return p.along < q.along; });
    // Walk from the end nearer the start point.
    if (startAt) {
        // The start point is projected onto the same axis, so how far it lies off to the side does
        // not matter for choosing the end.
        const double startAlong = (startAt->x - a.x) * ux + (startAt->y - a.y) * uy;
        if (std::abs(startAlong - doors.last().along) < std::abs(startAlong - doors.first().along))
            std::reverse(doors.begin(), doors.end());
    }
    // Reversing changed the order but not the `along` values, so they now fall from stop to stop.
    // This sign tells the side test below that left and right have swapped.
    const double direction = doors.first().along <= doors.last().along ? 1 : -1;
    // The inverse of the projection above: from the first door, `along` steps on the axis and
    // `centre` steps across it.
    const auto centreLine = [&](double along) {
        return QJsonArray { a.x + along * ux - centre * uy, a.y + along * uy + centre * ux };
    };
    // At least two stops, since one would draw no line, but not more than there are doors: asking
    // for 1 gives 2, asking for 12 with 7 doors gives 7.
    const int count = std::min(int(doors.size()), std::max(2, stops));
    double previous = doors.first().along;
    int next = 0;
    for (int k = 0; k < count; ++k) {
        const Door &stop = doors[k];
        QJsonArray left;
        QJsonArray right;
        for (int passed = next; passed < k; ++passed) {
            const Door &room = doors[passed];
            const QJsonObject ref { { QStringLiteral("room"), room.room->code },
                { QStringLiteral("use"), room.room->useType },
                { QStringLiteral("at_m"), std::round(std::abs(room.along - previous) * 10) / 10 } };
            // Walking along +axis, a positive side lies to the left.
            ((room.side - centre) * direction > 0 ? left : right).append(ref);
        }
        next = k + 1;
        // An offset of 1.2 from the centre is left when walking along the axis and right when
        // walking against it.
        const bool stopLeft = (stop.side - centre) * direction > 0;
        // "distance_m" is measured along the axis from the stop before and rounded to 0.1 m: 12.34
        // becomes 12.3, and the first stop has 0. "edge_id" is the key by which a blocked report
        // names this stop later.
        walk.checkpoints.append(QJsonObject { { QStringLiteral("i"), firstIndex + k },
            { QStringLiteral("x"), stop.xy.x }, { QStringLiteral("y"), stop.xy.y },
            { QStringLiteral("level_id"), level.id }, { QStringLiteral("label"), stop.room->code },
            { QStringLiteral("instruction"),
                k == 0 ? QStringLiteral("Start at the door of ") + stop.room->code
                       : QStringLiteral("Walk along the corridor to ") + stop.room->code },
            { QStringLiteral("left_rooms"), left }, { QStringLiteral("right_rooms"), right },
            { QStringLiteral("lane"), QStringLiteral("middle") }, { QStringLiteral("corridor_width_m"), 2.4 },
            { QStringLiteral("distance_m"), std::round(std::abs(stop.along - previous) * 10) / 10 },
            { QStringLiteral("stop_at"),
                QJsonObject { { QStringLiteral("room"), stop.room->code },
                    { QStringLiteral("side"),
                        stopLeft ? QStringLiteral("left") : QStringLiteral("right") } } },
            { QStringLiteral("edge_id"), QStringLiteral("door:") + stop.door->id },
            { QStringLiteral("level_name"), level.longName } });
        // Appended once per stop, in step with `checkpoints`; skipping a point here would shift
        // the points that detourAround picks.
        walk.points.append(centreLine(stop.along));
        previous = stop.along;
    }
    return walk;
}

/// The walk the plan body asks for, or none when the campus has no floor to walk.
std::optional<QJsonObject> planWalk(const CampusModel &model, const QJsonObject &body, const QString &id)
{
    // The level chosen here fixes the building, and with it the origin of the coordinates and the
    // floors that "to_level" may name.
    const CampusLevel *level = startLevel(model, body);
    if (!level)
        return std::nullopt;
    const CampusBuilding *building = model.building(level->building);
    // Both floors of a walk use this one frame, so their coordinates can be compared. Its origin
    // goes out with the mission, for without it "x" and "y" could not be placed on a map.
    const CampusFrame frame(building ? building->center : NavLonLat {});
    // A missing value means 10 minutes.
    const int minutes = std::clamp(body.value(QStringLiteral("minutes")).toInt(10), 1, 120);
    std::optional<CampusXY> start;
    if (body.value(QStringLiteral("lat")).isDouble())
        start = frame.toXY(
            { body.value(QStringLiteral("lon")).toDouble(), body.value(QStringLiteral("lat")).toDouble() });
    // About one stop per minute, within bounds: 1 minute gives 2 stops, 10 give 10 and 45 give 12.
    const int stops = std::clamp(minutes, 2, 12);
    const CampusLevel *target = model.level(body.value(QStringLiteral("to_level")).toString());
    // A target on the same floor or in another building is dropped, and the walk stays on one
    // floor.
    if (target && (target->id == level->id || target->building != level->building))
        target = nullptr;
    // With a target the stops are shared out, the odd one going to the first floor: 5 become 3 and
    // 2. walkOnFloor raises a share of 1 to 2, so the shortest two-floor walk can have 4 stops.
    FloorWalk first = walkOnFloor(model, frame, *level, target ? (stops + 1) / 2 : stops, 0, start);
    if (first.checkpoints.isEmpty())
        return std::nullopt;
    QJsonObject mission { { QStringLiteral("id"), id }, { QStringLiteral("level_id"), level->id },
        { QStringLiteral("level_name"), level->longName },
        { QStringLiteral("kind"), QStringLiteral("guided") },
        { QStringLiteral("origin"), QJsonArray { frame.origin().lon, frame.origin().lat } } };
    // One entry per floor. A stop's "leg" is an index into this array; stops on the first floor
    // carry none, which detourAround reads as 0.
    QJsonArray legs { QJsonObject { { QStringLiteral("level_id"), level->id },
        { QStringLiteral("level_name"), level->longName }, { QStringLiteral("pts"), first.points } } };
    QJsonArray checkpoints = first.checkpoints;
    if (target) {
        // Up or down the stairs at the last stop of the first floor, then on along the next.
        QJsonObject last = checkpoints.last().toObject();
        last.insert(QStringLiteral("floor_change"),
            QJsonObject { { QStringLiteral("to"), target->id }, { QStringLiteral("to_name"), target->name },
                { QStringLiteral("kind"), QStringLiteral("stairs") },
                { QStringLiteral("dir"),
                    target->verticalOrder > level->verticalOrder ? QStringLiteral("up")
                                                                 : QStringLiteral("down") } });
        // QJsonArray hands out copies, so the changed stop has to be written back.
        checkpoints.replace(checkpoints.size() - 1, last);
        // The second floor is walked from the end nearer to the stop where the first one ended.
        const CampusXY at { last.value("x").toDouble(), last.value("y").toDouble() };
        // The current size is the next free number: after stops 0 to 2 the next floor starts at 3.
        FloorWalk second = walkOnFloor(model, frame, *target, stops / 2, int(checkpoints.size()), at);
        for (const QJsonValue &stop : second.checkpoints) {
            QJsonObject object = stop.toObject();
            object.insert(QStringLiteral("leg"), 1);
            checkpoints.append(object);
        }
        legs.append(QJsonObject { { QStringLiteral("level_id"), target->id },
            { QStringLiteral("level_name"), target->longName }, { QStringLiteral("pts"), second.points } });
    }
    mission.insert(QStringLiteral("checkpoints"), checkpoints);
    mission.insert(QStringLiteral("route"), legs);
    return mission;
}

/// The detour around the blocked stop of `walk` that `report` names by its "edge_id": from the
/// reported place ("x", "y" in the walk's frame) on to the stops after the blocked one, along the
/// walk's own corridor points, the stops numbered afresh. None when the stop is not in the walk,
/// the place is missing, no stop lies beyond it on the same floor, or the next stop is on another
/// floor (the walker then gets a fresh walk planned from where they stand).
std::optional<QJsonObject> detourAround(const QJsonObject &walk, const QJsonObject &report)
{
    // Stops and points are matched by position, so the work below is finding the index of the
    // blocked stop's point and then walking both lists together.
    const QString edge = report.value(QStringLiteral("edge_id")).toString();
    const QJsonValue x = report.value(QStringLiteral("x"));
    const QJsonValue y = report.value(QStringLiteral("y"));
    const QJsonArray stops = walk.value(QStringLiteral("checkpoints")).toArray();
    const QJsonArray legs = walk.value(QStringLiteral("route")).toArray();
    const auto blocked = std::find_if(stops.begin(), stops.end(), [&edge](const QJsonValue &stop) {
        return stop.toObject().value(QStringLiteral("edge_id")).toString() == edge;
    });
    // An empty id needs its own check, because it would match a stop that has no "edge_id".
    if (edge.isEmpty() || !x.isDouble() || !y.isDouble() || blocked == stops.end())
        return std::nullopt;
    const auto legOf
        = [](const QJsonValue &stop) { return stop.toObject().value(QStringLiteral("leg")).toInt(0); };
    const int leg = legOf(*blocked);
    // A leg's points end with its stops' places on the corridor, one per stop in walking order;
    // a detour's leg starts with the place it was asked from.
    const QJsonObject onLeg = legs.at(leg).toObject();
    const QJsonArray points = onLeg.value(QStringLiteral("pts")).toArray();
    const auto onThisLeg = [&](const QJsonValue &stop) { return legOf(stop) == leg; };
    // The number of points before the first stop's own: 0 in a planned walk, 1 in a detour, whose
    // line starts at the reported place.
    const qsizetype lead = points.size() - std::count_if(stops.begin(), stops.end(), onThisLeg);
    // The index of the blocked stop's point. In a plan of 5 stops with the third blocked, it is 0
    // + 2 = 2, and the stops kept take points 3 and 4. In a detour of 2 stops and 3 points with
    // the first blocked, it is 1 + 0 = 1, and the stop kept takes point 2.
    qsizetype place = lead + std::count_if(stops.begin(), blocked, onThisLeg);
    // Fewer points than stops means that the two lists can't be matched by counting.
    if (lead < 0)
        return std::nullopt;
    QJsonArray kept;
    // The inner array as a value: `QJsonArray { QJsonArray {...} }` is a copy to some compilers.
    QJsonArray route { QJsonValue(QJsonArray { x.toDouble(), y.toDouble() }) };
    // Ending at a change of leg keeps the detour on one floor. When the very next stop is upstairs
    // or downstairs, nothing is kept and the result is none.
    for (auto stop = std::next(blocked); stop != stops.end() && legOf(*stop) == leg; ++stop) {
        // Moves on to this stop's point before using it, since `place` still stands at the stop
        // before.
        if (++place >= points.size())
            break;
        QJsonObject object = stop->toObject();
        // The size before the append, so the numbers run from 0 without gaps.
        object.insert(QStringLiteral("i"), int(kept.size()));
        // The detour ends on this floor.
        object.remove(QStringLiteral("leg"));
        object.remove(QStringLiteral("floor_change"));
        kept.append(object);
        route.append(points.at(place));
    }
    if (kept.isEmpty())
        return std::nullopt;
    // Starts as a copy so that "origin" and "kind" carry over; the kept stops still have their
    // coordinates in the old walk's frame.
    QJsonObject detour = walk;
    // The suffix piles up: a detour from "walk-3-detour" is "walk-3-detour-detour".
    detour.insert(
        QStringLiteral("id"), walk.value(QStringLiteral("id")).toString() + QStringLiteral("-detour"));
    detour.insert(QStringLiteral("level_id"), onLeg.value(QStringLiteral("level_id")));
    detour.insert(QStringLiteral("level_name"), onLeg.value(QStringLiteral("level_name")));
    detour.insert(QStringLiteral("checkpoints"), kept);
    QJsonObject detourLeg = onLeg;
    detourLeg.insert(QStringLiteral("pts"), route);
    // The route is cut to this single leg, which fits the removal of "leg" from the stops: index 0
    // is now the right one, even when the walk was on its second floor.
    detour.insert(QStringLiteral("route"), QJsonArray { detourLeg });
    return detour;
}

// The figures are made up from the number of taps in the chunks received, so a test can predict
// them. Three taps give 0.8 usable, 24 new metres and 12 labelled ones; from five taps on, the
// usable share stays at 1.
QJsonObject summaryOf(const DevContributeSession &session, const QJsonObject &finish)
{
    int taps = 0;
    for (const QJsonObject &chunk : session.chunks)
        taps += int(chunk.value(QStringLiteral("taps")).toArray().size());
    // Lost chunks are those the client lists in its finish body; gaps in the received numbers are
    // not looked for.
    const int lost = int(finish.value(QStringLiteral("lost_chunks")).toArray().size());
    QJsonArray rejected;
    if (lost > 0)
        rejected.append(QStringLiteral("%1 chunk(s) never reached the server").arg(lost));
    if (taps == 0)
        rejected.append(QStringLiteral("no stop was confirmed"));
    return QJsonObject { { QStringLiteral("summary"),
        QJsonObject { { QStringLiteral("usable_pct"), taps == 0 ? 0.2 : std::min(1.0, 0.5 + 0.1 * taps) },
            { QStringLiteral("new_m"), 8.0 * taps }, { QStringLiteral("labelled_m"), 4.0 * taps },
            { QStringLiteral("rejected"), rejected },
            { QStringLiteral("chunks"), int(session.chunks.size()) } } } };
}

void addSessionRoutes(DevRouter &router, DevState &state)
{
    router.add("PUT", QStringLiteral("/api/v2/sessions/{id}"), Access::Public, [&state](DevRequest &request) {
        const QString id = request.args.value(QStringLiteral("id"));
        QMutexLocker lock(&state.mutex);
        // Creates the session on the first PUT. A repeated one replaces the request but keeps the
        // chunks, and the answer lists their numbers, so a client can tell what it need not send
        // again.
        DevContributeSession &session = state.contribute.sessions[id];
        session.request = request.jsonBody();
        QJsonArray held;
        for (auto it = session.chunks.cbegin(); it != session.chunks.cend(); ++it)
            held.append(it.key());
        return DevResponse::json(
            QJsonObject { { QStringLiteral("session_id"), id }, { QStringLiteral("chunks"), held } });
    });
    router.add("PUT", QStringLiteral("/api/v2/sessions/{id}/chunks/{seq}"), Access::Public,
        [&state](DevRequest &request) {
            const QString id = request.args.value(QStringLiteral("id"));
            bool numeric = false;
            const qint64 seq = request.args.value(QStringLiteral("seq")).toLongLong(&numeric);
            // Negative numbers are refused here, which leaves -1 free as the mark for a missing
            // "seq" below.
            if (!numeric || seq < 0)
                return DevResponse::error(400, QStringLiteral("chunk number is not a whole number"));
            if (request.body.size() > kMaxChunkBytes)
                return DevResponse::error(413, QStringLiteral("chunk over 8 MB"));
            // Inflating and parsing happen before the mutex is taken, as they can be slow. A chunk
            // beyond the inflated cap gets the same 400 as one that is not gzip.
            const auto inflated = inflatedChunk(request.body);
            if (!inflated)
                return DevResponse::error(400, QStringLiteral("chunk is not gzip"));
            const QJsonDocument document = QJsonDocument::fromJson(*inflated);
            const QJsonObject chunk = document.object();
            // The chunk names its session and number itself, and both must agree with the path, so
            // a body sent to the wrong address is not filed there.
            if (!document.isObject() || chunk.value(QStringLiteral("session_id")).toString() != id
                || chunk.value(QStringLiteral("seq")).toInteger(-1) != seq)
                return DevResponse::error(
                    400, QStringLiteral("chunk is not a JSON object of this session and number"));
            QMutexLocker lock(&state.mutex);
            // A chunk may arrive before its session's own PUT; the session is then created here
            // with an empty request.
            DevContributeSession &session = state.contribute.sessions[id];
            // The chunk held first stays. A client that repeats an upload after a lost answer
            // learns from the 409 that it had arrived.
            if (session.chunks.contains(seq))
                return DevResponse::error(409, QStringLiteral("chunk held already"));
            session.chunks.insert(seq, chunk);
            return DevResponse::empty(201);
        });
    router.add("POST", QStringLiteral("/api/v2/sessions/{id}/finish"), Access::Public,
        [&state](DevRequest &request) {
            const QString id = request.args.value(QStringLiteral("id"));
            QMutexLocker lock(&state.mutex);
            DevContributeSession &session = state.contribute.sessions[id];
            // Each finish is kept, so a test can see repeats; the summary is built from the
            // present one. For an unknown id this works on a fresh session, which reports that no
            // stop was confirmed.
            session.finishes.append(request.jsonBody());
            return DevResponse::json(summaryOf(session, request.jsonBody()));
        });
}

// Planning and blocked reports are linked by `lastMission`: a report is resolved against the walk
// handed out last, whichever client asked for it.
void addPlanRoutes(DevRouter &router, DevState &state)
{
    router.add(
        "POST", QStringLiteral("/api/v2/missions/plan"), Access::Public, [&state](DevRequest &request) {
            const QJsonObject body = request.jsonBody();
            QMutexLocker lock(&state.mutex);
            DevContribute &contribute = state.contribute;
            // Recorded before the mode is looked at, so the test hook also shows requests that got
            // no walk. The new size numbers the walk: the first recorded plan can become "walk-1".
            contribute.plans.append(body);
            if (contribute.planMode == DevContribute::PlanMode::none)
                return DevResponse::json(QJsonObject {});
            if (contribute.planMode == DevContribute::PlanMode::message)
                return DevResponse::json(
                    QJsonObject { { QStringLiteral("message"), contribute.planMessage } });
            // Null without a readable campus.json. That case and a floor without a usable corridor
            // both end in the configured message rather than an error status.
            const CampusModel *model = campus();
            const auto mission = model
                ? planWalk(*model, body, QStringLiteral("walk-%1").arg(contribute.plans.size()))
                : std::nullopt;
            if (!mission)
                return DevResponse::json(
                    QJsonObject { { QStringLiteral("message"), contribute.planMessage } });
            // Set on success alone, so a failed plan leaves the earlier walk in place for blocked
            // reports.
            contribute.lastMission = *mission;
            return DevResponse::json(QJsonObject { { QStringLiteral("mission"), *mission } });
        });
    router.add("POST", QStringLiteral("/api/v2/blocked"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        QMutexLocker lock(&state.mutex);
        DevContribute &contribute = state.contribute;
        contribute.blocked.append(body);
        // With detours switched off or no walk handed out yet, the report is still recorded but
        // answers the message below.
        const auto detour = contribute.detour && !contribute.lastMission.isEmpty()
            ? detourAround(contribute.lastMission, body)
            : std::nullopt;
        if (!detour)
            return DevResponse::json(
                QJsonObject { { QStringLiteral("message"), QStringLiteral("No detour found.") } });
        // The detour becomes the current walk, so a second blocked stop is looked up among its
        // stops and points.
        contribute.lastMission = *detour;
        return DevResponse::json(QJsonObject { { QStringLiteral("mission"), *detour } });
    });
}

void addBoardRoutes(DevRouter &router, DevState &state)
{
    router.add("GET", QStringLiteral("/api/v2/leaderboard"), Access::Public, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        // Used just to mark the caller's own row; the route is public and answers the board
        // without a sign-in too.
        const auto me = state.userForToken(request.token());
        QJsonArray rows;
        int rank = 0;
        for (const DevUser &user : state.users) {
            ++rank;
            // Made-up figures that fall with the rank: rank 1 has 10 missions and 744.5 m, rank 5
            // has 2 and 362.5 m. The rank follows the order of `state.users`, not a score.
            rows.append(QJsonObject { { QStringLiteral("rank"), rank },
                { QStringLiteral("display_name"), user.displayName },
                { QStringLiteral("missions"), 12 - 2 * rank },
                { QStringLiteral("metres_all"), 840.0 - 95.5 * rank },
                { QStringLiteral("is_me"), me == user.id } });
            // Besides keeping the board short, this keeps the figures positive: rank 6 would have
            // 0 missions and rank 9 negative metres.
            if (rank == 5)
                break;
        }
        return DevResponse::json(QJsonObject { { QStringLiteral("all_time"), rows } });
    });
    router.add("GET", QStringLiteral("/api/v2/coverage"), Access::Public, [](DevRequest &request) {
        // No lock is taken, as the handler reads nothing but the campus model and the request.
        const CampusModel *model = campus();
        // Fully decoded, so a building code with percent-encoded characters compares equal to the
        // one in the model.
        const QString code = request.query.queryItemValue(QStringLiteral("building"), QUrl::FullyDecoded);
        if (!model || !model->building(code))
            return DevResponse::error(404, QStringLiteral("unknown building"));
        const auto levels = model->levelsOf(code);
        QJsonArray rows;
        QString neediest;
        // Above the highest possible percentage, so the first level is taken at once; ties keep
        // the earlier level.
        int lowest = 101;
        for (qsizetype i = 0; i < levels.size(); ++i) {
            // A fixed pattern instead of measured coverage: the levels get 37, 66, 95, 24 and so
            // on. With three levels the first is the neediest, with four the fourth.
            const int pct = int((37 + 29 * i) % 100);
            // The neighbours in the list count as reachable, so the lowest and the highest level
            // have one at most.
            QJsonArray transitions;
            if (i > 0)
                transitions.append(levels[i - 1]->id);
            if (i + 1 < levels.size())
                transitions.append(levels[i + 1]->id);
            rows.append(QJsonObject { { QStringLiteral("level_id"), levels[i]->id },
                { QStringLiteral("name"), levels[i]->name }, { QStringLiteral("pct"), pct },
                { QStringLiteral("open_m"), (100 - pct) * 3 },
                { QStringLiteral("transitions_to"), transitions } });
            if (pct < lowest) {
                lowest = pct;
                neediest = levels[i]->id;
            }
        }
        // A building without levels answers an empty list and an empty "auto_level".
        return DevResponse::json(
            QJsonObject { { QStringLiteral("levels"), rows }, { QStringLiteral("auto_level"), neediest } });
    });
}

void addFeedbackRoutes(DevRouter &router, DevState &state)
{
    router.add("POST", QStringLiteral("/api/v2/missions/{id}/feedback"), Access::Public,
        [&state](DevRequest &request) {
            QJsonObject note = request.jsonBody();
            if (note.value(QStringLiteral("text")).toString().trimmed().isEmpty())
                return DevResponse::error(400, QStringLiteral("empty note"));
            QMutexLocker lock(&state.mutex);
            // Numbered by the list's size, which gives distinct ids as long as notes are added and
            // not removed one by one.
            const QString id = QStringLiteral("fb-%1").arg(state.contribute.feedback.size() + 1);
            // These inserts overwrite an "id" or "mission_id" sent by the client.
            note.insert(QStringLiteral("id"), id);
            note.insert(QStringLiteral("mission_id"), request.args.value(QStringLiteral("id")));
            state.contribute.feedback.append(note);
            return DevResponse::json(QJsonObject { { QStringLiteral("id"), id } }, 201);
        });
    router.add("GET", QStringLiteral("/api/v2/missions/{id}/feedback/{fid}"), Access::Public,
        [&state](DevRequest &request) {
            const QString fid = request.args.value(QStringLiteral("fid"));
            QMutexLocker lock(&state.mutex);
            DevContribute &contribute = state.contribute;
            const bool known = std::any_of(contribute.feedback.cbegin(), contribute.feedback.cend(),
                [&](const QJsonObject &note) { return note.value(QStringLiteral("id")).toString() == fid; });
            if (!known)
                return DevResponse::error(404, QStringLiteral("unknown feedback"));
            // Compares first and counts afterwards, separately for each note: with `thinkPolls` at
            // 2, the first two polls answer "thinking" and the third gets the verdict. At 0 the
            // verdict comes at once.
            if (contribute.feedbackPolls[fid]++ < contribute.thinkPolls)
                return DevResponse::json(
                    QJsonObject { { QStringLiteral("status"), QStringLiteral("thinking") } });
            // Worked on as a copy, so the configured verdict keeps its word for the next poll.
            QJsonObject verdict = contribute.verdict;
            // In the configured verdict "mission" is a word; "corrected" and "new" are swapped for
            // a whole mission object. Other values, or either word while there is no walk yet, go
            // out unchanged.
            const QString wanted = verdict.value(QStringLiteral("mission")).toString();
            if ((wanted == u"corrected" || wanted == u"new") && !contribute.lastMission.isEmpty()) {
                QJsonObject mission = contribute.lastMission;
                if (wanted == u"new") {
                    // A new mission must be told apart from the walk it is based on, whereas a
                    // corrected one keeps its id. `lastMission` itself is not changed by either.
                    mission.insert(QStringLiteral("id"),
                        mission.value(QStringLiteral("id")).toString() + QStringLiteral("-new"));
                    verdict.insert(QStringLiteral("new_mission_id"), mission.value(QStringLiteral("id")));
                }
                verdict.insert(QStringLiteral("mission"), mission);
            }
            return DevResponse::json(verdict);
        });
}

void addContributeHook(DevRouter &router, DevState &state)
{
    router.add("GET", QStringLiteral("/__dev/contribute"), Access::Public, [&state](DevRequest &) {
        QMutexLocker lock(&state.mutex);
        const DevContribute &contribute = state.contribute;
        QJsonObject sessions;
        for (auto it = contribute.sessions.cbegin(); it != contribute.sessions.cend(); ++it) {
            QJsonObject chunks;
            // JSON keys are strings, so chunk 12 is listed under "12".
            for (auto chunk = it->chunks.cbegin(); chunk != it->chunks.cend(); ++chunk)
                chunks.insert(QString::number(chunk.key()), chunk.value());
            QJsonArray finishes;
            for (const QJsonObject &finish : it->finishes)
                finishes.append(finish);
            sessions.insert(it.key(),
                QJsonObject { { QStringLiteral("request"), it->request },
                    { QStringLiteral("chunks"), chunks }, { QStringLiteral("finishes"), finishes } });
        }
        const auto array = [](const QList<QJsonObject> &items) {
            QJsonArray out;
            for (const QJsonObject &item : items)
                out.append(item);
            return out;
        };
        return DevResponse::json(QJsonObject { { QStringLiteral("sessions"), sessions },
            { QStringLiteral("plans"), array(contribute.plans) },
            { QStringLiteral("blocked"), array(contribute.blocked) },
            { QStringLiteral("feedback"), array(contribute.feedback) } });
    });
    router.add("POST", QStringLiteral("/__dev/contribute"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        QMutexLocker lock(&state.mutex);
        DevContribute &contribute = state.contribute;
        // Done first, so one body can reset and then set up the next test.
        if (body.value(QStringLiteral("reset")).toBool())
            contribute.reset();
        const QString plan = body.value(QStringLiteral("plan")).toString();
        // An unknown or missing word leaves the mode as it is.
        if (plan == u"walk")
            contribute.planMode = DevContribute::PlanMode::walk;
        else if (plan == u"none")
            contribute.planMode = DevContribute::PlanMode::none;
        else if (plan == u"message")
            contribute.planMode = DevContribute::PlanMode::message;
        if (body.value(QStringLiteral("message")).isString())
            contribute.planMessage = body.value(QStringLiteral("message")).toString();
        // The type check tells an explicit false, which switches detours off, from a missing
        // field, which leaves them alone.
        if (body.value(QStringLiteral("detour")).isBool())
            contribute.detour = body.value(QStringLiteral("detour")).toBool();
        // A negative number counts as 0, which means no "thinking" answers.
        if (body.value(QStringLiteral("think_polls")).isDouble())
            contribute.thinkPolls = std::max(0, body.value(QStringLiteral("think_polls")).toInt());
        if (body.value(QStringLiteral("verdict")).isObject())
            contribute.verdict = body.value(QStringLiteral("verdict")).toObject();
        return DevResponse::empty();
    });
}

} // namespace

// The handlers keep a reference to the server's state, so the server must outlive the router. The
// hook that reads and changes the recorded data is added in admin mode alone.
void addContributeRoutes(DevRouter &router, DevServer &server, bool admin)
{
    DevState &state = server.state();
    router.add(
        "GET", QStringLiteral("/api/v2/me/contributions"), Access::SignedIn, [&state](DevRequest &request) {
            QMutexLocker lock(&state.mutex);
            // Looked up by the signed-in user, which is why this route asks for a sign-in. A user
            // without an entry gets a default value, and the lookup adds none.
            return DevResponse::json(state.contribute.walks.value(request.userId));
        });
    addSessionRoutes(router, state);
    addPlanRoutes(router, state);
    addBoardRoutes(router, state);
    addFeedbackRoutes(router, state);
    if (admin)
        addContributeHook(router, state);
}

} // namespace qvn::dev
