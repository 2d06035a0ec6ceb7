// SPDX-License-Identifier: MIT
#include "tools/campusgen/scenariosimulator.h"

#include "tools/campusgen/beaconsignalmodel.h"
#include "tools/campusgen/campusrandom.h"
#include "tools/campusgen/huntbeaconforms.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qvn::campus {

namespace {

// The length of a walk in time follows from this: 30 m of corridor take 24 s.
constexpr double kWalkSpeed = 1.25; // m/s
constexpr double kCadenceHz = 1.8; // steps per second while walking
constexpr double kStairsCadenceHz = 1.5;
constexpr double kStepSwing = 1.5; // m/s², amplitude of the vertical swing per step
constexpr double kMotionHz = 25;
constexpr double kHeadingHz = 5;
constexpr double kLiftSpeed = 1.0; // m/s vertical
constexpr double kCabinLossDb = 12; // the lift cabin shields the beacons
constexpr double kOuterWallLossDb = 10;
// Applies to the beacons of other buildings. Those of the simulated building are tried at whatever
// distance and left to the detection probability.
constexpr double kHearingRangeM = 60;
constexpr double kReceiverFloorDbm = -105;
// Adds up to 0.15 m over a walk of one minute.
constexpr double kBaroDriftMps = 0.0025; // weather drift of the barometer, m/s
constexpr double kBaroNoiseM = 0.05;
// Where a searching hunter holds the phone: up at eye height, towards the ceiling and the walls.
constexpr double kSearchPhoneHeightM = 1.8;

// The harder world (see the header).
constexpr double kHarderCabinLossDb = 14;
constexpr double kShadowTauS = 5; // correlation time of the slow shadowing
constexpr double kShadowSigmaDb = 3;
// The value right at the centre of the unit. It falls off exponentially with kSteelRangeM, so 3 m
// away about 14.7 degrees are left.
constexpr double kSteelBiasDeg = 40; // compass error beside a lift or stairwell
constexpr double kSteelRangeM = 3;
constexpr double kFacadeRangeM = 25; // GPS multipath reaches this far from a facade
constexpr double kFacadeBiasM = 9;

// Search: standing, the phone held up to look for a beacon on the ceiling or the walls.
enum class Activity { Stand, Search, Walk, Stairs, LiftStand, LiftRide, OutdoorWalk, OutdoorStand };

/// How the phone is carried and how its owner walks.
struct Walker
{
    // Speed and cadence together set the stride: 1.25 m/s at 1.8 steps per second is about 0.69 m
    // a step. Change them together, or the steps no longer fit the distance walked.
    double speed = kWalkSpeed; // m/s
    double cadenceHz = kCadenceHz;
    double swing = kStepSwing; // m/s²
    double stepNoise = 0.15; // m/s², on top of the swing
    double compassOffsetDeg = 0; // the phone does not point where the walker goes
    double compassNoiseDeg = 6;
};

// Several activities share one word in the trace: a search reads as "stand", and waiting in the
// cabin reads as "lift" just like riding. Code that needs the difference must look at the enum,
// not at this text.
QString activityName(Activity a)
{
    switch (a) {
    case Activity::Stand:
    case Activity::Search:
        return QStringLiteral("stand");
    case Activity::Walk:
        return QStringLiteral("walk");
    case Activity::Stairs:
        return QStringLiteral("stairs");
    case Activity::LiftStand:
    case Activity::LiftRide:
        return QStringLiteral("lift");
    case Activity::OutdoorWalk:
    case Activity::OutdoorStand:
        return QStringLiteral("outdoor");
    }
    return {};
}

// Decides more than the label: the truth level "OUT", the loss through the outer wall, the compass
// bias and the quality of the GPS fixes follow from it.
bool isOutdoor(Activity a)
{
    return a == Activity::OutdoorWalk || a == Activity::OutdoorStand;
}

// While this holds the step swing runs. Riding a lift does not count, although the walker's height
// changes.
bool isWalking(Activity a)
{
    return a == Activity::Walk || a == Activity::Stairs || a == Activity::OutdoorWalk;
}

/// One piece of the script: from a on levelA to b on levelB.
struct Segment
{
    // The script's methods fill these fields by position in a braced list, so a new field belongs
    // at the end or every append must change with it.
    CampusXY a, b;
    QString levelA, levelB;
    double duration = 0;
    Activity activity = Activity::Stand;
    // Elevations at the ends where they differ from the levels' floors (a stair landing).
    double elevationA = std::numeric_limits<double>::quiet_NaN();
    // NaN stands for "use the floor of the level at this end". The fallback is worked out in
    // poseAt, once for each end.
    double elevationB = std::numeric_limits<double>::quiet_NaN();
};

/// Where the walker is at one moment.
struct Pose
{
    CampusXY p;
    QString levelId; // level whose beacons and floor apply ("OUT" never: outdoors keeps the ground level)
    QString truthLevelId; // the floor the walker is at: on a ride past floors, the one nearest in height
    double elevationM = 0;
    double headingDeg = std::numeric_limits<double>::quiet_NaN(); // NaN while standing
    Activity activity = Activity::Stand;
    double intoSegmentS = 0; // time since the script segment began
    double segmentS = 0; // the segment's length in time
    int climbSign = 0; // +1 while the segment rises, -1 while it falls
};

// The salt of a beacon's own stream: its identity, which no other beacon shares.
quint64 beaconSalt(const CampusBeacon &beacon)
{
    // The major number sits above the low 16 bits of the minor: major 2, minor 5 gives 2 * 65536 +
    // 5 = 131077. The mask keeps a larger minor from spilling into the major's bits.
    return (quint64(quint32(beacon.major)) << 16) | quint64(quint32(beacon.minor) & 0xffff);
}

// A normal deviate of mean 0 and spread 1 by the Box-Muller method. The second deviate the method
// could give is dropped, so a call takes two numbers from the stream and keeps no state between
// calls.
double gaussian(CampusRandom &rng)
{
    // The logarithm of 0 would be minus infinity. With this lower limit the result stays within
    // about 7.4 either way.
    const double u1 = std::max(rng.unit(), 1e-12);
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * rng.unit());
}

// `scale` is a factor, not a number of decimals: round(1.23456, 1000) gives 1.235, and a scale of
// 10 keeps one decimal. Within this namespace it is the two-argument companion of std::round,
// which it calls by its full name.
double round(double v, double scale)
{
    return std::round(v * scale) / scale;
}

// Builds the walk as a list of segments and finds the places it passes. The finders read the model
// and return none when a place is missing; the adders append in the order of time. Nothing joins
// the pieces, so each segment has to start where the last one ended, or the walker jumps.
class Script
{
public:
    Script(const CampusModel &model, const QString &building)
        : m_model(model)
        , m_building(building)
    {
    }

