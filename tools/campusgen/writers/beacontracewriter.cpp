// SPDX-License-Identifier: MIT
// traces/beacons-<building>.ndjson: a simulated walk through each positioning building with
// the beacon windows a phone would record (1 Hz) and the ground truth of every window, in
// the trace format of beacontrace.h. The walk goes from a ground-floor room up to a room on
// the top floor (shortest path, stairs allowed), then step-free (lift) down to another room
// on the lowest floor, with short stops in the rooms. Windows are sampled from the same
// signal model as the localizer bundles, plus what the survey did not see (changed
// shadowing, the walker's body, a weaker phone), per-window fading and detection chance.
#include "tools/campusgen/beaconsignalmodel.h"
#include "tools/campusgen/beacontrace.h"
#include "tools/campusgen/campuspathfinder.h"
#include "tools/campusgen/campusrandom.h"
#include "tools/campusgen/campuswriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace qvn::campus;

constexpr double kWalkSpeed = 1.25; // m/s
constexpr double kBeaconStairsPerStorey = 12; // s
constexpr double kLiftBase = 10; // s, doors and waiting
constexpr double kLiftPerStorey = 4; // s
constexpr double kBeaconDwellS = 8;
constexpr double kHearingRangeM = 60; // beacons of other buildings farther away are silent
constexpr double kBeaconTraceStart = 1767261600; // 2026-01-01 10:00 UTC

/// One piece of the walk: from a to b over `duration` seconds; a level change happens half-way.
struct BeaconLeg
{
    // Campus metres, not degrees. A stop in a room is a leg with a equal to b and levelA equal to
    // levelB, so only its duration moves the clock.
    CampusXY a, b;
    QString levelA, levelB;
    double duration = 0;
};

// Turns one building's rooms and the walk graph into timed legs. It keeps a reference to the
// model, which must outlive it, and one path finder that serves every building asked for.
class WalkBuilder
{
public:
    explicit WalkBuilder(const CampusModel &model)
        : m_model(model)
        , m_paths(model)
    {
    }

    /// The legs of the building's sample walk; empty when the building has no usable rooms.
    QList<BeaconLeg> walk(const QString &code)
    {
        const auto levels = m_model.levelsOf(code);
        if (levels.isEmpty())
            return {};
        // The lowest level stands in when no level has vertical order 0. Taking first() as lowest
        // and last() as top relies on levelsOf listing levels from bottom to top.
        const CampusLevel *ground = levels.first();
        for (const CampusLevel *l : levels) {
            if (l->verticalOrder == 0)
                ground = l;
        }
        const auto start = roomsWithNodes(ground->id);
        const auto top = roomsWithNodes(levels.last()->id);
        const auto bottom = roomsWithNodes(levels.first()->id);
        if (start.isEmpty() || top.isEmpty() || bottom.isEmpty())
            return {};
        // Legs are appended in walking order, and each path starts at the node where the previous
        // stop was made, so position and level stay continuous. If either path fails, the whole
        // walk is dropped rather than cut short.
        QList<BeaconLeg> legs;
        dwell(legs, *m_model.node(start.first()->nodeId));
        if (!appendPath(legs, start.first()->nodeId, top.last()->nodeId, {}))
            return {};
        dwell(legs, *m_model.node(top.last()->nodeId));
        CampusPathFinder::Options stepFree;
        stepFree.stepFree = true;
        // The middle room of the lowest level, so the way back usually ends elsewhere than it
        // began: five rooms give index 2, two give index 1.
        const qint64 end = bottom.size() > 1 ? bottom[bottom.size() / 2]->nodeId : bottom.first()->nodeId;
        if (!appendPath(legs, top.last()->nodeId, end, stepFree))
            return {};
        dwell(legs, *m_model.node(end));
        return legs;
    }

private:
    // Keeps rooms a walk can start or end in: they need a walk-graph node, and corridors, stairs
    // and lifts are only passed through.
    QList<const CampusRoom *> roomsWithNodes(const QString &levelId) const
    {
        QList<const CampusRoom *> rooms;
        for (const CampusRoom *r : m_model.roomsOn(levelId)) {
            if (r->nodeId > 0 && r->kind != RoomKind::Corridor && r->kind != RoomKind::Stairs
                && r->kind != RoomKind::Lift)
                rooms.append(r);
        }
        return rooms;
    }

