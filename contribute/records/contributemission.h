// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"
#include "contribute/records/positionsnapshot.h"
#include "contribute/records/routepolyline.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qvn {

/// Where in the corridor to walk; the raw value is the case name.
enum class Lane { left, right, middle, hall, line };

/// The lane named by `text` exactly ("left", …); none for any other text.
[[nodiscard]] std::optional<Lane> laneFromRaw(QStringView text);
[[nodiscard]] QString laneRaw(Lane lane);

/// A room passed on the way to a stop.
struct RoomRef
{
    QString name; ///< room code or name as written on the door
    std::optional<QString> use;
    std::optional<double> atM; ///< metres after the previous stop where the room is passed

    /// A number (its text) or a string (also empty) names the room; an object gives it from
    /// "room", "name", "label" or "code" (none when that is missing or empty), with "use"/
    /// "type"/"kind" and "at_m"/"at"/"s". Any other value: none.
    [[nodiscard]] static std::optional<RoomRef> fromJson(const CJSON &json);
    /// name + "@" + atM with at least one fractional digit ("12.0"), or "-1.0" without atM.
    [[nodiscard]] QString identity() const;

    friend bool operator==(const RoomRef &, const RoomRef &) = default;
};

/// A change of floor to make at a stop.
struct MissionFloorChange
{
    QString kind = QStringLiteral("stairs"); ///< "stairs", or a lift or ramp name
    bool up = true;
    QString toLevelId;
    QString toName;

    /// A non-empty object whose "to" is a number or a string; none otherwise.
    [[nodiscard]] static std::optional<MissionFloorChange> fromJson(const CJSON &json);
    /// "Take the stairs up to floor E" (the floor named by `floorPhrase`).
    [[nodiscard]] QString instruction() const;

    friend bool operator==(const MissionFloorChange &, const MissionFloorChange &) = default;
};

/// One stop of a planned walk.
struct ContributeCheckpoint
{
    qint64 i = 0; ///< the stop's number: its identity
    double x = 0; ///< metres east in the walk's plane
    double y = 0; ///< metres north
    std::optional<QString> levelId; ///< none: the walk's level
    QString label;
    QString instruction;
    std::vector<RoomRef> leftRooms;
    std::vector<RoomRef> rightRooms;
    Lane lane = Lane::middle;
    std::optional<double> corridorWidthM;
    std::optional<double> laneOffsetM;
    std::optional<double> distanceM;
    std::optional<QString> turn;
    std::optional<QString> stopAt;
    std::optional<QString> stopSide;
    QStringList landmarks;
    std::optional<QString> edgeId;
    qint64 leg = 0;
    std::optional<double> legS;
    std::optional<QString> levelName;
    std::optional<QString> laneHint;
    std::optional<MissionFloorChange> floorChange;

    /// A non-empty object with a numeric "x" and "y" (numbers or numeric texts); none
    /// otherwise. `index` (the element's place in its list) numbers a stop without "i".
    [[nodiscard]] static std::optional<ContributeCheckpoint> fromJson(const CJSON &json, qint64 index);

    friend bool operator==(const ContributeCheckpoint &, const ContributeCheckpoint &) = default;
};

/// The route cut for one level.
struct MissionLeg
{
    std::optional<QString> levelId;
    std::optional<QString> levelName;
    std::vector<RoutePoint> points;

    friend bool operator==(const MissionLeg &, const MissionLeg &) = default;
};

/// A guided walk planned by the server. Never without checkpoints; `checkpointS` has one
/// entry per checkpoint and never decreases; the route has at least two points unless all
/// checkpoints coincide. A plain value; any thread.
struct ContributeMission
{
    QString id;
    QString levelId = QStringLiteral("auto");
    std::optional<QString> levelName;
    std::vector<ContributeCheckpoint> checkpoints;
    RoutePolyline route;
    std::vector<double> checkpointS;
    bool explore = false;
    std::optional<double> originLon; ///< degrees: the origin of the walk's own plane
    std::optional<double> originLat;
    std::vector<MissionLeg> legs;

    /// The walk of a plan (or blocked-report) answer, read leniently: bad elements are
    /// dropped; none without an identifier ("id", "mission_id") or without a usable checkpoint.
    [[nodiscard]] static std::optional<ContributeMission> fromJson(const CJSON &json);

    /// The level's display name: `levelName`, else the last non-empty dot part of `levelId`.
    [[nodiscard]] QString levelLabel() const;
    /// The second dot part of a level identifier of at least three parts ("campus.HG.E" →
    /// "HG"); `defaultBuilding` (a deployment value) for shorter identifiers.
    [[nodiscard]] QString buildingCode(const QString &defaultBuilding) const;

    /// Points of one element of a list: {"x","y"} objects or [x, y] arrays, numbers or
    /// numeric texts; other elements skipped; a value that is not an array gives none.
    [[nodiscard]] static std::vector<RoutePoint> points(const CJSON *value);
    /// The flat route of `value` (a point list, a list of legs, or an object with "legs" or a
    /// point list) on `levelId`.
    [[nodiscard]] static std::vector<RoutePoint> routePoints(
        const CJSON *value, const std::optional<QString> &levelId);
    /// The legs of `list` on `levelId` (all of them when none is on it), concatenated.
    [[nodiscard]] static std::vector<RoutePoint> legPoints(
        const CJSON::Array &list, const std::optional<QString> &levelId);

    friend bool operator==(const ContributeMission &, const ContributeMission &) = default;
};

} // namespace qvn
