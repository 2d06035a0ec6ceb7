// SPDX-License-Identifier: MIT
#include "contribute/screens/walkmapcontent.h"

#include "contribute/records/contributemission.h"
#include "contribute/walk/walkprogress.h"
#include "map/shortroomlabel.h"
#include "positioning/localframe.h"

#include <QJsonArray>
#include <QStringList>
#include <cmath>
#include <numbers>

namespace qvn {

namespace {

// Metres per degree of the walk's plane: the plane is small, so a flat conversion at its
// origin is exact enough for drawing.
constexpr double kMetresPerDegreeLon = 111320;
constexpr double kMetresPerDegreeLat = 110574;
// A walker this far along the route gives the camera its direction.
constexpr double kBearingLookAheadM = 4;
constexpr double kBearingMinStepM = 0.2;

class Plane
{
public:
    explicit Plane(const ContributeMission &mission)
    {
        const LocalFrame campus = LocalFrame::campusDefault();
        m_lon = mission.originLon.value_or(campus.originLon);
        m_lat = mission.originLat.value_or(campus.originLat);
    }
    [[nodiscard]] WalkMapContent::LonLat at(double x, double y) const
    {
        return { m_lon + x / (std::cos(m_lat * std::numbers::pi / 180) * kMetresPerDegreeLon),
            m_lat + y / kMetresPerDegreeLat };
    }
    [[nodiscard]] WalkMapContent::Line line(const std::vector<RoutePoint> &points) const
    {
        WalkMapContent::Line out;
        out.reserve(points.size());
        for (const RoutePoint &p : points)
            out.push_back(at(p.x, p.y));
        return out;
    }

private:
    double m_lon = 0;
    double m_lat = 0;
};

double bearing(const RoutePoint &from, const RoutePoint &to)
{
    const double degrees = std::atan2(to.x - from.x, to.y - from.y) * 180 / std::numbers::pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

QString floorNameOf(
    const ContributeMission &mission, const ContributeCheckpoint &target, const QString &level)
{
    if (target.levelName)
        return *target.levelName;
    for (const MissionLeg &leg : mission.legs) {
        if (leg.levelId && *leg.levelId == level) {
            if (leg.levelName)
                return *leg.levelName;
            break;
        }
    }
    const QStringList pieces = level.split(u'.', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? level : pieces.constLast();
}

WalkMapContent::MarkState stateOf(qint64 index, qint64 progress)
{
    if (index < progress)
        return WalkMapContent::MarkState::done;
    if (index == progress)
        return WalkMapContent::MarkState::next;
    return index <= progress + 2 ? WalkMapContent::MarkState::soon : WalkMapContent::MarkState::todo;
}

bool onTheGlobe(const WalkMapContent::LonLat &p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat) && std::abs(p.lon) <= 180 && std::abs(p.lat) <= 90;
}

double rounded(double degrees)
{
    return std::round(degrees * 1e7) / 1e7;
}

QJsonValue pointJson(const std::optional<WalkMapContent::LonLat> &p)
{
    if (!p || !onTheGlobe(*p))
        return QJsonValue::Null;
    return QJsonArray { rounded(p->lon), rounded(p->lat) };
}

QJsonArray lineJson(const WalkMapContent::Line &line)
{
    QJsonArray out;
    for (const WalkMapContent::LonLat &p : line) {
        if (onTheGlobe(p))
            out.append(pointJson(p));
    }
    return out;
}

} // namespace

QJsonObject WalkMapContent::toJson() const
{
    QJsonArray laterJson;
    for (const Line &line : later)
        laterJson.append(lineJson(line));
    QJsonArray marksJson;
    for (const Mark &mark : marks) {
        if (!onTheGlobe(mark.at))
            continue;
        marksJson.append(QJsonObject { { QStringLiteral("number"), mark.number },
            { QStringLiteral("state"), stateText(mark.state) }, { QStringLiteral("at"), pointJson(mark.at) },
            { QStringLiteral("label"), mark.label } });
    }
    return QJsonObject { { QStringLiteral("levelId"), levelId }, { QStringLiteral("floorName"), floorName },
        { QStringLiteral("walked"), lineJson(walked) }, { QStringLiteral("todo"), lineJson(todo) },
        { QStringLiteral("later"), laterJson }, { QStringLiteral("marks"), marksJson },
        { QStringLiteral("next"), pointJson(next) }, { QStringLiteral("me"), pointJson(me) },
        { QStringLiteral("meLive"), meLive },
        { QStringLiteral("routeBearing"),
            std::isfinite(routeBearing) ? QJsonValue(routeBearing) : QJsonValue() },
        { QStringLiteral("overview"), lineJson(overview) } };
}

std::optional<WalkMapContent> WalkMapContent::forMission(
    const WalkProgressInput &in, const std::optional<PositionSnapshot> &position)
{
    if (!in.mission || in.mission->checkpoints.empty())
        return std::nullopt;
    const ContributeMission &mission = *in.mission;
    const ContributeCheckpoint *current = walkprogress::currentCheckpoint(in);
    const ContributeCheckpoint &target = current ? *current : mission.checkpoints.back();
    const Plane plane(mission);

    WalkMapContent content;
    content.levelId = target.levelId.value_or(mission.levelId);
    content.floorName = floorNameOf(mission, target, content.levelId);
    const qint64 progress = in.recording ? in.nextIndex : 0;

    RoutePoint estimate { target.x, target.y };
    if (content.levelId == mission.levelId) {
        const RoutePolyline &route = mission.route;
        const double m = in.recording ? walkprogress::estimatedS(in) : 0;
        const double t = in.recording ? walkprogress::nextCheckpointS(in)
                                      : (mission.checkpointS.empty() ? 0 : mission.checkpointS.front());
        const double total = route.length();
        content.walked = plane.line(route.slice(0, m));
        content.todo = plane.line(route.slice(m, std::max(t, m)));
        content.later = { plane.line(route.slice(std::max(t, m), total)) };
        estimate = route.pointAt(m);
        const RoutePoint ahead = route.pointAt(std::min(m + kBearingLookAheadM, total));
        if (std::hypot(ahead.x - estimate.x, ahead.y - estimate.y) > kBearingMinStepM)
            content.routeBearing = bearing(estimate, ahead);
        content.overview = plane.line(route.points());
    } else {
        bool first = true;
        for (const MissionLeg &leg : mission.legs) {
            if (!leg.levelId || *leg.levelId != content.levelId || leg.points.size() < 2)
                continue;
            if (first) {
                content.todo = plane.line(leg.points);
                estimate = leg.points.front();
                content.routeBearing = bearing(leg.points[0], leg.points[1]);
                first = false;
            } else {
                content.later.push_back(plane.line(leg.points));
            }
            const Line points = plane.line(leg.points);
            content.overview.insert(content.overview.end(), points.begin(), points.end());
        }
    }

    for (size_t i = 0; i < mission.checkpoints.size(); ++i) {
        const ContributeCheckpoint &stop = mission.checkpoints[i];
        if (stop.levelId.value_or(mission.levelId) != content.levelId)
            continue;
        content.marks.push_back({ int(i + 1), stateOf(qint64(i), progress), plane.at(stop.x, stop.y),
            shortRoomLabel(stop.stopAt.value_or(stop.label)) });
    }
    if (progress >= 0 && progress < qint64(mission.checkpoints.size())) {
        const ContributeCheckpoint &ring = mission.checkpoints[size_t(progress)];
        content.next = plane.at(ring.x, ring.y);
    }
    if (position && position->levelId == content.levelId) {
        content.me = { position->lon, position->lat };
        content.meLive = true;
    } else {
        content.me = plane.at(estimate.x, estimate.y);
    }
    return content;
}

QString WalkMapContent::stateText(MarkState state)
{
    switch (state) {
    case MarkState::done:
        return QStringLiteral("done");
    case MarkState::next:
        return QStringLiteral("next");
    case MarkState::soon:
        return QStringLiteral("soon");
    case MarkState::todo:
        break;
    }
    return QStringLiteral("todo");
}

} // namespace qvn