    void dwell(QList<BeaconLeg> &legs, const CampusNode &node) const
    {
        const CampusXY p = m_model.frame().toXY(node.pos);
        legs.append({ p, p, node.levelId, node.levelId, kBeaconDwellS });
    }

    // Appends one leg per graph edge. It returns false, with legs untouched, when the path has
    // fewer than two nodes.
    bool appendPath(
        QList<BeaconLeg> &legs, qint64 from, qint64 to, const CampusPathFinder::Options &options) const
    {
        const QList<qint64> path = m_paths.path(from, to, options);
        if (path.size() < 2)
            return false;
        for (qsizetype k = 1; k < path.size(); ++k) {
            const CampusNode *a = m_model.node(path[k - 1]);
            const CampusNode *b = m_model.node(path[k]);
            const CampusXY pa = m_model.frame().toXY(a->pos);
            const CampusXY pb = m_model.frame().toXY(b->pos);
            double duration = std::hypot(pb.x - pa.x, pb.y - pa.y) / kWalkSpeed;
            // A level change is timed by storeys instead of horizontal distance. The room of the
            // node being left decides the mode: three storeys take 10 + 4 * 3 = 22 s by lift and
            // 12 * 3 = 36 s by stairs. An unknown level counts as one storey.
            if (a->levelId != b->levelId) {
                const CampusLevel *la = m_model.level(a->levelId);
                const CampusLevel *lb = m_model.level(b->levelId);
                const int storeys = la && lb ? std::abs(la->index - lb->index) : 1;
                const CampusRoom *unit = m_model.room(a->roomId);
                const bool lift = unit && unit->kind == RoomKind::Lift;
                duration = lift ? kLiftBase + kLiftPerStorey * storeys : kBeaconStairsPerStorey * storeys;
            }
            // Edges that take no time, such as two nodes at the same spot on one level, add
            // nothing to the walk.
            if (duration > 0)
                legs.append({ pa, pb, a->levelId, b->levelId, duration });
        }
        return true;
    }

    const CampusModel &m_model;
    CampusPathFinder m_paths;
};

// Standard normal sample by the Box-Muller transform, using two draws per call. The lower bound on
// u1 keeps log() away from zero.
double gaussian(CampusRandom &rng)
{
    const double u1 = std::max(rng.unit(), 1e-12);
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * rng.unit());
}

double round3(double v)
{
    return std::round(v * 1000) / 1000;
}