    // The level with vertical order 0, else the first one listed for the building. Null when the
    // building has no levels, which simulate() and huntTarget() check before they use it.
    [[nodiscard]] const CampusLevel *ground() const
    {
        const auto levels = m_model.levelsOf(m_building);
        for (const CampusLevel *l : levels) {
            if (l->verticalOrder == 0)
                return l;
        }
        return levels.isEmpty() ? nullptr : levels.first();
    }
    // Counts storeys by the level's index, not by its place in the list, so a gap in the indices
    // gives null rather than the next level up.
    [[nodiscard]] const CampusLevel *above(const CampusLevel *level, int storeys) const
    {
        const auto levels = m_model.levelsOf(m_building);
        for (const CampusLevel *l : levels) {
            if (l->index == level->index + storeys)
                return l;
        }
        return nullptr;
    }
    /// West end, east end and centre line of the level's corridor (2.5 m inside its ends).
    [[nodiscard]] std::optional<std::pair<CampusXY, CampusXY>> corridor(const QString &levelId) const
    {
        // The first corridor with a footprint is taken, and its bounding box stands for it, so the
        // corridor is expected to run along x. A box from x 0 to 60 and y 10 to 13 gives the
        // points (2.5, 11.5) and (57.5, 11.5). It must be longer than 5 m for the first point to
        // lie west of the second.
        for (const CampusRoom *r : m_model.roomsOn(levelId)) {
            if (r->kind != RoomKind::Corridor || r->footprint.isEmpty())
                continue;
            // An inside-out box, so that the first corner sets all four limits. The order within
            // the declaration matters, as the later values are made from x0.
            double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
            for (const NavLonLat &ll : r->footprint) {
                const CampusXY p = m_model.frame().toXY(ll);
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            const double y = (y0 + y1) / 2;
            return std::make_pair(CampusXY { x0 + 2.5, y }, CampusXY { x1 - 2.5, y });
        }
        return std::nullopt;
    }
    /// The unit of the building's first shaft of `kind` on a level: its centre and door.
    [[nodiscard]] std::optional<std::pair<CampusXY, CampusXY>> unit(
        ShaftKind kind, const QString &levelId) const
    {
        for (const CampusShaft *s : m_model.shaftsOf(m_building)) {
            if (s->kind != kind)
                continue;
            // The position of the level in the shaft's list is also the position of its unit in
            // unitIds: the two lists run side by side. A shaft that does not stop at this level is
            // passed over and the next one tried.
            const qsizetype k = s->levelIds.indexOf(levelId);
            if (k < 0)
                continue;
            const CampusRoom *room = m_model.room(s->unitIds.value(k));
            const CampusDoor *door = room ? m_model.doorOf(room->id) : nullptr;
            // The first shaft of the kind that serves the level decides. If its unit has no room
            // or no door the answer is none, even where another shaft might do.
            if (!room || !door)
                return std::nullopt;
            return std::make_pair(m_model.frame().toXY(room->center), m_model.frame().toXY(door->pos));
        }
        return std::nullopt;
    }

    // Stays on one spot. The two equal ends leave the heading unset in poseAt, and the activity
    // tells a plain stop from a search, a wait in the lift or a stop outdoors.
    void stand(CampusXY p, const QString &level, double seconds, Activity a = Activity::Stand)
    {
        m_segments.append({ p, p, level, level, seconds, a });
    }
    void walk(CampusXY a, CampusXY b, const QString &level, Activity activity = Activity::Walk)
    {
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        // Steps of up to 1 cm are left out, so a caller may pass two points that coincide, such as
        // a door already on the centre line. The time is distance over speed: 10 m at 1.25 m/s
        // take 8 s.
        if (d > 0.01)
            m_segments.append({ a, b, level, level, d / m_speed, activity });
    }
    // Works on walks added afterwards; the durations of segments already in the list stay as they
    // are.
    void setSpeed(double speed) { m_speed = speed; }
    /// A room of the level with a door on the corridor, nearest to `near`: its centre and door.
    [[nodiscard]] std::optional<std::pair<CampusXY, CampusXY>> room(
        const QString &levelId, CampusXY near) const
    {
        std::optional<std::pair<CampusXY, CampusXY>> best;
        // The distance is measured to the door, not to the middle of the room, and corridors and
        // shaft units are left out. Of two doors equally near, the first one listed stays.
        double bestD = std::numeric_limits<double>::infinity();
        for (const CampusRoom *r : m_model.roomsOn(levelId)) {
            if (r->kind == RoomKind::Corridor || !r->shaftId.isEmpty())
                continue;
            const CampusDoor *door = m_model.doorOf(r->id);
            if (!door)
                continue;
            const CampusXY d = m_model.frame().toXY(door->pos);
            const double dist = std::hypot(d.x - near.x, d.y - near.y);
            if (dist < bestD) {
                bestD = dist;
                best = std::make_pair(m_model.frame().toXY(r->center), d);
            }
        }
        return best;
    }
    // The walker stays on one spot of the plan while the height runs evenly from one floor to the
    // other. The caller gives the time, which for a lift has to be worked out from the rise.
    void climb(CampusXY p, const QString &from, const QString &to, double seconds, Activity a)
    {
        m_segments.append({ p, p, from, to, seconds, a });
    }
    /// Like climb, between explicit elevations (a flight ending or starting on a landing).
    void climbBetween(
        CampusXY p, const QString &from, const QString &to, double fromM, double toM, double seconds)
    {
        // Both levels may be the same although the height changes. The landing walk uses this to
        // stay on the lower level for the whole first flight.
        m_segments.append({ p, p, from, to, seconds, Activity::Stairs, fromM, toM });
    }
    /// Walks across a landing at a fixed elevation.
    void walkLanding(CampusXY a, CampusXY b, const QString &level, double elevationM)
    {
        // Counts as stairs, so the steps keep the stairs cadence, but the time comes from the
        // walking speed.
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        if (d > 0.01)
            m_segments.append({ a, b, level, level, d / m_speed, Activity::Stairs, elevationM, elevationM });
    }
    [[nodiscard]] const QList<Segment> &segments() const { return m_segments; }

private:
    // A reference, not a copy: the model has to outlive the script.
    const CampusModel &m_model;
    QString m_building;
    QList<Segment> m_segments;
    double m_speed = kWalkSpeed;
};

// The point `metres` from a towards b, held between the two. In a corridor of 20 m, along(east,
// west, 28) is simply the west end, so scripts may ask for more room than there is.
CampusXY along(CampusXY a, CampusXY b, double metres)
{
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    // Two equal points have no direction, and dividing by their distance would give NaN.
    if (d <= 0)
        return a;
    const double f = std::clamp(metres / d, 0.0, 1.0);
    return { a.x + f * (b.x - a.x), a.y + f * (b.y - a.y) };
}

/// The building's first entrance in the plan's frame: the node inside, the door and the node
/// outside; none when the building has no entrance with both nodes.
struct EntrancePoints
{
    CampusXY in;
    CampusXY door;
    CampusXY out;
};

// The building's first entrance decides: if one of its nodes is missing, the answer is none and
// later entrances are not tried.
std::optional<EntrancePoints> firstEntrance(const CampusModel &model, const QString &building)
{
    for (const CampusEntrance &e : model.entrances()) {
        if (e.building != building)
            continue;
        const CampusNode *inside = model.node(e.indoorNodeId);
        const CampusNode *outside = model.node(e.outdoorNodeId);
        if (!inside || !outside)
            return std::nullopt;
        return EntrancePoints { model.frame().toXY(inside->pos), model.frame().toXY(e.pos),
            model.frame().toXY(outside->pos) };
    }
    return std::nullopt;
}

/// Corridor point level with a door (same x, on the centre line).
CampusXY onCorridor(const std::pair<CampusXY, CampusXY> &corridor, CampusXY door)
{
    // Doors beyond the ends map to the nearer end. Both corridor points share the same y, so
    // either could give it.
    return { std::clamp(door.x, corridor.first.x, corridor.second.x), corridor.first.y };
}

} // namespace

// Keeps a reference to the model, which simulate() and huntTarget() read later, so the model must
// live as long as the simulator.
ScenarioSimulator::ScenarioSimulator(const CampusModel &model)
    : m_model(model)
{
}

// The walks in the plain world. A name added here also needs a branch in simulate(), or the result
// is none.
QStringList ScenarioSimulator::scenarioNames()
{
    return { QStringLiteral("corridor-walk"), QStringLiteral("stair-climb"), QStringLiteral("lift-ride"),
        QStringLiteral("outdoor-and-back"), QStringLiteral("moved-beacon") };
}

// Being in this list is what switches on the harder world in simulate(): the weaker receiver, the
// slow shadowing, the bent compass and the GPS fixes. The names must not appear in scenarioNames()
// as well.
QStringList ScenarioSimulator::harderScenarioNames()
{
    return { QStringLiteral("hard-corridor"), QStringLiteral("slow-walk"), QStringLiteral("fast-walk"),
        QStringLiteral("pocket-walk"), QStringLiteral("stand-then-walk"), QStringLiteral("hard-stairs"),
        QStringLiteral("lift-stop"), QStringLiteral("exit-walk"), QStringLiteral("return-walk"),
        QStringLiteral("hard-moved-beacon"), QStringLiteral("slow-stroll"), QStringLiteral("long-stand"),
        QStringLiteral("landing-stairs"), QStringLiteral("facade-exit") };
}

