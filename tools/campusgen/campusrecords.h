// SPDX-License-Identifier: MIT
#pragma once

// The value records of the sample campus model (see campusmodel.h for the whole picture).
// Plain copyable values, compared field by field; all positions are WGS 84 degrees.

#include "core/types/navlonlat.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn::campus {

/// A closed ring of positions: the last point repeats the first (GeoJSON style).
using CampusRing = QList<NavLonLat>;

/// What a room (any area of a floor) is used for. The type key is the floor plans' room-type
/// key and the walk graph/search writers' vocabulary.
enum class RoomKind {
    Lecture, // "lecture"
    Seminar, // "seminar"
    Office, // "office"
    Lab, // "lab"
    Toilet, // "wc"
    Study, // "study"
    Library, // "library"
    Canteen, // "food"
    Corridor, // "corridor"
    Stairs, // "stairs"  (one unit of a stairwell on one level)
    Lift, // "lift"    (one unit of a lift shaft on one level)
    Other, // "other"   (storage, technical rooms)
};

/// Edge kinds, with the walk graph's texts.
enum class EdgeKind {
    Corridor, // "corridor"
    RoomAccess, // "room_access"
    Entrance, // "entrance"
    Outdoor, // "outdoor"
    Ramp, // "ramp"
    Stairs, // "stairs"
    Lift, // "lift"
    Path, // "path"
    StepsOut, // "steps_out"
};

/// Access class of an edge, with the walk graph's texts.
enum class Access {
    Open, // "open"
    PublicDest, // "public_dest"
    StudentDest, // "student_dest"
    Staff, // "staff"
};

/// Why a walk-graph node exists.
enum class NodeRole {
    Corridor, // "corridor": on a corridor's centre line
    Door, // "door": in a doorway between a room and its corridor
    Room, // "room": inside a room (its centre) or inside a stairs/lift unit
    Entrance, // "entrance": in a building entrance, on the ground level
    Outdoor, // "outdoor": outside, level "OUT"
};

enum class ShaftKind {
    Stairs, // "stairs"
    Lift, // "lift"
};

[[nodiscard]] QString roomKindKey(RoomKind kind);
[[nodiscard]] std::optional<RoomKind> roomKindFromKey(const QString &key);
[[nodiscard]] QString edgeKindKey(EdgeKind kind);
[[nodiscard]] std::optional<EdgeKind> edgeKindFromKey(const QString &key);
[[nodiscard]] QString accessKey(Access access);
[[nodiscard]] std::optional<Access> accessFromKey(const QString &key);
[[nodiscard]] QString nodeRoleKey(NodeRole role);
[[nodiscard]] std::optional<NodeRole> nodeRoleFromKey(const QString &key);
[[nodiscard]] QString shaftKindKey(ShaftKind kind);
[[nodiscard]] std::optional<ShaftKind> shaftKindFromKey(const QString &key);

/// Facts about the whole campus.
struct CampusInfo
{
    QString name; // display name, "QHV Campus Tavrin"
    QString campusWord; // "tavrin": walk-graph campus word, search campus column
    QString sitePrefix; // "QHV": first part of every level id
    QString beaconUuid; // proximity UUID shared by every beacon (upper-case 8-4-4-4-12)
    NavLonLat origin; // origin of the campus metric frame (CampusFrame)
    quint64 seed = 0; // generator seed
    int scale = 1; // generator scale (1 = the small sample campus)
    QString version; // "campusgen-<format>-s<seed>-x<scale>", changes with the content

    friend bool operator==(const CampusInfo &, const CampusInfo &) = default;
};

struct CampusBuilding
{
    QString code; // short upper-case letter code, "HG"; unique
    QString name; // "Main Building"
    QStringList aliases; // other names ("Hauptgebäude")
    QString address; // street address for display
    NavLonLat center; // reference point: centre of the footprint
    CampusRing footprint; // outline (closed ring, counter-clockwise)
    CampusRing courtyard; // open ground inside the outline (closed ring); empty for most buildings
    double groundElevationM = 0; // elevation of the ground level above sea level, metres
    double storeyHeightM = 0; // floor-to-floor height, metres
    QStringList levelIds; // bottom to top

    friend bool operator==(const CampusBuilding &, const CampusBuilding &) = default;
};

struct CampusLevel
{
    QString id; // "<site>.<building>.<tag>", e.g. "QHV.HG.E"; unique campus-wide
    QString building; // building code
    QString name; // short display name, the tag: "U1", "E", "1", "2"
    QString longName; // "Basement 1", "Ground floor", "Floor 1"
    int index = 0; // slot within the building, 0 = lowest level (localizer level slot)
    int verticalOrder = 0; // 0 = ground level, negative below, positive above
    double elevationM = 0; // floor elevation above sea level, metres (venue index "zM")
    double heightM = 0; // storey height, metres

    friend bool operator==(const CampusLevel &, const CampusLevel &) = default;
};