// Plays the legs back at one window per second. The generator is taken by value, so the draws here
// don't advance the caller's copy.
BeaconTrace simulate(
    const CampusModel &model, const QString &code, const QList<BeaconLeg> &legs, double t0, CampusRandom rng)
{
    const BeaconSignalModel signal(model);
    BeaconTrace trace;
    trace.header.campus = model.info().campusWord;
    trace.header.building = code;
    trace.header.originLon = model.info().origin.lon;
    trace.header.originLat = model.info().origin.lat;
    trace.header.t0 = t0;
    trace.header.seed = model.info().seed;
    for (const CampusLevel *l : model.levelsOf(code))
        trace.header.levels.append({ l->id, l->index, l->verticalOrder, l->elevationM });

    double total = 0;
    for (const BeaconLeg &leg : legs)
        total += leg.duration;
    qsizetype legIndex = 0;
    double legStart = 0;
    // Windows fall on whole seconds from 1, and a last partial second gets none: 20.6 s of legs
    // give 20 windows.
    for (int second = 1; second <= int(std::floor(total)); ++second) {
        // A loop, because several legs can be shorter than a second. With legs of 8 s and 4 s,
        // second 8 is still the end of the first (f = 1), and second 9 is a quarter into the next.
        while (legIndex + 1 < legs.size() && legStart + legs[legIndex].duration < second) {
            legStart += legs[legIndex].duration;
            ++legIndex;
        }
        const BeaconLeg &leg = legs[legIndex];
        const double f = leg.duration > 0 ? std::clamp((second - legStart) / leg.duration, 0.0, 1.0) : 1.0;
        const CampusXY p { leg.a.x + f * (leg.b.x - leg.a.x), leg.a.y + f * (leg.b.y - leg.a.y) };
        const QString levelId = f < 0.5 ? leg.levelA : leg.levelB;
        const double moved = std::hypot(leg.b.x - leg.a.x, leg.b.y - leg.a.y);
        // Degrees clockwise from north, hence x before y in atan2: due east gives 90, due west
        // -90. Standing still or changing level on the spot has no direction, which NaN marks.
        const double heading = moved > 0.1 ? std::atan2(leg.b.x - leg.a.x, leg.b.y - leg.a.y) * 180 / M_PI
                                           : std::numeric_limits<double>::quiet_NaN();

        BeaconTrace::Window w;
        w.t = round3(t0 + second);
        w.truth.x = round3(p.x);
        w.truth.y = round3(p.y);
        const qvn::NavLonLat ll = model.frame().toLonLat(p);
        w.truth.lon = std::round(ll.lon * 1e8) / 1e8;
        w.truth.lat = std::round(ll.lat * 1e8) / 1e8;
        w.truth.levelId = levelId;
        w.truth.room = signal.roomAt(levelId, p);
        const CampusLevel *level = model.level(levelId);
        for (const CampusBeacon &beacon : model.beacons()) {
            const CampusXY b = model.frame().toXY(beacon.pos);
            // The building's own beacons are considered at any distance; the range limit is
            // horizontal and applies to the others.
            if (beacon.building != code && (!level || std::hypot(b.x - p.x, b.y - p.y) > kHearingRangeM))
                continue;
            const double mean = signal.observedMeanRssi(beacon, levelId, p, w.truth.room, heading);
            // An undetected beacon skips the noise draws too, so the random sequence depends on
            // beacon order and on every earlier outcome. Reordering beacons or draws changes the
            // rest of the trace.
            if (!rng.chance(signal.detectionProbability(mean)))
                continue;
            // Whole dB, capped at -30: a noisy value of -26.6 rounds to -27 and is stored as -30.
            const double rssi
                = std::min(-30.0, std::round(mean + signal.params().noiseSigmaDb * gaussian(rng)));
            w.readings.append({ beacon.key(), rssi });
        }
        // Strongest first. Rounding makes equal values common, so the key settles ties and keeps
        // the output repeatable.
        std::sort(w.readings.begin(), w.readings.end(),
            [](const auto &x, const auto &y) { return x.rssi != y.rssi ? x.rssi > y.rssi : x.key < y.key; });
        // A window with no readings is kept, so the timeline has no gaps.
        trace.windows.append(w);
    }
    return trace;
}

bool writeBeaconTraces(const CampusModel &model, const QString &outDir, QString *error)
{
    WalkBuilder walks(model);
    const CampusRandom root(model.info().seed ^ 0x7472616365ULL); // "trace"
    const QStringList codes = BeaconSignalModel::positioningBuildings(model);
    for (qsizetype k = 0; k < codes.size(); ++k) {
        const QList<BeaconLeg> legs = walks.walk(codes[k]);
        if (legs.isEmpty())
            continue;
        // Start time and random stream follow the building's place in the list, even past
        // buildings without a walk: index 2 starts 7200 s after the base time and uses fork 3.
        const BeaconTrace trace = simulate(
            model, codes[k], legs, kBeaconTraceStart + 3600.0 * double(k), root.fork(quint64(k) + 1));
        if (!writeCampusFile(
                outDir, QStringLiteral("traces/beacons-%1.ndjson").arg(codes[k]), trace.toNdjson(), error))
            return false;
    }
    return true;
}

} // namespace

QVN_CAMPUS_WRITER("beacontraces", writeBeaconTraces)
