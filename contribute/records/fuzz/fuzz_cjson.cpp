// SPDX-License-Identifier: MIT
// Any bytes through the lenient JSON value, every reader and every decoder built on it.
#include "contribute/records/cjson.h"
#include "contribute/records/cjsonbox.h"
#include "contribute/records/contributemission.h"
#include "contribute/records/contributesummary.h"
#include "contribute/records/floorcoveragelevel.h"
#include "contribute/records/leaderboardentry.h"
#include "contribute/records/tourfeedbackverdict.h"

#include <cmath>
#include <cstdlib>

using namespace qvn;

namespace {

// Turns each input into a JSON value, drives the readers and decoders over it, and aborts when a
// result breaks a rule that must hold for any input. Bytes that do not parse end the run early. A
// parsed value goes through readAll, then checkMission for itself and for its "mission" member,
// then the remaining decoders, and last through an encode and parse round trip. Results cast to
// void are computed only to see that nothing crashes.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readAll(const CJSON &value, int depth)
{
    (void)value.stringValue();
    (void)value.intValue();
    (void)value.doubleValue();
    (void)value.firstMember({ "id", "x", "" });
    (void)RoomRef::fromJson(value);
    (void)MissionFloorChange::fromJson(value);
    (void)ContributeCheckpoint::fromJson(value, 0);
    // The test comes after the readers, so a value at depth 4 is still read but its children are
    // not. This bounds the work on deeply nested input.
    if (depth > 3)
        return;
    if (const auto *items = value.asArray()) {
        for (const CJSON &item : *items)
            readAll(item, depth + 1);
    } else if (const auto *members = value.asObject()) {
        for (const auto &[key, item] : *members)
            readAll(item, depth + 1);
    }
}

void checkMission(const CJSON &value)
{
    const auto mission = ContributeMission::fromJson(value);
    if (!mission)
        return;
    check(!mission->checkpoints.empty());
    check(mission->checkpointS.size() == mission->checkpoints.size());
    // Written as "not less than" because two checkpoints may share the same place on the route;
    // only a step backwards aborts.
    for (size_t i = 1; i < mission->checkpointS.size(); ++i)
        check(!(mission->checkpointS[i] < mission->checkpointS[i - 1]));
    const ContributeCheckpoint &first = mission->checkpoints.front();
    // One metre north of a checkpoint is a different point unless the coordinates are so
    // large that a metre is below their precision.
    if (std::abs(first.x) < 1e12 && std::abs(first.y) < 1e12)
        check(mission->route.points().size() >= 2);
    // A route without points still holds the single entry 0, hence the lower bound of 1.
    check(mission->route.cumulative().size() == std::max<size_t>(1, mission->route.points().size()));
    (void)mission->levelLabel();
    (void)mission->buildingCode(QStringLiteral("main"));
    for (const ContributeCheckpoint &stop : mission->checkpoints) {
        if (stop.floorChange)
            (void)stop.floorChange->instruction();
        for (const RoomRef &room : stop.leftRooms)
            (void)room.identity();
    }
    (void)mission->route.slice(0, mission->route.length());
    (void)mission->route.pointAt(mission->route.length() / 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto value = CJSON::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value)
        return 0;
    readAll(*value, 0);
    checkMission(*value);
    if (const CJSON *inner = value->member("mission"))
        checkMission(*inner);
    (void)ContributeSummary::fromJson(*value).headline();
    (void)LeaderboardEntry::list(*value);
    (void)FloorCoverage::fromJson(*value);
    (void)TourFeedbackVerdict::fromJson(*value);
    // What decodes writes back as JSON that decodes to the same value.
    const auto encoded = CJSONBox { *value }.encode();
    check(encoded.has_value());
    const auto again = CJSON::parse(*encoded);
    check(again.has_value());
    // Compares the two encodings byte for byte, so a change in member order or number form between
    // the passes also aborts.
    check(CJSONBox { *again }.encode() == encoded);
    return 0;
}