/// Any area of a floor: rooms, corridors, and the per-level units of stairwells and lifts.
struct CampusRoom
{
    QString id; // "<level id>.<number>" for rooms ("QHV.HG.E.04"), ".C" corridor,
                // ".S1"/".L1" stairs/lift units; unique campus-wide
    QString levelId;
    QString building;
    RoomKind kind = RoomKind::Other;
    QString code; // room code "HG E.04"; empty for corridors and shaft units
    QString name; // display name ("Lecture Hall Aurora", "Corridor", "Lift A")
    QString useType; // use type text ("Lecture hall")
    int seats = 0; // 0 = no seats stated
    double areaM2 = 0; // floor area
    CampusRing footprint; // closed ring
    NavLonLat center; // representative point (centre of the footprint)
    Access access = Access::Open; // access class of the room's own edges
    QString shaftId; // stairs/lift units: the shaft; else empty
    QString canteenId; // canteens: the canteen's identifier ("mensa-aurora"); else empty
    qint64 nodeId = 0; // walk-graph node inside the room (0: none)

    friend bool operator==(const CampusRoom &, const CampusRoom &) = default;
};

/// A doorway between a room (or a stairs/lift unit) and the corridor of its level.
struct CampusDoor
{
    QString id; // "<room id>.D"
    QString roomId;
    QString corridorId;
    QString levelId;
    NavLonLat pos; // centre of the doorway, on the wall
    double widthM = 0; // the doorway spans widthM along the wall, centred on pos
    double wallBearingDeg = 90; // direction of the wall, degrees clockwise from north (0..180)
    qint64 nodeId = 0; // the door node

    friend bool operator==(const CampusDoor &, const CampusDoor &) = default;
};

/// A stairwell or lift: one unit (a CampusRoom of kind Stairs/Lift) on each level it serves.
struct CampusShaft
{
    QString id; // "<building>.S1", "<building>.L1"
    QString building;
    ShaftKind kind = ShaftKind::Stairs;
    QString name; // "Stairs West", "Lift A"
    QStringList levelIds; // levels served, bottom to top (every level of the building)
    QStringList unitIds; // the unit room on each of those levels, same order

    friend bool operator==(const CampusShaft &, const CampusShaft &) = default;
};

struct CampusEntrance
{
    QString id; // "<building>.EN1"
    QString building;
    QString levelId; // the ground level
    QString name; // "West entrance"
    NavLonLat pos; // on the outer wall
    bool stepFree = true; // false: steps outside (the outdoor link is "steps_out")
    qint64 indoorNodeId = 0; // entrance node (role Entrance)
    qint64 outdoorNodeId = 0; // node just outside (level "OUT")

    friend bool operator==(const CampusEntrance &, const CampusEntrance &) = default;
};

struct CampusBeacon
{
    QString uuid; // proximity UUID (the campus UUID)
    int major = 0; // 0..65535; one major per building
    int minor = 0; // 0..65535; unique within the major
    QString building;
    QString levelId;
    QString roomId; // the room or corridor it hangs in
    NavLonLat pos; // 0.1 m in front of the wall it is mounted on
    double mountHeightM = 0; // above the floor
    double facingDeg = 0; // direction the front faces, degrees clockwise from north
    int txPowerDbm = 0; // measured power at 1 m

    /// "major:minor" in plain decimal, the beacon's identity everywhere.
    [[nodiscard]] QString key() const { return QString::number(major) + u':' + QString::number(minor); }

    friend bool operator==(const CampusBeacon &, const CampusBeacon &) = default;
};

/// A point of interest that is not a room: info desk, printer, defibrillator, bike parking, bus stop.
struct CampusPoi
{
    QString id; // "<level id>.P1" indoors, "OUT.P1" outdoors
    QString kind; // "info", "printer", "defibrillator", "water", "bike", "bus"
    QString name;
    QString levelId; // "OUT" outdoors
    QString building; // empty outdoors
    QString roomId; // room or corridor it stands in; empty outdoors
    NavLonLat pos;

    friend bool operator==(const CampusPoi &, const CampusPoi &) = default;
};

struct CampusNode
{
    qint64 id = 0; // unique, > 0
    NavLonLat pos;
    QString levelId; // "OUT" outdoors
    NodeRole role = NodeRole::Corridor;
    QString roomId; // room/corridor/unit the node lies in; empty outdoors

    friend bool operator==(const CampusNode &, const CampusNode &) = default;
};

/// An undirected walk-graph edge.
struct CampusEdge
{
    qint64 a = 0;
    qint64 b = 0;
    double lengthM = 0;
    EdgeKind kind = EdgeKind::Corridor;
    bool verified = true;
    double confidence = 1.0; // 1.0 when verified
    QString roomId; // room the edge leads into (room_access edges); empty otherwise
    Access access = Access::Open;
    QString shaftId; // stairs/lift edges between levels: the shaft; else empty

    friend bool operator==(const CampusEdge &, const CampusEdge &) = default;
};

} // namespace qvn::campus
