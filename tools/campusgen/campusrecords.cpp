// SPDX-License-Identifier: MIT
#include "tools/campusgen/campusrecords.h"

#include <array>
#include <utility>

namespace qvn::campus {
namespace {

// One table per enumeration keeps the text and the value next to each other, so the
// writer and the reader can never drift apart.
template <typename E, std::size_t N>
QString keyOf(const std::array<std::pair<E, const char *>, N> &table, E value)
{
    for (const auto &[e, text] : table) {
        if (e == value)
            return QString::fromLatin1(text);
    }
    // A value without a row yields an empty text instead of failing, so a new enumerator needs its
    // row here before it can be written.
    return {};
}

// The reverse of keyOf: compares the whole key, case-sensitively, and returns nullopt when no row
// matches, so "Lab" does not read as "lab".
template <typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char *>, N> &table, const QString &key)
{
    for (const auto &[e, text] : table) {
        if (key == QLatin1StringView(text))
            return e;
    }
    return std::nullopt;
}

// Rows are matched by value, so their order is free. The count must follow the rows: too many rows
// fail to compile, while too few compile and leave default-filled pairs at the end.
constexpr std::array<std::pair<RoomKind, const char *>, 12> kRoomKinds { {
    { RoomKind::Lecture, "lecture" },
    { RoomKind::Seminar, "seminar" },
    { RoomKind::Office, "office" },
    { RoomKind::Lab, "lab" },
    { RoomKind::Toilet, "wc" },
    { RoomKind::Study, "study" },
    { RoomKind::Library, "library" },
    { RoomKind::Canteen, "food" },
    { RoomKind::Corridor, "corridor" },
    { RoomKind::Stairs, "stairs" },
    { RoomKind::Lift, "lift" },
    { RoomKind::Other, "other" },
} };

// "stairs", "lift" and "corridor" also occur in other tables; each table is searched on its own,
// so the same text can serve several enumerations.
constexpr std::array<std::pair<EdgeKind, const char *>, 9> kEdgeKinds { {
    { EdgeKind::Corridor, "corridor" },
    { EdgeKind::RoomAccess, "room_access" },
    { EdgeKind::Entrance, "entrance" },
    { EdgeKind::Outdoor, "outdoor" },
    { EdgeKind::Ramp, "ramp" },
    { EdgeKind::Stairs, "stairs" },
    { EdgeKind::Lift, "lift" },
    { EdgeKind::Path, "path" },
    { EdgeKind::StepsOut, "steps_out" },
} };

constexpr std::array<std::pair<Access, const char *>, 4> kAccess { {
    { Access::Open, "open" },
    { Access::PublicDest, "public_dest" },
    { Access::StudentDest, "student_dest" },
    { Access::Staff, "staff" },
} };

constexpr std::array<std::pair<NodeRole, const char *>, 5> kNodeRoles { {
    { NodeRole::Corridor, "corridor" },
    { NodeRole::Door, "door" },
    { NodeRole::Room, "room" },
    { NodeRole::Entrance, "entrance" },
    { NodeRole::Outdoor, "outdoor" },
} };

constexpr std::array<std::pair<ShaftKind, const char *>, 2> kShaftKinds { {
    { ShaftKind::Stairs, "stairs" },
    { ShaftKind::Lift, "lift" },
} };

} // namespace

QString roomKindKey(RoomKind kind)
{
    return keyOf(kRoomKinds, kind);
}
// The key is not always the enumerator's name: "wc" gives Toilet and "food" gives Canteen, while
// "toilet" gives nullopt.
std::optional<RoomKind> roomKindFromKey(const QString &key)
{
    return valueOf(kRoomKinds, key);
}
QString edgeKindKey(EdgeKind kind)
{
    return keyOf(kEdgeKinds, kind);
}
std::optional<EdgeKind> edgeKindFromKey(const QString &key)
{
    return valueOf(kEdgeKinds, key);
}
QString accessKey(Access access)
{
    return keyOf(kAccess, access);
}
// An unknown text gives nullopt rather than Access::Open, the default in the records, so the
// caller can tell the two apart.
std::optional<Access> accessFromKey(const QString &key)
{
    return valueOf(kAccess, key);
}
QString nodeRoleKey(NodeRole role)
{
    return keyOf(kNodeRoles, role);
}
std::optional<NodeRole> nodeRoleFromKey(const QString &key)
{
    return valueOf(kNodeRoles, key);
}
QString shaftKindKey(ShaftKind kind)
{
    return keyOf(kShaftKinds, kind);
}
// Accepts just "stairs" and "lift"; other edge or room kinds give nullopt.
std::optional<ShaftKind> shaftKindFromKey(const QString &key)
{
    return valueOf(kShaftKinds, key);
}

} // namespace qvn::campus
