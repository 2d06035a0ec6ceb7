// SPDX-License-Identifier: MIT
#include "contribute/records/contributemission.h"

#include "contribute/records/floorphrase.h"

#include <QCoreApplication>
#include <array>

namespace qvn {

namespace {

// Turns the server's JSON for a guided walk into a ContributeMission, accepting alternative member
// names and dropping list elements it cannot read. ContributeMission::fromJson drives the work and
// reads the checkpoints early, because the level, the fallback route and the positions along the
// route can all depend on them. routePoints and legPoints call each other to flatten nested legs
// into one point list. The small helpers return none rather than a default, so each caller picks
// its own fallback.
constexpr std::array<const char *, 5> kLaneNames { "left", "right", "middle", "hall", "line" };

/// A number, or a string that parses as one.
std::optional<double> numeric(const CJSON *value)
{
    if (!value || !(value->asNumber() || value->asString()))
        return std::nullopt;
    return value->doubleValue();
}

std::optional<QString> lastDotPart(const QString &text)
{
    // Empty parts are dropped, so "a.b." gives "b", while an empty text or one made only of dots
    // gives none.
    const QStringList parts = text.split(u'.', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.back();
}

std::vector<RoomRef> rooms(const CJSON *value)
{
    std::vector<RoomRef> result;
    if (const CJSON::Array *items = value ? value->asArray() : nullptr) {
        for (const CJSON &item : *items) {
            if (auto room = RoomRef::fromJson(item))
                result.push_back(std::move(*room));
        }
    }
    return result;
}

} // namespace

std::optional<Lane> laneFromRaw(QStringView text)
{
    for (size_t i = 0; i < kLaneNames.size(); ++i) {
        // The index in the table is the enum value, so kLaneNames must keep the order of Lane:
        // "hall" sits at 3 and gives Lane(3), which is Lane::hall. laneRaw relies on the same
        // order in the other direction.
        if (text == QLatin1StringView(kLaneNames[i]))
            return Lane(i);
    }
    return std::nullopt;
}

QString laneRaw(Lane lane)
{
    return QLatin1StringView(kLaneNames[size_t(lane)]);
}

std::optional<RoomRef> RoomRef::fromJson(const CJSON &json)
{
    if (json.asNumber() || json.asString())
        return RoomRef { *json.stringValue(), std::nullopt, std::nullopt };
    if (!json.asObject())
        return std::nullopt;
    const std::optional<QString> name = textOf(json.firstMember({ "room", "name", "label", "code" }));
    if (!name || name->isEmpty())
        return std::nullopt;
    return RoomRef { *name, textOf(json.firstMember({ "use", "type", "kind" })),
        numberOf(json.firstMember({ "at_m", "at", "s" })) };
}

QString RoomRef::identity() const
{
    const double at = atM.value_or(-1.0);
    QString text = CJSON::shortestText(at);
    // The finite test keeps ".0" off the texts for infinity and NaN, and the 'e' test keeps it off
    // exponent forms. Rooms without atM get the placeholder -1, so two of them with the same name
    // share one identity.
    if (std::isfinite(at) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return name + u'@' + text;
}

std::optional<MissionFloorChange> MissionFloorChange::fromJson(const CJSON &json)
{
    const CJSON::Object *members = json.asObject();
    if (!members || members->empty())
        return std::nullopt;
    const CJSON *to = json.member("to");
    if (!to || !(to->asNumber() || to->asString()))
        return std::nullopt;
    MissionFloorChange change;
    change.toLevelId = *to->stringValue();
    change.kind = textOf(json.member("kind")).value_or(QStringLiteral("stairs"));
    // A missing direction means up; a given one means up only when it is exactly "up", so "down"
    // and any other text mean down.
    change.up = textOf(json.member("dir")).value_or(QStringLiteral("up")) == u"up";
    // Without a name of its own the floor takes the last dot part of its identifier: "campus.HG.E"
    // gives "E". An identifier with no such part is used whole.
    change.toName
        = textOf(json.member("to_name")).value_or(lastDotPart(change.toLevelId).value_or(change.toLevelId));
    return change;
}

// The two-argument arg() fills both markers in one pass, so a "%2" inside the server's kind stays
// plain text.
QString MissionFloorChange::instruction() const
{
    // The kind is the server's word for the way ("stairs", "lift").
    return (up ? QCoreApplication::translate("ContributeRecords", "Take the %1 up to %2")
               : QCoreApplication::translate("ContributeRecords", "Take the %1 down to %2"))
        .arg(kind, floorPhrase(toName));
}

std::optional<ContributeCheckpoint> ContributeCheckpoint::fromJson(const CJSON &json, qint64 index)
{
    const CJSON::Object *members = json.asObject();
    if (!members || members->empty())
        return std::nullopt;
    const std::optional<double> x = numeric(json.member("x"));
    const std::optional<double> y = numeric(json.member("y"));
    if (!x || !y)
        return std::nullopt;
    ContributeCheckpoint stop;
    stop.x = *x;
    stop.y = *y;
    // Must be set before the label, whose default text shows this number.
    stop.i = wholeOf(json.member("i")).value_or(index);
    stop.levelId = textOf(json.firstMember({ "level_id", "level" }));
    stop.label
        = textOf(json.firstMember({ "label", "name", "room" }))
              .value_or(QCoreApplication::translate("ContributeRecords", "Checkpoint %L1").arg(stop.i));
    stop.instruction = textOf(json.firstMember({ "instruction", "text" })).value_or(QString());
    stop.leftRooms = rooms(json.firstMember({ "left_rooms", "left" }));
    stop.rightRooms = rooms(json.firstMember({ "right_rooms", "right" }));
    // "passing" is a single list for both sides and is read only when neither side list gave a
    // room, so the same room is not added from both sources.
    if (stop.leftRooms.empty() && stop.rightRooms.empty()) {
        const CJSON *passing = json.member("passing");
        if (const CJSON::Array *items = passing ? passing->asArray() : nullptr) {
            for (const CJSON &item : *items) {
                auto room = RoomRef::fromJson(item);
                if (!room)
                    continue;
                // Only an object whose side is exactly "left" goes left; a bare room name, a
                // missing side or another text goes right.
                const bool left = item.asObject() && textOf(item.member("side")) == QStringLiteral("left");
                (left ? stop.leftRooms : stop.rightRooms).push_back(std::move(*room));
            }
        }
    }
    // Lower-cased first because laneFromRaw matches exactly: "LEFT" becomes Lane::left, and an
    // unknown word falls back to the middle.
    const QString lane = textOf(json.member("lane")).value_or(QStringLiteral("middle")).toLower();
    stop.lane = laneFromRaw(lane).value_or(Lane::middle);
    stop.corridorWidthM = numberOf(json.firstMember({ "corridor_width_m", "width_m" }));
    stop.laneOffsetM = numberOf(json.member("lane_offset_m"));
    stop.distanceM = numberOf(json.firstMember({ "distance_m", "leg_m" }));
    stop.turn = textOf(json.member("turn"));
    if (const CJSON *stopAt = json.member("stop_at")) {
        // A value with a text of its own names the stop directly; otherwise the name is looked up
        // inside it.
        stop.stopAt = stopAt->stringValue();
        if (!stop.stopAt)
            stop.stopAt = textOf(stopAt->firstMember({ "room", "what" }));
        stop.stopSide = textOf(stopAt->member("side"));
    }
    if (const CJSON *landmarks = json.member("landmarks"); landmarks && landmarks->asArray()) {
        for (const CJSON &item : *landmarks->asArray()) {
            if (item.asNumber() || item.asString())
                stop.landmarks.append(*item.stringValue());
        }
    }
    stop.edgeId = textOf(json.firstMember({ "edge_id", "edge" }));
    stop.leg = wholeOf(json.member("leg")).value_or(0);
    stop.legS = numberOf(json.member("s"));
    stop.levelName = textOf(json.member("level_name"));
    stop.laneHint = textOf(json.member("lane_hint"));
    // An unreadable floor change leaves the field empty but keeps the stop.
    if (const CJSON *change = json.member("floor_change"))
        stop.floorChange = MissionFloorChange::fromJson(*change);
    return stop;
}

std::vector<RoutePoint> ContributeMission::points(const CJSON *value)
{
    std::vector<RoutePoint> result;
    const CJSON::Array *items = value ? value->asArray() : nullptr;
    if (!items)
        return result;
    result.reserve(items->size());
    for (const CJSON &item : *items) {
        std::optional<double> x;
        std::optional<double> y;
        if (item.asObject()) {
            x = numeric(item.member("x"));
            y = numeric(item.member("y"));
        } else if (const CJSON::Array *pair = item.asArray(); pair && pair->size() >= 2) {
            // Only the first two values count, so [1, 2, 9] gives the point (1, 2).
            x = numeric(&(*pair)[0]);
            y = numeric(&(*pair)[1]);
        }
        // A point needs both coordinates; one with a single readable value is dropped rather than
        // completed with zero.
        if (x && y)
            result.push_back({ *x, *y });
    }
    return result;
}

std::vector<RoutePoint> ContributeMission::routePoints(
    const CJSON *value, const std::optional<QString> &levelId)
{
    if (!value)
        return {};
    if (const CJSON::Array *items = value->asArray()) {
        if (items->empty())
            return {};
        // The first element alone decides how the whole list is read: an array or an object with
        // "x" means points, anything else means legs. A list that mixes both is therefore read by
        // its first entry.
        const CJSON &first = items->front();
        if (first.asArray() || (first.asObject() && first.member("x")))
            return points(value);
        return legPoints(*items, levelId);
    }
    // legPoints passes each leg back to routePoints, so a leg may itself hold legs or a named
    // point list.
    if (const CJSON *legs = value->member("legs"); legs && legs->asArray())
        return legPoints(*legs->asArray(), levelId);
    return points(value->firstMember({ "pts", "points", "xy", "polyline", "coords" }));
}

std::vector<RoutePoint> ContributeMission::legPoints(
    const CJSON::Array &list, const std::optional<QString> &levelId)
{
    std::vector<const CJSON *> selected;
    for (const CJSON &item : list) {
        if (levelId && item.asObject()) {
            const CJSON *level = item.firstMember({ "level_id", "level" });
            // Only a leg that names a different level is left out. One without a readable level is
            // kept, since nothing says it belongs elsewhere.
            if (level && (level->asNumber() || level->asString()) && *level->stringValue() != *levelId)
                continue;
        }
        selected.push_back(&item);
    }
    // A level that matches no leg would leave no route at all. With the default "auto" and legs on
    // "campus.HG.E" and "campus.HG.F", both legs are used, in list order.
    if (selected.empty()) {
        for (const CJSON &item : list)
            selected.push_back(&item);
    }
    std::vector<RoutePoint> result;
    for (const CJSON *item : selected) {
        const std::vector<RoutePoint> part = routePoints(item, levelId);
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

std::optional<ContributeMission> ContributeMission::fromJson(const CJSON &json)
{
    if (!json.asObject())
        return std::nullopt;
    ContributeMission mission;
    const std::optional<QString> id = textOf(json.firstMember({ "id", "mission_id" }));
    if (!id)
        return std::nullopt;
    mission.id = *id;
    const CJSON *stops = json.member("checkpoints");
    if (!stops || !stops->asArray())
        return std::nullopt;
    const CJSON::Array &items = *stops->asArray();
    for (size_t index = 0; index < items.size(); ++index) {
        // The index counts dropped elements too: if the second of three stops without "i" is
        // unreadable, the remaining ones are numbered 0 and 2.
        if (auto stop = ContributeCheckpoint::fromJson(items[index], qint64(index)))
            mission.checkpoints.push_back(std::move(*stop));
    }
    // The steps below call front() on the checkpoints, so an empty list has to end here.
    if (mission.checkpoints.empty())
        return std::nullopt;
    // The mission's own level comes first, then that of the first usable checkpoint, then "auto".
    // It must be settled before the route is read, because it selects the legs.
    mission.levelId = textOf(json.firstMember({ "level_id", "level" }))
                          .value_or(mission.checkpoints.front().levelId.value_or(QStringLiteral("auto")));
    mission.levelName = textOf(json.member("level_name"));

    // Each fallback also applies when the points collapse (closer than 1e-6 m) to fewer
    // than two: a route must have a length to be walked and drawn.
    mission.route
        = RoutePolyline(routePoints(json.firstMember({ "route", "legs", "polyline" }), mission.levelId));
    if (mission.route.points().size() < 2) {
        std::vector<RoutePoint> stops;
        for (const ContributeCheckpoint &stop : mission.checkpoints)
            stops.push_back({ stop.x, stop.y });
        mission.route = RoutePolyline(stops);
    }
    // This still holds for a single checkpoint or for several at one spot. A stop at (3, 4) then
    // gets a one metre segment from (3, 4) to (3, 5).
    if (mission.route.points().size() < 2) {
        const ContributeCheckpoint &stop = mission.checkpoints.front();
        mission.route = RoutePolyline({ { stop.x, stop.y }, { stop.x, stop.y + 1 } });
    }
    // Has to follow both fallbacks, as the positions are measured along the final route.
    mission.checkpointS = mission.route.positions(mission.checkpoints);

    // Legs are stored without the level filter, so other floors stay available even when the flat
    // route was cut to one level.
    if (const CJSON *legs = json.firstMember({ "route", "legs" }); legs && legs->asArray()) {
        for (const CJSON &item : *legs->asArray()) {
            if (!item.asObject())
                continue;
            mission.legs.push_back({ textOf(item.firstMember({ "level_id", "level" })),
                textOf(item.member("level_name")), points(item.firstMember({ "pts", "points" })) });
        }
    }

    // A boolean or a number decides by itself, with 0 as false and other numbers as true. Any
    // other value, such as the text "true", is passed over and "kind" decides.
    if (const CJSON *explore = json.member("explore"); explore && explore->asBool())
        mission.explore = *explore->asBool();
    else if (explore && explore->asNumber())
        mission.explore = *explore->asNumber() != 0;
    else
        mission.explore = textOf(json.member("kind")) == QStringLiteral("explore");

    // The origin may have "lon" and "lat" members or be an array with the longitude first: [8.5,
    // 47.4] gives longitude 8.5 and latitude 47.4. Each coordinate is resolved separately, so one
    // can be set while the other stays none. "lonlat_origin" is consulted only when "origin" is
    // absent, not when it is unreadable.
    if (const CJSON *origin = json.member("origin")) {
        const CJSON::Array *pair = origin->asArray();
        mission.originLon = numberOf(origin->member("lon"));
        if (!mission.originLon && pair && pair->size() >= 1)
            mission.originLon = numeric(&(*pair)[0]);
        mission.originLat = numberOf(origin->member("lat"));
        if (!mission.originLat && pair && pair->size() >= 2)
            mission.originLat = numeric(&(*pair)[1]);
    } else if (const CJSON *pair = json.member("lonlat_origin");
               pair && pair->asArray() && pair->asArray()->size() >= 2) {
        mission.originLon = numeric(&(*pair->asArray())[0]);
        mission.originLat = numeric(&(*pair->asArray())[1]);
    }
    return mission;
}

QString ContributeMission::levelLabel() const
{
    if (levelName)
        return *levelName;
    return lastDotPart(levelId).value_or(levelId);
}

QString ContributeMission::buildingCode(const QString &defaultBuilding) const
{
    const QStringList parts = levelId.split(u'.', Qt::SkipEmptyParts);
    // Empty parts are gone before the count, so "campus..E" has two parts and gets the default
    // building.
    return parts.size() >= 3 ? parts[1] : defaultBuilding;
}

} // namespace qvn