// The corridor beacon on the ground level that the hunt walk heads for. None when the building has
// no ground corridor, or no beacon there that the server counts as heard or unknown.
std::optional<CampusBeacon> ScenarioSimulator::huntTarget(const QString &building) const
{
    const Script script(m_model, building);
    const CampusLevel *ground = script.ground();
    const auto corridor = ground ? script.corridor(ground->id) : std::nullopt;
    if (!corridor)
        return std::nullopt;
    const CampusXY west = corridor->first;
    std::optional<CampusBeacon> target;
    double best = std::numeric_limits<double>::infinity();
    const QList<CampusBeacon> &all = m_model.beacons();
    // The index runs over the beacons of the whole campus, because huntBeaconStatus() counts that
    // way. Counting within the building would give other statuses than the ones it stands for.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const CampusBeacon &b = all[i];
        const CampusRoom *room = m_model.room(b.roomId);
        const QString status = huntBeaconStatus(i);
        if (b.building != building || b.levelId != ground->id || !room || room->kind != RoomKind::Corridor
            || (status != QLatin1String("heard") && status != QLatin1String("unknown")))
            continue;
        const CampusXY p = m_model.frame().toXY(b.pos);
        // Prefers a beacon about 30 m from the west end: of three at 12, 27 and 45 m the scores
        // are 18, 3 and 15, so the one at 27 m is taken. On a tie the earlier one in the list
        // stays.
        const double score = std::abs(std::hypot(p.x - west.x, p.y - west.y) - 30);
        if (score < best) {
            best = score;
            target = b;
        }
    }
    return target;
}

