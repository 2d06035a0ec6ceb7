// SPDX-License-Identifier: MIT
// traces/friend-<n>.ndjson (n from 1): three walks of demo friends across the campus, each
// from a room of one building out of it and into a room of the next building (the last walk
// back to the first), one fix a second in the fix-trace format (guidance/fixtrace.h): "t",
// "lon", "lat", "level" (left out outdoors), "accuracy". The demo friend source plays them on
// its clock, each starting again at its end. Walking speeds differ a little per friend so the
// markers do not move in step.
#include "tools/campusgen/campuspathfinder.h"
#include "tools/campusgen/campuswriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

using namespace qvn::campus;

constexpr int kWalks = 3;
constexpr double kSpeeds[kWalks] = { 1.3, 1.15, 1.4 }; // m/s
constexpr double kFriendStairsPerStorey = 12; // s
constexpr double kFriendDwellS = 10;
constexpr double kFriendIndoorAccuracyM = 4;
constexpr double kOutdoorAccuracyM = 8;
constexpr double kFriendWalksStart = 1767268800; // 2026-01-01 12:00 UTC

/// One piece of a walk: from a to b over `duration` seconds; a level change happens half-way.
struct FriendLeg
{
    CampusXY a, b;
    QString levelA, levelB;
    double duration = 0;
};

/// Rooms proper (no corridor, stairs or lift) of a level that the walk graph reaches.
QList<const CampusRoom *> roomsWithNodes(const CampusModel &model, const QString &levelId)
{
    QList<const CampusRoom *> rooms;
    for (const CampusRoom *r : model.roomsOn(levelId)) {
        if (r->nodeId > 0 && r->kind != RoomKind::Corridor && r->kind != RoomKind::Stairs
            && r->kind != RoomKind::Lift)
            rooms.append(r);
    }
    return rooms;
}

/// The walk's start (k-th friend: top, ground, lowest level of its building) or end (a middle
/// room on the ground level); 0 when the building has no such room.
qint64 roomNode(const CampusModel &model, const QString &code, int k, bool start)
{
    const auto levels = model.levelsOf(code);
    if (levels.isEmpty())
        return 0;
    const CampusLevel *ground = levels.first();
    for (const CampusLevel *l : levels) {
        if (l->verticalOrder == 0)
            ground = l;
    }
    const CampusLevel *level = ground;
    if (start)
        level = k == 0 ? levels.last() : k == 1 ? ground : levels.first();
    const auto rooms = roomsWithNodes(model, level->id);
    if (rooms.isEmpty())
        return 0;
    return start ? rooms.last()->nodeId : rooms[rooms.size() / 2]->nodeId;
}

QList<FriendLeg> legsOf(const CampusModel &model, const QList<qint64> &path, double speed)
{
    QList<FriendLeg> legs;
    for (qsizetype k = 1; k < path.size(); ++k) {
        const CampusNode *a = model.node(path[k - 1]);
        const CampusNode *b = model.node(path[k]);
        const CampusXY pa = model.frame().toXY(a->pos);
        const CampusXY pb = model.frame().toXY(b->pos);
        double duration = std::hypot(pb.x - pa.x, pb.y - pa.y) / speed;
        if (a->levelId != b->levelId && a->levelId != kOutdoorLevelId && b->levelId != kOutdoorLevelId) {
            const CampusLevel *la = model.level(a->levelId);
            const CampusLevel *lb = model.level(b->levelId);
            duration = kFriendStairsPerStorey * (la && lb ? std::abs(la->index - lb->index) : 1);
        }
        if (duration > 0)
            legs.append({ pa, pb, a->levelId, b->levelId, duration });
    }
    return legs;
}

/// `v` rounded to `digits` decimals (dividing by a power of ten keeps the shortest text exact).
QByteArray friendFixLine(const CampusModel &model, double t, CampusXY p, const QString &levelId)
{
    const qvn::NavLonLat ll = model.frame().toLonLat(p);
    QJsonObject fix { { QStringLiteral("type"), QStringLiteral("fix") },
        { QStringLiteral("t"), rounded(t, 3) }, { QStringLiteral("lon"), rounded(ll.lon, 8) },
        { QStringLiteral("lat"), rounded(ll.lat, 8) } };
    const bool outdoors = levelId.isEmpty() || levelId == kOutdoorLevelId;
    if (!outdoors)
        fix.insert(QStringLiteral("level"), levelId);
    fix.insert(QStringLiteral("accuracy"), outdoors ? kOutdoorAccuracyM : kFriendIndoorAccuracyM);
    return QJsonDocument(fix).toJson(QJsonDocument::Compact) + '\n';
}

/// The walk as one fix a second, with a short stop in the rooms at both ends.
QByteArray walkNdjson(const CampusModel &model, const QList<FriendLeg> &legs, const CampusNode &from,
    const CampusNode &to, const QString &name)
{
    QByteArray out = QJsonDocument(QJsonObject { { QStringLiteral("type"), QStringLiteral("header") },
                                       { QStringLiteral("campus"), model.info().campusWord },
                                       { QStringLiteral("walk"), name } })
                         .toJson(QJsonDocument::Compact)
        + '\n';
    double t = kFriendWalksStart;
    for (int s = 0; s < int(kFriendDwellS); ++s, t += 1)
        out += friendFixLine(model, t, model.frame().toXY(from.pos), from.levelId);
    double total = 0;
    for (const FriendLeg &leg : legs)
        total += leg.duration;
    qsizetype legIndex = 0;
    double legStart = 0;
    for (int second = 0; second <= int(std::floor(total)); ++second, t += 1) {
        while (legIndex + 1 < legs.size() && legStart + legs[legIndex].duration < second) {
            legStart += legs[legIndex].duration;
            ++legIndex;
        }
        const FriendLeg &leg = legs[legIndex];
        const double f = std::clamp((second - legStart) / leg.duration, 0.0, 1.0);
        const CampusXY p { leg.a.x + f * (leg.b.x - leg.a.x), leg.a.y + f * (leg.b.y - leg.a.y) };
        out += friendFixLine(model, t, p, f < 0.5 ? leg.levelA : leg.levelB);
    }
    for (int s = 0; s < int(kFriendDwellS); ++s, t += 1)
        out += friendFixLine(model, t, model.frame().toXY(to.pos), to.levelId);
    return out;
}

bool writeFriendWalks(const CampusModel &model, const QString &outDir, QString *error)
{
    const QList<CampusBuilding> &buildings = model.buildings();
    if (buildings.size() < 2)
        return true;
    const CampusPathFinder paths(model);
    for (int k = 0; k < kWalks; ++k) {
        const QString &fromCode = buildings[k % buildings.size()].code;
        const QString &toCode = buildings[(k + 1) % buildings.size()].code;
        const qint64 from = roomNode(model, fromCode, k, true);
        const qint64 to = roomNode(model, toCode, k, false);
        const QList<qint64> path = from && to ? paths.path(from, to) : QList<qint64> {};
        const QList<FriendLeg> legs = legsOf(model, path, kSpeeds[k]);
        if (legs.isEmpty())
            continue;
        const QString name = QStringLiteral("friend-%1").arg(k + 1);
        const QByteArray bytes = walkNdjson(model, legs, *model.node(from), *model.node(to), name);
        if (!writeCampusFile(outDir, QStringLiteral("traces/%1.ndjson").arg(name), bytes, error))
            return false;
    }
    return true;
}

} // namespace

QVN_CAMPUS_WRITER("friendwalks", writeFriendWalks)
