// SPDX-License-Identifier: MIT
// Any bytes as the server's answer to a blocked passage: the detour read from it, and every
// walk-progress value and room key a walk on that detour computes, at every stop and at
// walked distances from none to far past the route's end.
#include "contribute/walk/detouranswer.h"
#include "contribute/walk/normalizedroomkey.h"
#include "contribute/walk/walkprogress.h"

#include <cmath>
#include <cstdlib>

using namespace qvn;

namespace {

// Parses arbitrary bytes as an answer, reads a detour from it and tests rules that must hold for
// whatever mission comes out. check() aborts on a broken rule, which the fuzzer reports as a
// crash; unlike assert(), it also works with NDEBUG set. Input that does not parse or holds no
// mission simply returns 0.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkKey(const QString &text)
{
    const QString key = normalizedRoomKey(text);
    for (const QChar c : key)
        check(!c.isSpace() && c != u'-');
}

bool finite(RoutePoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void walkEveryStop(const ContributeMission &mission)
{
    const qint64 stops = qint64(mission.checkpoints.size());
    const double length = mission.route.length();
    // Coordinates beyond this lose whole metres to rounding; only then may values overflow.
    bool modest = std::isfinite(length) && length < 1e12;
    // A NaN coordinate fails the comparison too, so it also clears modest.
    for (const RoutePoint &p : mission.route.points())
        modest = modest && std::abs(p.x) < 1e12 && std::abs(p.y) < 1e12;
    // Runs past both ends on purpose: with 2 stops k goes from -1 to 3, and only 0 and 1 may yield
    // a current stop.
    for (qint64 k = -1; k <= stops + 1; ++k) {
        const bool inRange = k >= 0 && k < stops;
        const double lastS = k >= 1 && k - 1 < stops ? mission.checkpointS[size_t(k - 1)] : 0.0;
        for (const double walked : { 0.0, 1.5, 3.0, length / 2, length + 20 }) {
            for (const bool recording : { false, true }) {
                const WalkProgressInput in { &mission, k, lastS, walked, true, recording };
                check((walkprogress::currentCheckpoint(in) != nullptr) == inRange);
                check((walkprogress::previousCheckpoint(in) != nullptr) == (k >= 1 && k - 1 < stops));
                check(!walkprogress::onMissionLevel(in) || inRange);
                const auto path = walkprogress::pathToNext(in);
                check(path.empty() || walkprogress::onMissionLevel(in));
                // The path may hold at most two points more than the route itself.
                check(path.size() <= mission.route.points().size() + 2);
                // Written as "not below zero" so that NaN, which overflowing coordinates can
                // produce, passes.
                check(!(walkprogress::remainingRouteM(in) < 0));
                if (!recording)
                    check(!walkprogress::suggestsArrival(in) && !walkprogress::seemsLost(in));
                (void)walkprogress::remainingToStop(in);
                const RoutePoint at = walkprogress::positionEstimate(in);
                // Extreme routes still go through the calls above; only the demand for finite
                // results is dropped.
                if (modest) {
                    check(finite(at));
                    for (const RoutePoint &p : path)
                        check(finite(p));
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = CJSON::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer)
        return 0;
    const auto mission = detourMission(*answer);
    if (!mission)
        return 0;
    check(answer->firstMember({ "reroute", "mission" }) != nullptr);
    // Must precede walkEveryStop(), which indexes checkpointS by stop number.
    check(mission->checkpointS.size() == mission->checkpoints.size());
    walkEveryStop(*mission);
    for (const ContributeCheckpoint &stop : mission->checkpoints) {
        checkKey(stop.label);
        // A missing stopAt becomes an empty text, so the key of empty input is tested too.
        checkKey(stop.stopAt.value_or(QString()));
        for (const RoomRef &room : stop.leftRooms)
            checkKey(room.name);
        for (const RoomRef &room : stop.rightRooms)
            checkKey(room.name);
    }
    return 0;
}