// Works in three stages: choose the walker and the world, lay out the script, then sample it
// twice, at 25 Hz for the phone's sensors and once a second for the beacons. Returns none for an
// unknown name and for a building that lacks a place the walk needs, such as a lift or an upper
// floor. The noise comes from the seed, so the same arguments on the same model give the same
// trace.
std::optional<ScenarioTrace> ScenarioSimulator::simulate(
    const QString &scenario, const QString &building, quint64 seed, double t0) const
{
    const bool harder = harderScenarioNames().contains(scenario);
    if (!harder && !scenarioNames().contains(scenario) && scenario != QLatin1String("hunt-walk"))
        return std::nullopt;
    // The harder walks reuse the classic scripts where they share the path.
    QString path = scenario;
    // From here on `path` chooses the route and `scenario` the walker. The two must not be mixed
    // up: "fast-walk" takes the route of "hard-corridor" but has its own speed, and the trace
    // carries the scenario's name.
    if (scenario == QLatin1String("hard-stairs"))
        path = QStringLiteral("stair-climb");
    else if (scenario == QLatin1String("hard-moved-beacon"))
        path = QStringLiteral("moved-beacon");
    else if (scenario == QLatin1String("slow-walk") || scenario == QLatin1String("fast-walk")
        || scenario == QLatin1String("pocket-walk") || scenario == QLatin1String("slow-stroll"))
        path = QStringLiteral("hard-corridor");

    // Who walks and how the world differs from the survey: drawn from a stream of its own, so
    // the classic scenarios come out exactly as before.
    CampusRandom worldRng = CampusRandom(seed ^ 0x7e4f1b2d9ULL);
    Walker walker;
    BeaconSignalModel::Harder world;
    double baroDriftMps = kBaroDriftMps;
    double baroNoiseM = kBaroNoiseM;
    double gpsBiasDeg = 0;
    if (harder) {
        // The order of these draws is part of the result. A new draw put between them shifts the
        // numbers after it and so changes the harder walks for the same seed; new ones belong
        // after the last.
        world.deviceOffsetDb = -worldRng.uniform(4, 7);
        baroDriftMps = worldRng.uniform(-0.008, 0.008);
        baroNoiseM = 0.1;
        gpsBiasDeg = worldRng.uniform(0, 360);
        walker.compassNoiseDeg = 8;
        if (scenario == QLatin1String("slow-walk")) {
            // Strides shrink and grow with the pace: 0.7 m/s at 1.4 steps per second is 0.5 m a
            // step, while the fast walk further down makes 1.8 / 2.1, about 0.86 m.
            walker.speed = 0.7;
            walker.cadenceHz = 1.4;
            walker.swing = 1.2;
        } else if (scenario == QLatin1String("slow-stroll")) {
            // Short steps with weak peaks: the phone held loosely by someone in no hurry.
            walker.speed = worldRng.uniform(0.6, 0.8);
            walker.cadenceHz = worldRng.uniform(1.25, 1.5);
            walker.swing = worldRng.uniform(0.8, 1.0);
        } else if (scenario == QLatin1String("fast-walk")) {
            walker.speed = 1.8;
            walker.cadenceHz = 2.1;
            walker.swing = 2.0;
        } else if (scenario == QLatin1String("pocket-walk")) {
            // A weaker swing under three times the usual step noise, which makes the steps harder
            // to count.
            walker.swing = 1.1;
            walker.stepNoise = 0.45;
            // Drawn once, so the phone sits at the same angle to the walking direction for the
            // whole walk. The noise on the next line changes with each heading sample.
            walker.compassOffsetDeg = worldRng.uniform(-35, 35);
            walker.compassNoiseDeg = 12;
            world.extraLossDb = 5;
            world.bodyLossDb = 11;
        }
    }

    Script script(m_model, building);
    // Has to come before the first walk, because walk() turns distance into time at the moment it
    // is called.
    script.setSpeed(walker.speed);
    const CampusLevel *ground = script.ground();
    if (!ground)
        return std::nullopt;
    const auto groundCorridor = script.corridor(ground->id);
    if (!groundCorridor)
        return std::nullopt;
    // These names refer into groundCorridor, so they stay in step with the value that onCorridor()
    // is given below.
    const auto &[west, east] = *groundCorridor;
    QString description;
    QString movedKey;
    CampusXY movedTo;

    if (path == QLatin1String("corridor-walk")) {
        description
            = QStringLiteral("Stand at the west end of the ground-floor corridor, walk to its east end, "
                             "stand, walk half way back.");
        // Starts with a stop, as the other walks do, so that the trace opens with some seconds at
        // a known place before the first step.
        script.stand(west, ground->id, 6);
        script.walk(west, east, ground->id);
        script.stand(east, ground->id, 4);
        script.walk(east, along(east, west, 28), ground->id);
    } else if (path == QLatin1String("hard-corridor")) {
        // The middle of the corridor. The room is the one whose door is nearest to it, so the
        // turn-off can lie some way to either side.
        const CampusXY mid = along(west, east, 0.5 * std::hypot(east.x - west.x, east.y - west.y));
        const auto room = script.room(ground->id, mid);
        if (!room)
            return std::nullopt;
        description
            = QStringLiteral("Stand at the west end of the ground-floor corridor, walk into a room half "
                             "way along, stand, walk out and on to the east end, stand, walk 28 m back.");
        // The route goes along the centre line to the point level with the door, then through the
        // door to the room's middle. A straight line from the corridor's end would cut through
        // walls.
        const CampusXY doorOnCorridor = onCorridor(*groundCorridor, room->second);
        script.stand(west, ground->id, 5);
        script.walk(west, doorOnCorridor, ground->id);
        script.walk(doorOnCorridor, room->second, ground->id);
        script.walk(room->second, room->first, ground->id);
        script.stand(room->first, ground->id, 4);
        script.walk(room->first, room->second, ground->id);
        script.walk(room->second, doorOnCorridor, ground->id);
        script.walk(doorOnCorridor, east, ground->id);
        script.stand(east, ground->id, 3);
        script.walk(east, along(east, west, 28), ground->id);
    } else if (path == QLatin1String("stand-then-walk")) {
        description
            = QStringLiteral("Stand still for 30 s in the ground-floor corridor, then walk to its east end.");
        // Starting 15 m in leaves beacons on both sides of the walker where the corridor has them,
        // rather than all of them ahead.
        const CampusXY start = along(west, east, 15);
        script.stand(start, ground->id, 30);
        script.walk(start, east, ground->id);
        script.stand(east, ground->id, 3);
    } else if (path == QLatin1String("long-stand")) {
        description = QStringLiteral(
            "Stand still for 60 s in the ground-floor corridor, then walk to its east end and back 15 m.");
        // The start lies 12 m in, and the walk back from the east end covers 15 m; along()
        // shortens either one in a corridor that is not that long.
        const CampusXY start = along(west, east, 12);
        script.stand(start, ground->id, 60);
        script.walk(start, east, ground->id);
        script.walk(east, along(east, west, 15), ground->id);
        script.stand(along(east, west, 15), ground->id, 3);
    } else if (path == QLatin1String("landing-stairs")) {
        const CampusLevel *up = script.above(ground, 1);
        const auto unitA = script.unit(ShaftKind::Stairs, ground->id);
        const auto unitB = up ? script.unit(ShaftKind::Stairs, up->id) : std::nullopt;
        const auto upper = up ? script.corridor(up->id) : std::nullopt;
        // Checked together before anything is added to the script. The lookups above already skip
        // the upper level when there is none, so `up` is not followed while null.
        if (!up || !unitA || !unitB || !upper)
            return std::nullopt;
        description = QStringLiteral(
            "Walk along the ground-floor corridor to the west stairs, climb half a storey, "
            "turn on the landing, climb the second flight, walk on along the corridor above.");
        const CampusXY doorA = onCorridor(*groundCorridor, unitA->second);
        const CampusXY start = along(doorA, east, 30);
        // Half way between the floors: with floors at 0 and 4 m the landing is at 2 m.
        const double landingM = (ground->elevationM + up->elevationM) / 2;
        // 1.5 m from the middle of the stairwell towards its door. The walker goes there and back,
        // so the heading turns by 180 degrees between the flights.
        const CampusXY turn = along(unitA->first, unitA->second, 1.5);
        script.stand(start, ground->id, 6);
        script.walk(start, doorA, ground->id);
        script.walk(doorA, unitA->second, ground->id);
        script.walk(unitA->second, unitA->first, ground->id);
        // Each flight names one level at both ends, so the level does not change on the way up. It
        // changes at the turn on the landing, where the second walkLanding() names the upper
        // level.
        script.climbBetween(unitA->first, ground->id, ground->id, ground->elevationM, landingM, 7);
        script.walkLanding(unitA->first, turn, ground->id, landingM);
        script.walkLanding(turn, unitA->first, up->id, landingM);
        script.climbBetween(unitA->first, up->id, up->id, landingM, up->elevationM, 7);
        const CampusXY doorB = onCorridor(*upper, unitB->second);
        // From here on the points come from the upper level's own unit. The walk goes on without a
        // jump when the two units lie one above the other.
        script.walk(unitB->first, unitB->second, up->id);
        script.walk(unitB->second, doorB, up->id);
        script.walk(doorB, along(doorB, upper->second, 35), up->id);
        script.stand(along(doorB, upper->second, 35), up->id, 4);
    } else if (path == QLatin1String("lift-stop")) {
        const CampusLevel *mid = script.above(ground, 1);
        const CampusLevel *up = script.above(ground, 2);
        const auto unitA = script.unit(ShaftKind::Lift, ground->id);
        const auto unitM = mid ? script.unit(ShaftKind::Lift, mid->id) : std::nullopt;
        // Every stop has its own unit, with its own centre and door, so all three levels are
        // looked up, and the walk needs the lift to serve each of them.
        const auto unitB = up ? script.unit(ShaftKind::Lift, up->id) : std::nullopt;
        const auto upper = up ? script.corridor(up->id) : std::nullopt;
        if (!mid || !up || !unitA || !unitM || !unitB || !upper)
            return std::nullopt;
        description
            = QStringLiteral("Walk along the ground-floor corridor into the lift, ride one storey up, "
                             "wait while the doors open and close, ride one more storey, walk out "
                             "and along the corridor.");
        const CampusXY doorA = onCorridor(*groundCorridor, unitA->second);
        const CampusXY start = along(doorA, east, 25);
        script.stand(start, ground->id, 6);
        script.walk(start, doorA, ground->id);
        script.walk(doorA, unitA->second, ground->id);
        script.walk(unitA->second, unitA->first, ground->id);
        script.stand(unitA->first, ground->id, 2, Activity::LiftStand);
        script.climb(unitA->first, ground->id, mid->id,
            std::abs(mid->elevationM - ground->elevationM) / kLiftSpeed, Activity::LiftRide);
        // The stop half way still counts as being in the cabin, so the beacons stay weakened. Two
        // separate rides also mean that the cabin brakes and starts again here.
        script.stand(unitM->first, mid->id, 8, Activity::LiftStand);
        script.climb(unitM->first, mid->id, up->id, std::abs(up->elevationM - mid->elevationM) / kLiftSpeed,
            Activity::LiftRide);
        script.stand(unitB->first, up->id, 3, Activity::LiftStand);
        const CampusXY doorB = onCorridor(*upper, unitB->second);
        script.walk(unitB->first, unitB->second, up->id);
        script.walk(unitB->second, doorB, up->id);
        script.walk(doorB, along(doorB, upper->second, 25), up->id);
        script.stand(along(doorB, upper->second, 25), up->id, 4);
    } else if (path == QLatin1String("facade-exit")) {
        const std::optional<EntrancePoints> entrance = firstEntrance(m_model, building);
        if (!entrance)
            return std::nullopt;
        const auto [in, door, out] = *entrance;
        description = QStringLiteral("Walk along the ground-floor corridor out of the entrance, 20 m along "
                                     "the facade, then 60 m away from the building, and stand.");
        const double ox = out.x - door.x, oy = out.y - door.y;
        // The lower limit keeps the divisions below from failing when the outside node lies on the
        // door itself.
        const double len = std::max(std::hypot(ox, oy), 1e-6);
        const CampusXY front { door.x + 3 * ox / len, door.y + 3 * oy / len }; // 3 m before the wall
        // The outward direction turned by a quarter: (x, y) becomes (-y, x). For a door facing
        // down the y axis the outward direction is (0, -1), so the walk along the facade goes 20 m
        // towards larger x.
        const CampusXY alongFacade { front.x - 20 * oy / len, front.y + 20 * ox / len };
        const CampusXY far { alongFacade.x + 60 * ox / len, alongFacade.y + 60 * oy / len };
        const CampusXY corridorIn = onCorridor(*groundCorridor, in);
        const CampusXY start = along(corridorIn, east, 20);
        script.stand(start, ground->id, 6);
        script.walk(start, corridorIn, ground->id);
        script.walk(corridorIn, in, ground->id);
        script.walk(in, door, ground->id);
        script.walk(door, front, ground->id, Activity::OutdoorWalk);
        script.walk(front, alongFacade, ground->id, Activity::OutdoorWalk);
        script.walk(alongFacade, far, ground->id, Activity::OutdoorWalk);
        script.stand(far, ground->id, 10, Activity::OutdoorStand);
    } else if (path == QLatin1String("exit-walk") || path == QLatin1String("return-walk")) {
        const std::optional<EntrancePoints> entrance = firstEntrance(m_model, building);
        if (!entrance)
            return std::nullopt;
        const auto [in, door, out] = *entrance;
        const CampusXY corridorIn = onCorridor(*groundCorridor, in);
        // A point far out on the line from the door through the outside node, for along() to cut
        // short. With that node 2 m from the door it lies 200 m out. The node has to be at least 1
        // m away for the full 100 m of the exit walk.
        const CampusXY away { door.x + 100 * (out.x - door.x), door.y + 100 * (out.y - door.y) };
        if (path == QLatin1String("exit-walk")) {
            description
                = QStringLiteral("Walk along the ground-floor corridor out of the entrance and on, 100 m "
                                 "away from the building, and stand.");
            const CampusXY start = along(corridorIn, east, 20);
            const CampusXY far = along(door, away, 100);
            script.stand(start, ground->id, 6);
            script.walk(start, corridorIn, ground->id);
            script.walk(corridorIn, in, ground->id);
            script.walk(in, door, ground->id);
            script.walk(door, far, ground->id, Activity::OutdoorWalk);
            script.stand(far, ground->id, 10, Activity::OutdoorStand);
        } else {
            description
                = QStringLiteral("Stand 60 m in front of the entrance, walk in and along the ground-floor "
                                 "corridor, and stand.");
            // The same line as on the way out, so the walker comes straight at the door and passes
            // through it to the inside node.
            const CampusXY far = along(door, away, 60);
            const CampusXY end = along(corridorIn, east, 25);
            script.stand(far, ground->id, 8, Activity::OutdoorStand);
            script.walk(far, door, ground->id, Activity::OutdoorWalk);
            script.walk(door, in, ground->id);
            script.walk(in, corridorIn, ground->id);
            script.walk(corridorIn, end, ground->id);
            script.stand(end, ground->id, 6);
        }
    } else if (path == QLatin1String("stair-climb")) {
        const CampusLevel *up = script.above(ground, 1);
        const auto unitA = script.unit(ShaftKind::Stairs, ground->id);
        const auto unitB = up ? script.unit(ShaftKind::Stairs, up->id) : std::nullopt;
        const auto upper = up ? script.corridor(up->id) : std::nullopt;
        if (!up || !unitA || !unitB || !upper)
            return std::nullopt;
        description
            = QStringLiteral("Walk along the ground-floor corridor to the west stairs, climb one storey, "
                             "walk on along the corridor above.");
        const CampusXY doorA = onCorridor(*groundCorridor, unitA->second);
        const CampusXY start = along(doorA, east, 30);
        script.stand(start, ground->id, 6);
        script.walk(start, doorA, ground->id);
        script.walk(doorA, unitA->second, ground->id);
        script.walk(unitA->second, unitA->first, ground->id);
        // One segment from floor to floor, unlike the landing walk: the level changes in the
        // middle, 7 s into the climb. The harder stair walk uses this route as well.
        script.climb(unitA->first, ground->id, up->id, 14, Activity::Stairs);
        const CampusXY doorB = onCorridor(*upper, unitB->second);
        script.walk(unitB->first, unitB->second, up->id);
        script.walk(unitB->second, doorB, up->id);
        script.walk(doorB, along(doorB, upper->second, 35), up->id);
        script.stand(along(doorB, upper->second, 35), up->id, 4);
    } else if (path == QLatin1String("lift-ride")) {
        // Two storeys up, so the ride passes the floor between them without stopping. The building
        // needs a level with that index, served by the lift.
        const CampusLevel *up = script.above(ground, 2);
        const auto unitA = script.unit(ShaftKind::Lift, ground->id);
        const auto unitB = up ? script.unit(ShaftKind::Lift, up->id) : std::nullopt;
        const auto upper = up ? script.corridor(up->id) : std::nullopt;
        if (!up || !unitA || !unitB || !upper)
            return std::nullopt;
        description
            = QStringLiteral("Walk along the ground-floor corridor into the lift, ride two storeys up, "
                             "walk out and along the corridor.");
        const CampusXY doorA = onCorridor(*groundCorridor, unitA->second);
        const CampusXY start = along(doorA, east, 25);
        script.stand(start, ground->id, 6);
        script.walk(start, doorA, ground->id);
        script.walk(doorA, unitA->second, ground->id);
        script.walk(unitA->second, unitA->first, ground->id, Activity::Walk);
        script.stand(unitA->first, ground->id, 2, Activity::LiftStand); // doors close
        // The ride takes as many seconds as it rises metres at 1 m/s: two storeys of 4 m take 8 s.
        const double rise = std::abs(up->elevationM - ground->elevationM);
        script.climb(unitA->first, ground->id, up->id, rise / kLiftSpeed, Activity::LiftRide);
        script.stand(unitB->first, up->id, 3, Activity::LiftStand);
        const CampusXY doorB = onCorridor(*upper, unitB->second);
        script.walk(unitB->first, unitB->second, up->id);
        script.walk(unitB->second, doorB, up->id);
        script.walk(doorB, along(doorB, upper->second, 25), up->id);
        script.stand(along(doorB, upper->second, 25), up->id, 4);
    } else if (path == QLatin1String("outdoor-and-back")) {
        const std::optional<EntrancePoints> entrance = firstEntrance(m_model, building);
        if (!entrance)
            return std::nullopt;
        description
            = QStringLiteral("Walk along the ground-floor corridor out of the entrance, 45 m away from the "
                             "building, stand, and walk back in.");
        const auto [in, door, out] = *entrance;
        // Needs the outside node to be at least 0.45 m from the door, or the walk ends short of 45
        // m.
        const CampusXY far
            = along(door, { door.x + 100 * (out.x - door.x), door.y + 100 * (out.y - door.y) }, 45);
        const CampusXY start = along(onCorridor(*groundCorridor, in), east, 20);
        const CampusXY corridorIn = onCorridor(*groundCorridor, in);
        script.stand(start, ground->id, 6);
        script.walk(start, corridorIn, ground->id);
        script.walk(corridorIn, in, ground->id);
        script.walk(in, door, ground->id);
        script.walk(door, far, ground->id, Activity::OutdoorWalk);
        script.stand(far, ground->id, 10, Activity::OutdoorStand);
        // Goes back over the same points in reverse, so the trace passes through the door once
        // each way.
        script.walk(far, door, ground->id, Activity::OutdoorWalk);
        script.walk(door, in, ground->id);
        script.walk(in, corridorIn, ground->id);
        script.walk(corridorIn, start, ground->id);
        script.stand(start, ground->id, 5);
    } else if (path == QLatin1String("hunt-walk")) {
        const std::optional<CampusBeacon> target = huntTarget(building);
        // The wrong room is the one whose door is nearest to a point 3 m from the west end. The
        // walker passes 12 m first and has to come back for it.
        const auto wrongRoom = script.room(ground->id, along(west, east, 3));
        if (!target || !wrongRoom)
            return std::nullopt;
        description = QStringLiteral("Stand at the west end of the ground-floor corridor, walk 12 m east, "
                                     "turn back by mistake into the room nearest the start and out again, "
                                     "walk along the corridor to beacon %1 and stand under it for 10 s.")
                          .arg(target->key());
        const CampusXY under = m_model.frame().toXY(target->pos);
        const CampusXY doorOnCorridor = onCorridor(*groundCorridor, wrongRoom->second);
        const CampusXY belowOnCorridor = onCorridor(*groundCorridor, under);
        const CampusXY turn = along(west, east, 12);
        script.stand(west, ground->id, 5);
        script.walk(west, turn, ground->id);
        script.walk(turn, doorOnCorridor, ground->id);
        script.walk(doorOnCorridor, wrongRoom->second, ground->id);
        script.walk(wrongRoom->second, wrongRoom->first, ground->id);
        script.walk(wrongRoom->first, wrongRoom->second, ground->id);
        script.walk(wrongRoom->second, doorOnCorridor, ground->id);
        // First along the centre line to the point level with the beacon, then sideways to stand
        // under it. When the beacon hangs on the centre line the second walk is too short and is
        // left out.
        script.walk(doorOnCorridor, belowOnCorridor, ground->id);
        script.walk(belowOnCorridor, under, ground->id);
        script.stand(under, ground->id, 10, Activity::Search);
    } else if (path == QLatin1String("moved-beacon")) {
        // The corridor beacon nearest the corridor's west end now hangs 40 m further east.
        const CampusXY mid = west;
        // Finds the beacon with the smallest distance to the west end and notes its new place at
        // the same y. The model is not changed: the beacon loop below swaps the position when it
        // meets this key. In the other walks the key stays empty.
        double best = std::numeric_limits<double>::infinity();
        for (const CampusBeacon *b : m_model.beaconsOf(building)) {
            const CampusRoom *room = m_model.room(b->roomId);
            if (b->levelId != ground->id || !room || room->kind != RoomKind::Corridor)
                continue;
            const CampusXY p = m_model.frame().toXY(b->pos);
            const double d = std::hypot(p.x - mid.x, p.y - mid.y);
            if (d < best) {
                best = d;
                movedKey = b->key();
                movedTo = { p.x + 40, p.y };
            }
        }
        if (movedKey.isEmpty())
            return std::nullopt;
        description
            = QStringLiteral("Walk the ground-floor corridor to the east end and back to the west end; "
                             "one corridor beacon hangs 40 m east of where the survey saw it.");
        script.stand(west, ground->id, 6);
        script.walk(west, east, ground->id);
        script.stand(east, ground->id, 3);
        script.walk(east, west, ground->id);
        script.stand(west, ground->id, 3);
    } else {
        return std::nullopt;
    }

    // --- simulate the sensors along the script ---
    const BeaconSignalModel signal(m_model);
    // A copy of the same settings with the phone held higher, so the two models differ in that one
    // value. The beacon loop picks one of them by activity.
    BeaconSignalModel::Params raised = signal.params();
    raised.phoneHeightM = kSearchPhoneHeightM;
    const BeaconSignalModel searching(m_model, raised);
    CampusRandom rng = CampusRandom(seed ^ 0x5ce7a710ULL);
    // The sensors draw from separate streams, so a compass that takes more numbers leaves the
    // barometer's noise as it was. The fork numbers are part of the result: changing one changes
    // that sensor's readings for the same seed.
    CampusRandom beaconRng = rng.fork(1);
    CampusRandom motionRng = rng.fork(2);
    CampusRandom baroRng = rng.fork(3);
    CampusRandom compassRng = rng.fork(4);
    CampusRandom gpsRng = rng.fork(5);
    CampusRandom shadowRng = worldRng.fork(7);
    CampusRandom harderGpsRng = worldRng.fork(8);

    ScenarioTrace trace;
    trace.scenario = scenario;
    trace.description = description;
    // Empty unless a beacon was moved, so a reader can tell from it whether the survey still
    // holds.
    trace.movedBeacon = movedKey;
    BeaconTrace::Header &header = trace.beacons.header;
    header.campus = m_model.info().campusWord;
    header.building = building;
    header.originLon = m_model.info().origin.lon;
    header.originLat = m_model.info().origin.lat;
    header.t0 = t0;
    header.seed = seed;
    for (const CampusLevel *l : m_model.levelsOf(building))
        header.levels.append({ l->id, l->index, l->verticalOrder, l->elevationM });
    // Steel that bends the compass: every lift and stairwell unit (lifts one way, stairs the other).
    struct Steel
    {
        QString levelId;
        CampusXY p;
        double sign;
    };
    QList<Steel> steel;
    for (const CampusShaft *s : m_model.shaftsOf(building)) {
        for (const QString &unitId : s->unitIds) {
            if (const CampusRoom *r = m_model.room(unitId)) {
                // The lifts go into the trace for its readers; the stairwells serve just as steel
                // for the compass below.
                if (s->kind == ShaftKind::Lift)
                    trace.lifts.append({ r->levelId, r->center.lon, r->center.lat, r->areaM2 });
                steel.append(
                    { r->levelId, m_model.frame().toXY(r->center), s->kind == ShaftKind::Lift ? 1.0 : -1.0 });
            }
        }
    }
    // Building outlines for GPS multipath (outdoors) and window seats (indoors).
    struct Outline
    {
        double x0, y0, x1, y1;
    };
    QList<Outline> outlines;
    for (const CampusBuilding &b : m_model.buildings()) {
        // An inside-out box again. A building without a footprint leaves it that way, and the test
        // after the loop then leaves the building out.
        Outline o { INFINITY, INFINITY, -INFINITY, -INFINITY };
        for (const NavLonLat &ll : b.footprint) {
            const CampusXY q = m_model.frame().toXY(ll);
            o.x0 = std::min(o.x0, q.x), o.y0 = std::min(o.y0, q.y);
            o.x1 = std::max(o.x1, q.x), o.y1 = std::max(o.y1, q.y);
        }
        if (o.x0 <= o.x1)
            outlines.append(o);
    }
    // Distance to the nearest facade: positive outside every outline, negative inside one
    // (the depth behind its wall).
    auto facadeDistance = [&](CampusXY p) {
        // Outlines are upright boxes. For one from (0, 0) to (50, 20) the point (53, 24) is 3 m
        // and 4 m outside, so the distance is 5; the point (2, 10) is inside, 2 m from the nearest
        // wall, so the result is -2. With no outlines it is infinity, which means no facade bias.
        double best = std::numeric_limits<double>::infinity();
        for (const Outline &o : outlines) {
            const double dx = std::max({ o.x0 - p.x, 0.0, p.x - o.x1 });
            const double dy = std::max({ o.y0 - p.y, 0.0, p.y - o.y1 });
            if (dx == 0 && dy == 0)
                return -std::min({ p.x - o.x0, o.x1 - p.x, p.y - o.y0, o.y1 - p.y });
            best = std::min(best, std::hypot(dx, dy));
        }
        return best;
    };

    const QList<Segment> &segments = script.segments();
    double total = 0;
    for (const Segment &s : segments)
        total += s.duration;
    auto elevationOf = [&](const QString &levelId) {
        const CampusLevel *l = m_model.level(levelId);
        return l ? l->elevationM : ground->elevationM;
    };
    // A ride over two storeys passes the floor between them half way up: the floor the walker
    // is at is the one nearest in height among those the ride spans (the later one on a tie,
    // as a one-storey ride turns to its end floor half way).
    const auto buildingLevels = m_model.levelsOf(building);
    // With floors at 0, 4 and 8 m and a ride from 0 to 8, a height of 1.9 m gives the ground floor
    // and 2 m, a tie, gives the middle one. Empty when no floor lies within the span, in which
    // case the caller keeps its own level.
    auto nearestFloor = [&](double fromM, double toM, double atM) {
        QString best;
        double bestD = std::numeric_limits<double>::infinity();
        for (const CampusLevel *l : buildingLevels) {
            if (l->elevationM < std::min(fromM, toM) || l->elevationM > std::max(fromM, toM))
                continue;
            const double d = std::abs(l->elevationM - atM);
            // Within the span this is false for a floor at the starting height and true for one
            // further on, so the floor the ride left loses a tie.
            const bool later = (l->elevationM - fromM) * (toM - fromM) > 0;
            if (d < bestD || (d == bestD && later)) {
                bestD = d;
                best = l->id;
            }
        }
        return best;
    };
    // Finds the segment for a time and blends between its ends. With segments of 6 s and 10 s, the
    // time 8 falls in the second one, a fifth of the way through. A time exactly on a border
    // belongs to the segment that ends there, and times past the end give the last point. The
    // script must hold at least one segment.
    auto poseAt = [&](double tau) {
        double start = 0;
        qsizetype k = 0;
        while (k + 1 < segments.size() && start + segments[k].duration < tau) {
            start += segments[k].duration;
            ++k;
        }
        const Segment &s = segments[k];
        // A segment without duration counts as finished, which also avoids a division by zero.
        const double f = s.duration > 0 ? std::clamp((tau - start) / s.duration, 0.0, 1.0) : 1.0;
        Pose pose;
        pose.p = { s.a.x + f * (s.b.x - s.a.x), s.a.y + f * (s.b.y - s.a.y) };
        pose.activity = s.activity;
        const double ea = std::isnan(s.elevationA) ? elevationOf(s.levelA) : s.elevationA;
        const double eb = std::isnan(s.elevationB) ? elevationOf(s.levelB) : s.elevationB;
        pose.elevationM = ea + f * (eb - ea);
        // Switches in the middle of the segment, straight from one end's level to the other. The
        // beacon signals and the compass steel go by this one.
        pose.levelId = f < 0.5 ? s.levelA : s.levelB;
        pose.truthLevelId = pose.levelId;
        // A ride from 0 to 8 m past a floor at 4 m shows why there are two levels: the one above
        // jumps from the bottom to the top at 4 m, while the truth names the middle floor from 2 m
        // on.
        if (s.levelA != s.levelB) {
            if (const QString floor = nearestFloor(ea, eb, pose.elevationM); !floor.isEmpty())
                pose.truthLevelId = floor;
        }
        // With x first, atan2 gives a compass-like angle: 90 towards +x, 0 towards +y, -90 towards
        // -x. Moves of 10 cm or less leave it NaN, as standing does, and the callers then keep the
        // last direction.
        if (std::hypot(s.b.x - s.a.x, s.b.y - s.a.y) > 0.1)
            pose.headingDeg = std::atan2(s.b.x - s.a.x, s.b.y - s.a.y) * 180 / M_PI;
        pose.intoSegmentS = tau - start;
        pose.segmentS = s.duration;
        pose.climbSign = eb > ea ? 1 : (eb < ea ? -1 : 0);
        return pose;
    };

    const double startElevation = poseAt(0).elevationM;
    const bool gpsEverywhere = harder;
    double phase = 0;
    // Until the first walk the phone points along +x, down the corridor from its west end.
    double lastHeading = 90;
    double gpsErrX = 0, gpsErrY = 0;
    double baroWalk = 0; // slow random wander of the weather on top of the drift
    // Both start high so that the first fix counts as settled: a walk that begins indoors starts
    // with the poor fixes of deep inside, and one that begins outdoors skips the time for
    // acquiring.
    double indoorS = 1000, outdoorS = 1000; // how long the walker has been inside / outside
    const int motionSamples = int(std::floor(total * kMotionHz));
    // The last sample is included, so 60 s give 1501 samples. The time is worked out from the
    // counter, which keeps rounding errors from adding up.
    for (int k = 0; k <= motionSamples; ++k) {
        const double tau = k / kMotionHz;
        const Pose pose = poseAt(tau);
        const double t = round(t0 + tau, 1000);
        // Vertical acceleration: a swing per step while walking, sensor noise always, and a
        // short push when a lift starts or stops.
        double a = 0.05 * gaussian(motionRng);
        if (isWalking(pose.activity)) {
            const double cadence = pose.activity == Activity::Stairs ? kStairsCadenceHz : walker.cadenceHz;
            // The phase is carried on from sample to sample rather than worked out from the time,
            // so the change from 1.8 steps per second to 1.5 on the stairs makes no jump in the
            // swing. It rests while the walker stands.
            phase += 2 * M_PI * cadence / kMotionHz;
            a += walker.swing * std::sin(phase) + walker.stepNoise * gaussian(motionRng);
        }
        if (pose.activity == Activity::LiftRide) {
            a += 0.02 * gaussian(motionRng);
            // The sign follows the direction: going up, the push is first upwards and at the end
            // downwards, and going down it is the reverse. Both show in full when the ride lasts
            // at least 2 s.
            if (harder && pose.intoSegmentS < 1)
                a += 0.5 * pose.climbSign; // the cabin starts…
            else if (harder && pose.segmentS - pose.intoSegmentS < 1)
                a -= 0.5 * pose.climbSign; // …and brakes
        }
        trace.sensors.append({ ScenarioTrace::Sensor::Kind::Motion, t, round(a, 1000) });

        // 25 Hz over 5 Hz makes this every fifth sample. The ratio of the two rates must be a
        // whole number for the heading rate to come out right.
        if (k % int(kMotionHz / kHeadingHz) == 0) {
            if (!std::isnan(pose.headingDeg))
                lastHeading = pose.headingDeg;
            // Steel and wiring bend the compass indoors, a little more than the noise.
            double bias = isOutdoor(pose.activity) ? 0 : (harder ? 15 : 8) * std::sin(pose.p.x / 9.0);
            if (harder && !isOutdoor(pose.activity)) {
                for (const Steel &st : steel) {
                    // Steel on other floors does not count. Lifts add to the bias and stairs take
                    // from it, so a lift and a stairwell side by side partly cancel out.
                    if (st.levelId == pose.levelId)
                        bias += st.sign * kSteelBiasDeg
                            * std::exp(-std::hypot(st.p.x - pose.p.x, st.p.y - pose.p.y) / kSteelRangeM);
                }
            }
            // fmod keeps the sign of its first argument, so 720 is added to bring negative angles
            // up: -90 becomes 630 and then 270.
            double deg = std::fmod(lastHeading + walker.compassOffsetDeg + bias
                    + walker.compassNoiseDeg * gaussian(compassRng) + 720,
                360.0);
            ScenarioTrace::Sensor h { ScenarioTrace::Sensor::Kind::Heading, t };
            h.deg = round(deg, 10);
            // The accuracy the phone claims. It does not follow the actual bias, so beside a lift
            // the heading is further off than this suggests.
            h.accuracy = isOutdoor(pose.activity) ? 10 : 20;
            trace.sensors.append(h);
        }
        if (k % int(kMotionHz) == 0) {
            // Drawn in the harder world alone. Without the condition the classic walks would take
            // one more number a second from this stream, and their altitudes would change.
            if (harder)
                baroWalk += 0.02 * gaussian(baroRng);
            ScenarioTrace::Sensor alt { ScenarioTrace::Sensor::Kind::Altimeter, t };
            // Relative to the height at the start, as a phone reports it. The drift grows with the
            // time, the wander adds up from second to second, and the noise is new for each
            // sample.
            alt.relAltM = round(pose.elevationM - startElevation + baroDriftMps * tau + baroWalk
                    + baroNoiseM * gaussian(baroRng),
                100);
            trace.sensors.append(alt);
        }
        // Once a second at sample 12 of 25, which is 0.48 s after the altimeter, so the two do not
        // share a time stamp. Of the classic walks this is the one with GPS.
        if (scenario == QLatin1String("outdoor-and-back") && k % int(kMotionHz) == int(kMotionHz) / 2) {
            // Fixes wander slowly around the truth: a few metres outdoors, tens of metres inside.
            const bool out = isOutdoor(pose.activity);
            const double sigma = out ? 2.5 : 18;
            // The weights keep the spread steady, as 0.8² + 0.6² = 1: the error settles at sigma
            // while four fifths of the last one carry over. It starts from 0, so the first fixes
            // are closer to the truth.
            gpsErrX = 0.8 * gpsErrX + 0.6 * sigma * gaussian(gpsRng);
            gpsErrY = 0.8 * gpsErrY + 0.6 * sigma * gaussian(gpsRng);
            const NavLonLat ll = m_model.frame().toLonLat({ pose.p.x + gpsErrX, pose.p.y + gpsErrY });
            ScenarioTrace::Sensor g { ScenarioTrace::Sensor::Kind::Gps, t };
            g.lat = round(ll.lat, 1e7);
            g.lon = round(ll.lon, 1e7);
            // Claims 4 to 7 m outdoors and 30 to 65 m inside.
            g.accuracy = round(out ? 4 + 3 * gpsRng.unit() : 30 + 35 * gpsRng.unit(), 10);
            trace.sensors.append(g);
        } else if (gpsEverywhere && k % int(kMotionHz) == int(kMotionHz) / 2) {
            // Outdoors a few metres, but facades reflect: within kFacadeRangeM of one the fix
            // leans up to kFacadeBiasM one way while still claiming a good accuracy. Inside,
            // the fix decays over seconds after the door; by a window it stays fair.
            const bool out = isOutdoor(pose.activity);
            // Counts fixes, which come once a second, and the other counter goes back to 0 when
            // the walker passes the door. The first fix inside therefore sees 1 here.
            indoorS = out ? 0 : indoorS + 1;
            outdoorS = out ? outdoorS + 1 : 0;
            const double facade = facadeDistance(pose.p);
            double sigma = 2.5;
            // An open-sky claim of 3 to 6 m. The branches below add to it or replace it, but the
            // number is drawn for every fix.
            double accuracy = 3 + 3 * harderGpsRng.unit();
            double bias = 0;
            if (out) {
                // Falls evenly from 9 m at the wall to nothing at 25 m: 3 m from the facade it is
                // 7.92 m. The inner max treats a point outdoors but within a building's box as one
                // at the wall.
                bias = kFacadeBiasM * std::max(0.0, 1 - std::max(facade, 0.0) / kFacadeRangeM);
                if (outdoorS < 3) { // still acquiring after the door
                    sigma = 6;
                    accuracy = 10 + 5 * harderGpsRng.unit();
                } else {
                    // The claim grows by at most 2 m while the fix may lean by 9.
                    accuracy += 2 * bias / kFacadeBiasM;
                }
            } else {
                // On the first fix inside sigma is 7 m, and from the sixth on it stays at 20. The
                // claimed accuracy starts from 10 m and reaches its limit of 65 at the twelfth,
                // before up to 30 percent is added.
                sigma = std::min(20.0, 4 + 3 * indoorS);
                accuracy = std::min(65.0, 5 + 5 * indoorS) * (1 + 0.3 * harderGpsRng.unit());
                // Inside an outline the distance is negative, so this holds within 5 m of the
                // outer wall. The limits can improve a fix but not worsen it, so one taken just
                // after the door keeps its better values.
                if (facade > -5) { // beside a window
                    sigma = std::min(sigma, 10.0);
                    accuracy = std::min(accuracy, 12 + 8 * harderGpsRng.unit());
                }
            }
            // The error runs on through the door, so the fix drifts into its new quality instead
            // of jumping there. The lean is added apart from it and does not build up.
            gpsErrX = 0.8 * gpsErrX + 0.6 * sigma * gaussian(harderGpsRng);
            gpsErrY = 0.8 * gpsErrY + 0.6 * sigma * gaussian(harderGpsRng);
            // The direction is measured like the headings, from +y towards +x, and is the same for
            // the whole walk. The fixes therefore lean one way, and averaging them does not remove
            // it.
            const double bx = bias * std::sin(gpsBiasDeg * M_PI / 180);
            const double by = bias * std::cos(gpsBiasDeg * M_PI / 180);
            const NavLonLat ll
                = m_model.frame().toLonLat({ pose.p.x + gpsErrX + bx, pose.p.y + gpsErrY + by });
            ScenarioTrace::Sensor g { ScenarioTrace::Sensor::Kind::Gps, t };
            g.lat = round(ll.lat, 1e7);
            g.lon = round(ll.lon, 1e7);
            g.accuracy = round(accuracy, 10);
            trace.sensors.append(g);
        }
    }

    // Each beacon is heard (or missed), fades and is shadowed from streams of its own, so that a
    // beacon added to the campus leaves every other beacon's readings as they were.
    struct BeaconStreams
    {
        CampusRandom noise;
        CampusRandom shadow;
        // Slow shadowing (people, doors, furniture moved since the survey), AR(1) over the 1-s
        // windows with correlation time kShadowTauS.
        double slow = 0;
    };
    // Kept for the whole walk, because the shadowing of one second builds on that of the second
    // before.
    QHash<QString, BeaconStreams> streams;
    // Each beacon's key once: the loop below asks for it twice a beacon a second.
    QStringList beaconKeys;
    for (const CampusBeacon &beacon : m_model.beacons())
        beaconKeys.append(beacon.key());
    // About 0.82 for a step of one second. The new part is weighted with the root of 1 - rho²,
    // about 0.57, so the spread stays at kShadowSigmaDb however long the walk lasts.
    const double rho = std::exp(-1 / kShadowTauS);
    double facing = 90; // where the walker's body faces, kept while standing
    // Starts at 1: a window carries the walker's place at its end. A walk of 40.7 s gives 40
    // windows, and the last part of a second is dropped.
    for (int second = 1; second <= int(std::floor(total)); ++second) {
        const Pose pose = poseAt(second);
        if (!std::isnan(pose.headingDeg))
            facing = pose.headingDeg;
        BeaconTrace::Window w;
        w.t = round(t0 + second, 1000);
        w.truth.x = round(pose.p.x, 1000);
        w.truth.y = round(pose.p.y, 1000);
        const NavLonLat ll = m_model.frame().toLonLat(pose.p);
        w.truth.lon = round(ll.lon, 1e8);
        w.truth.lat = round(ll.lat, 1e8);
        const bool outdoor = isOutdoor(pose.activity);
        // The truth says "OUT" while the pose keeps the ground level, which the signal model still
        // needs to work out the beacons.
        w.truth.levelId = outdoor ? QStringLiteral("OUT") : pose.truthLevelId;
        w.truth.room = outdoor ? QString() : signal.roomAt(pose.levelId, pose.p);
        const bool cabin = pose.activity == Activity::LiftStand || pose.activity == Activity::LiftRide;
        for (qsizetype index = 0; index < m_model.beacons().size(); ++index) {
            const QString &key = beaconKeys[index];
            // A copy, so that moving the beacon touches this walk alone and the model keeps the
            // surveyed place.
            CampusBeacon beacon = m_model.beacons()[index];
            if (key == movedKey)
                beacon.pos = m_model.frame().toLonLat(movedTo);
            const CampusXY b = m_model.frame().toXY(beacon.pos);
            if (beacon.building != building && std::hypot(b.x - pose.p.x, b.y - pose.p.y) > kHearingRangeM)
                continue;
            auto own = streams.find(key);
            if (own == streams.end()) {
                const quint64 salt = beaconSalt(beacon);
                // Made when the beacon is first considered, with the same salt for both streams.
                // Their parents differ, so the noise and the shadowing do not follow each other.
                own = streams.insert(key, { beaconRng.fork(salt), shadowRng.fork(salt) });
            }
            BeaconStreams &stream = own.value();
            const BeaconSignalModel &heard = pose.activity == Activity::Search ? searching : signal;
            double mean;
            if (harder) {
                // Moves on for each second the beacon is considered, whether or not it is then
                // heard, so a missed reading does not stop the shadowing.
                stream.slow
                    = rho * stream.slow + std::sqrt(1 - rho * rho) * kShadowSigmaDb * gaussian(stream.shadow);
                // The harder model is given the direction the body last faced, also while
                // standing. The classic one below gets the pose's heading, which is NaN then.
                mean = heard.harderMeanRssi(beacon, pose.levelId, pose.p, w.truth.room, facing, world)
                    + stream.slow;
                if (cabin)
                    mean -= kHarderCabinLossDb;
            } else {
                mean = heard.observedMeanRssi(beacon, pose.levelId, pose.p, w.truth.room, pose.headingDeg);
                if (cabin)
                    mean -= kCabinLossDb;
            }
            if (outdoor)
                mean -= kOuterWallLossDb;
            // The chance depends on the mean after the losses of cabin and wall, so these cost
            // readings as well as strength. A miss leaves the beacon out of the window and draws
            // no reading noise.
            if (!stream.noise.chance(signal.detectionProbability(mean)))
                continue;
            // Whole dBm, and nothing stronger than -30: a value of -27.6 is reported as -30.
            const double rssi
                = std::min(-30.0, std::round(mean + signal.params().noiseSigmaDb * gaussian(stream.noise)));
            // Tested after rounding, so -105 is still reported and -106 is not.
            if (rssi >= kReceiverFloorDbm) // a phone reports nothing weaker
                w.readings.append({ key, rssi });
        }
        // Strongest first. The key decides between equal strengths, which rounding makes common,
        // and so fixes the order of the readings in the trace.
        std::sort(w.readings.begin(), w.readings.end(),
            [](const auto &x, const auto &y) { return x.rssi != y.rssi ? x.rssi > y.rssi : x.key < y.key; });
        // A window is added even when nothing was heard, and one activity with it, so entry i of
        // both lists belongs to the same second.
        trace.beacons.windows.append(w);
        trace.activities.append(activityName(pose.activity));
    }
    return trace;
}

} // namespace qvn::campus
