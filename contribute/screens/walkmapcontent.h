// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qvn {

struct ContributeMission;
struct WalkProgressInput;

/// What the walk map draws of a guided walk on one floor: the walked part of the route, the
/// leg to the next stop, the legs after it, the numbered stops, the ring on the next stop and
/// the walker. Points are degrees (longitude, latitude) on the walk's own plane placed at its
/// origin. A plain value; compared whole so the map redraws only on a real change.
struct WalkMapContent
{
    struct LonLat
    {
        double lon = 0;
        double lat = 0;
        friend bool operator==(const LonLat &, const LonLat &) = default;
    };
    using Line = std::vector<LonLat>;

    /// How a stop is drawn: walked past, the one walked to, one of the two after it, later.
    enum class MarkState { done, next, soon, todo };

    struct Mark
    {
        int number = 0; ///< 1 for the walk's first stop; numbers on one floor may have gaps
        MarkState state = MarkState::todo;
        LonLat at;
        QString label; ///< the room, shortened; may be empty
        friend bool operator==(const Mark &, const Mark &) = default;
    };

    QString levelId;
    QString floorName;
    Line walked;
    Line todo;
    std::vector<Line> later;
    std::vector<Mark> marks;
    std::optional<LonLat> next; ///< the ring; none past the last stop
    LonLat me;
    bool meLive = false; ///< `me` is a live position on this floor, not the route estimate
    double routeBearing = 0; ///< degrees clockwise from north, 0 … 360
    Line overview; ///< what an overview of this floor frames

    /// The content for the walk `in` describes, with the walker's latest position; none
    /// without a mission or a stop. Pure; any thread.
    [[nodiscard]] static std::optional<WalkMapContent> forMission(
        const WalkProgressInput &in, const std::optional<PositionSnapshot> &position);

    /// The content as compact UTF-8 JSON text, one object with the fields above: points as
    /// [lon, lat] rounded to 1e-7 degrees (about a centimetre), a mark as {number, state, at,
    /// label}. A point that is not finite or lies off the globe (server coordinates) is left
    /// out: of a line, the rest of the line stays; a stop is dropped; the ring and the walker
    /// become null. Written straight as text: thousands of route points as JSON value objects
    /// cost a container each. Any thread.
    [[nodiscard]] QByteArray toJson() const;

    /// "done", "next", "soon", "todo": the stop layers' filter values.
    [[nodiscard]] static QString stateText(MarkState state);

    friend bool operator==(const WalkMapContent &, const WalkMapContent &) = default;
};

} // namespace qvn
