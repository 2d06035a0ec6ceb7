// SPDX-License-Identifier: MIT
#include "tools/campusgen/campusgenerator.h"

#include "core/types/campusdefaults.h"
#include "core/types/campusid.h"
#include "tools/campusgen/campusrandom.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace qvn::campus {
namespace {

// The campus sits on a plausible site on the edge of Bern; the frame origin is its centre and
// the deployment's campus origin, so the app's local frame and fallback centre are this campus.
constexpr NavLonLat kCampusOrigin { CampusDefaults::originLon, CampusDefaults::originLat };
constexpr char kBeaconUuid[] = "19370641-142B-227B-ABAE-645ADA3EAC52";
constexpr double kGroundElevationM = 542.0;
constexpr double kCorridorWidthM = 2.6;
constexpr double kStairsWidthM = 4.0;
constexpr double kLiftSizeM = 2.6;
constexpr double kGapM = 28.0; // open space between buildings, paths run in its middle
constexpr double kOutdoorStepM = 10.0; // spacing of path nodes
constexpr double kCorridorStepM = 4.0; // spacing of corridor centre-line nodes
constexpr double kBeaconStepM = 10.0; // spacing of corridor beacons
constexpr double kMinRoomWidthM = 3.0;
// A floor offers a few quiet study rooms, not one in every stretch of corridor: further rooms
// the pools draw as study rooms become seminar rooms (no random draw is spent, so the rest of
// the campus stays as it was).
constexpr int kMaxStudyRoomsPerLevel = 4;

// Rounds to a multiple of `unit`; sub-unit steps divide by the whole reciprocal so that the
// result is the double nearest the decimal (3.9, not 3.9000000000000004).
double roundTo(double v, double unit)
{
    if (unit < 1) {
        const double inv = std::round(1 / unit);
        return std::round(v * inv) / inv;
    }
    return std::round(v / unit) * unit;
}
double r7(double degrees)
{
    return std::round(degrees * 1e7) / 1e7;
}

struct Rect
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] double cx() const { return (x0 + x1) / 2; }
    [[nodiscard]] double cy() const { return (y0 + y1) / 2; }
    [[nodiscard]] double area() const { return (x1 - x0) * (y1 - y0); }
    [[nodiscard]] Rect shifted(double dx, double dy) const { return { x0 + dx, y0 + dy, x1 + dx, y1 + dy }; }
};

// What kind of rooms a building's levels get.
enum class Flavour { Teaching, Science, Forum };

struct BuildingPlan
{
    QString code;
    QString name;
    QStringList aliases;
    QString address;
    int levelCount = 3;
    bool basement = false;
    double width = 60;
    double roomDepth = 7.5;
    Flavour flavour = Flavour::Teaching;
    QString canteenName; // ground-floor canteen, when set
    QString canteenId;
    QString cafeName; // a small second food place on the ground floor, when set
    QString cafeId;
    bool library = false;
    // A courtyard building: the wing above is its south wing; cross wings this wide close it
    // at both ends and a north wing of the same section runs parallel, round a courtyard.
    double westWing = 0; // width of the west cross wing; 0 for a plain corridor building
    double eastWing = 0; // width of the east cross wing
    double outerDepth = 0; // north-south size of a courtyard building
    bool singleLoadedCrossWings = false; // cross-wing corridors run along the courtyard, rooms outside
    bool courtyardSouth = false; // the courtyard and parallel wing lie south of the wing (else north)
    [[nodiscard]] double depth() const { return 2 * roomDepth + kCorridorWidthM; }
    [[nodiscard]] bool courtyard() const { return westWing > 0 && eastWing > 0; }
};

struct RoomSpec
{
    RoomKind kind;
    double minW;
    double maxW;
};

constexpr std::array<const char *, 15> kHallNames { "Aurora", "Boreas", "Cassini", "Doppler", "Euler",
    "Faraday", "Gauss", "Hubble", "Kepler", "Lorentz", "Maxwell", "Noether", "Planck", "Riemann", "Volta" };
constexpr std::array<const char *, 8> kInstitutes { "Institute of Informatics", "Institute of Mathematics",
    "Institute of Physics", "Institute of Chemistry", "Institute of Economics", "Institute of History",
    "Institute of Geography", "Student Services" };
constexpr std::array<const char *, 4> kLabNames { "Physics Lab", "Chemistry Lab", "Computer Lab",
    "Electronics Lab" };

QString useTypeOf(RoomKind k)
{
    switch (k) {
    case RoomKind::Lecture:
        return QStringLiteral("Lecture hall");
    case RoomKind::Seminar:
        return QStringLiteral("Seminar room");
    case RoomKind::Office:
        return QStringLiteral("Office");
    case RoomKind::Lab:
        return QStringLiteral("Laboratory");
    case RoomKind::Toilet:
        return QStringLiteral("Toilets");
    case RoomKind::Study:
        return QStringLiteral("Study room");
    case RoomKind::Library:
        return QStringLiteral("Library");
    case RoomKind::Canteen:
        return QStringLiteral("Canteen");
    case RoomKind::Corridor:
        return QStringLiteral("Corridor");
    case RoomKind::Stairs:
        return QStringLiteral("Stairs");
    case RoomKind::Lift:
        return QStringLiteral("Lift");
    case RoomKind::Other:
        return QStringLiteral("Storage");
    }
    return {};
}

Access accessOf(RoomKind k)
{
    switch (k) {
    case RoomKind::Seminar:
    case RoomKind::Lab:
        return Access::StudentDest;
    case RoomKind::Office:
    case RoomKind::Other:
        return Access::Staff;
    case RoomKind::Corridor:
    case RoomKind::Stairs:
    case RoomKind::Lift:
        return Access::Open;
    default:
        return Access::PublicDest;
    }
}

int seatsOf(RoomKind k, double area)
{
    auto per = [area](double m2PerSeat, double unit) { return int(roundTo(area / m2PerSeat, unit)); };
    switch (k) {
    case RoomKind::Lecture:
        return per(1.2, 10);
    case RoomKind::Seminar:
        return per(2.2, 2);
    case RoomKind::Study:
        return per(3.0, 1);
    case RoomKind::Library:
        return per(4.0, 5);
    case RoomKind::Canteen:
        return per(1.6, 10);
    case RoomKind::Lab:
        return per(4.0, 2);
    default:
        return 0;
    }
}

QString levelTag(int verticalOrder)
{
    if (verticalOrder < 0)
        return QStringLiteral("U%1").arg(-verticalOrder);
    if (verticalOrder == 0)
        return QStringLiteral("E");
    return QString::number(verticalOrder);
}

QString levelLongName(int verticalOrder)
{
    if (verticalOrder < 0)
        return QStringLiteral("Basement %1").arg(-verticalOrder);
    if (verticalOrder == 0)
        return QStringLiteral("Ground floor");
    return QStringLiteral("Floor %1").arg(verticalOrder);
}

// Letter codes for the extra buildings of large campuses: AA, AB, ..., ZZ, BAA, ...
QString letterCode(int n)
{
    QString code;
    int v = n;
    do {
        code.prepend(QChar(u'A' + v % 26));
        v /= 26;
    } while (v > 0);
    if (code.size() == 1)
        code.prepend(u'A');
    return code;
}

class Builder
{
public:
    explicit Builder(const CampusOptions &o)
        : m_frame(kCampusOrigin)
        , m_seed(o.seed)
        , m_scale(std::max(1, o.scale))
    {
    }

    CampusData build()
    {
        CampusInfo &info = m_d.info;
        info.name = QStringLiteral("QHV Campus Tavrin");
        info.campusWord = QString::fromLatin1(kCampusId.data(), qsizetype(kCampusId.size()));
        info.sitePrefix = QStringLiteral("QHV");
        info.beaconUuid = QLatin1StringView(kBeaconUuid);
        info.origin = kCampusOrigin;
        info.seed = m_seed;
        info.scale = m_scale;
        // The first number changes whenever the generated campus does, so caches keyed by the
        // version never hold on to the old one.
        info.version = QStringLiteral("campusgen-3-s%1-x%2").arg(m_seed).arg(m_scale);

        const QList<BuildingPlan> plans = makePlans();
        layOut(plans);
        return std::move(m_d);
    }

private:
    // ---- plans ---------------------------------------------------------------------------

    QList<BuildingPlan> makePlans()
    {
        CampusRandom rng = CampusRandom(m_seed).fork(1);
        QList<BuildingPlan> plans;
        BuildingPlan hg;
        hg.code = QStringLiteral("HG");
        hg.name = QStringLiteral("Main Building");
        hg.aliases = { QStringLiteral("Hauptgebäude"), QStringLiteral("Main") };
        hg.address = QStringLiteral("Campusweg 1, 3012 Bern");
        hg.levelCount = 5;
        hg.basement = true;
        hg.width = roundTo(rng.uniform(68, 80), 0.5);
        hg.roomDepth = roundTo(rng.uniform(7.5, 8.5), 0.1);
        hg.cafeName = QStringLiteral("Café Lindenhof");
        hg.cafeId = QStringLiteral("cafe-lindenhof");
        // The cross wings make the main building about 100 m long; drawn from a stream of their
        // own so that every draw above and after stays as it was.
        CampusRandom courtyardRng = CampusRandom(m_seed).fork(3);
        // The wing stays where it always stood: the courtyard opens south of it, and the wider
        // cross wing is the west one, away from the Science Centre.
        hg.eastWing = 10;
        hg.westWing = roundTo(std::max(12.0, 100 - hg.width - hg.eastWing), 0.5);
        hg.outerDepth = roundTo(courtyardRng.uniform(56, 62), 0.5);
        hg.courtyardSouth = true;
        plans.append(hg);

        BuildingPlan nw;
        nw.code = QStringLiteral("NW");
        nw.name = QStringLiteral("Science Centre");
        nw.aliases = { QStringLiteral("Naturwissenschaften") };
        nw.address = QStringLiteral("Campusweg 3, 3012 Bern");
        nw.levelCount = 4;
        nw.width = roundTo(rng.uniform(54, 64), 0.5);
        nw.roomDepth = roundTo(rng.uniform(7.0, 8.0), 0.1);
        nw.flavour = Flavour::Science;
        plans.append(nw);

        BuildingPlan fo;
        fo.code = QStringLiteral("FO");
        fo.name = QStringLiteral("Forum");
        fo.aliases = { QStringLiteral("Mensa"), QStringLiteral("Library building") };
        fo.address = QStringLiteral("Campusweg 5, 3012 Bern");
        fo.levelCount = 3;
        fo.width = roundTo(rng.uniform(46, 52), 0.5);
        fo.roomDepth = roundTo(rng.uniform(8.0, 9.0), 0.1);
        fo.flavour = Flavour::Forum;
        fo.canteenName = QStringLiteral("Mensa Forum");
        fo.canteenId = QStringLiteral("mensa-forum");
        fo.library = true;
        fo.westWing = 10;
        fo.eastWing = 10;
        fo.outerDepth = roundTo(courtyardRng.uniform(52, 56), 0.5);
        fo.singleLoadedCrossWings = true;
        plans.append(fo);

        QStringList taken { hg.code, nw.code, fo.code };
        int codeCounter = 0;
        auto nextCode = [&] {
            for (;;) {
                const QString code = letterCode(codeCounter++);
                if (!taken.contains(code))
                    return code;
            }
        };
        for (int i = 3; i < 3 * m_scale; ++i) {
            BuildingPlan p;
            p.code = nextCode();
            p.name = QStringLiteral("Building %1").arg(p.code);
            p.address = QStringLiteral("Campusweg %1, 3012 Bern").arg(2 * i + 1);
            p.levelCount = rng.intIn(4, 7);
            p.basement = rng.chance(0.3);
            p.width = roundTo(rng.uniform(60, 110), 0.5);
            p.roomDepth = roundTo(rng.uniform(6.5, 8.5), 0.1);
            p.flavour = static_cast<Flavour>(rng.intIn(0, 2));
            if (i % 4 == 0) {
                p.canteenName = QStringLiteral("Mensa %1").arg(p.code);
                p.canteenId = QStringLiteral("mensa-%1").arg(p.code.toLower());
            }
            p.library = (i % 6 == 0);
            plans.append(p);
        }
        return plans;
    }

    // ---- campus layout ---------------------------------------------------------------------

    void layOut(const QList<BuildingPlan> &plans)
    {
        double maxW = 0, maxD = 0;
        for (const BuildingPlan &p : plans)
            maxW = std::max(maxW, p.width), maxD = std::max(maxD, p.depth());
        const int cols = int(std::ceil(std::sqrt(double(plans.size()))));
        const int rows = int((plans.size() + cols - 1) / cols);
        m_cellW = maxW + kGapM;
        m_cellH = maxD + kGapM;
        // Centre the whole campus on the frame origin.
        m_x0 = -(cols * m_cellW - kGapM) / 2;
        m_y0 = -(rows * m_cellH - kGapM) / 2;
        m_cols = cols;
        m_rows = rows;

        // The wings keep the places they have always had (walks, pictures and tests know them);
        // courtyard buildings grow round them into the open space.
        for (qsizetype i = 0; i < plans.size(); ++i) {
            const int col = int(i % cols);
            const int row = int(i / cols);
            buildBuilding(plans[i], int(i), m_x0 + col * m_cellW, m_y0 + row * m_cellH, col);
        }
        buildOutdoor();
    }

    // ---- geometry helpers --------------------------------------------------------------------

    NavLonLat at(double x, double y) const
    {
        const NavLonLat p = m_frame.toLonLat({ x, y });
        return { r7(p.lon), r7(p.lat) };
    }

    CampusRing ring(const Rect &r) const
    {
        return { at(r.x0, r.y0), at(r.x1, r.y0), at(r.x1, r.y1), at(r.x0, r.y1), at(r.x0, r.y0) };
    }

    qint64 addNode(double x, double y, const QString &levelId, NodeRole role, const QString &roomId)
    {
        CampusNode n;
        n.id = qint64(m_d.nodes.size()) + 1;
        n.pos = at(x, y);
        n.levelId = levelId;
        n.role = role;
        n.roomId = roomId;
        m_d.nodes.append(n);
        m_nodeXY.append({ x, y });
        return n.id;
    }

    CampusXY xyOf(qint64 id) const { return m_nodeXY[id - 1]; }

    void addEdge(qint64 a, qint64 b, EdgeKind kind, CampusRandom &rng, const QString &roomId = {},
        Access access = Access::Open, const QString &shaftId = {}, double lengthM = -1)
    {
        CampusEdge e;
        e.a = a;
        e.b = b;
        if (lengthM < 0) {
            const CampusXY pa = xyOf(a), pb = xyOf(b);
            lengthM = std::hypot(pb.x - pa.x, pb.y - pa.y);
        }
        e.lengthM = roundTo(lengthM, 0.01);
        e.kind = kind;
        // A few edges were drawn from plans and never walked: the router pays extra for them.
        const double unverifiedShare = (kind == EdgeKind::Path || kind == EdgeKind::StepsOut) ? 0.12 : 0.04;
        e.verified = !rng.chance(unverifiedShare);
        e.confidence = e.verified ? 1.0 : roundTo(rng.uniform(0.5, 0.95), 0.01);
        e.roomId = roomId;
        e.access = access;
        e.shaftId = shaftId;
        m_d.edges.append(e);
    }

    // ---- buildings ---------------------------------------------------------------------------

    struct LevelCtx
    {
        const CampusLevel *level = nullptr;
        QString corridorId;
        QList<qint64> corridorNodes; // west to east
        QList<double> corridorXs; // campus x of each corridor node
        double corridorY = 0;
        Rect corridor;
    };

    struct ShaftPlan
    {
        QString id;
        ShaftKind kind;
        QString name;
        Rect rect; // building-local
        double doorX; // building-local
        bool north; // door on the north wall of the corridor
    };

    // Where a beacon hangs: in `roomId`, at `pos` (campus metres, 0.1 m in front of the wall it
    // is mounted on), its front facing `facingDeg` (clockwise from north) away from that wall.
    struct BeaconSpot
    {
        QString roomId;
        CampusXY pos;
        double facingDeg;
    };

    void buildBuilding(const BuildingPlan &plan, int index, double bx, double by, int col)
    {
        CampusRandom rng = CampusRandom(m_seed).fork(1000 + quint64(index));
        const double W = plan.width;
        const double D = plan.depth();
        const double cBottom = plan.roomDepth;
        const double cTop = plan.roomDepth + kCorridorWidthM;

        CampusBuilding b;
        b.code = plan.code;
        b.name = plan.name;
        b.aliases = plan.aliases;
        b.address = plan.address;
        Rect outline { bx, by, bx + W, by + D };
        if (plan.courtyard()) {
            outline = courtyardSide(
                plan, by, Rect { bx - plan.westWing, by, bx + W + plan.eastWing, by + plan.outerDepth });
            b.courtyard
                = ring(courtyardSide(plan, by, Rect { bx, by + D, bx + W, by + plan.outerDepth - D }));
        }
        b.center = at(outline.cx(), outline.cy());
        b.footprint = ring(outline);
        b.groundElevationM = roundTo(kGroundElevationM + rng.uniform(-1.5, 1.5), 0.1);
        b.storeyHeightM = roundTo(rng.uniform(3.8, 4.4), 0.1);

        // Shafts: the same footprint on every level.
        QList<ShaftPlan> shafts;
        shafts.append({ plan.code + QStringLiteral(".S1"), ShaftKind::Stairs, QStringLiteral("Stairs West"),
            Rect { 0, 0, kStairsWidthM, cBottom }, kStairsWidthM / 2, false });
        shafts.append({ plan.code + QStringLiteral(".L1"), ShaftKind::Lift, QStringLiteral("Lift A"),
            Rect { 0, cTop, kLiftSizeM, cTop + kLiftSizeM }, kLiftSizeM / 2, true });
        const bool eastStairs = W >= 52;
        const bool eastLift = W >= 80;
        if (eastStairs)
            shafts.append(
                { plan.code + QStringLiteral(".S2"), ShaftKind::Stairs, QStringLiteral("Stairs East"),
                    Rect { W - kStairsWidthM, 0, W, cBottom }, W - kStairsWidthM / 2, false });
        if (eastLift)
            shafts.append({ plan.code + QStringLiteral(".L2"), ShaftKind::Lift, QStringLiteral("Lift B"),
                Rect { W - kLiftSizeM, cTop, W, cTop + kLiftSizeM }, W - kLiftSizeM / 2, true });

        const int lowest = plan.basement ? -1 : 0;
        QList<LevelCtx> levels;
        for (int k = 0; k < plan.levelCount; ++k) {
            const int vo = lowest + k;
            CampusLevel l;
            l.building = plan.code;
            l.name = levelTag(vo);
            l.id = m_d.info.sitePrefix + u'.' + plan.code + u'.' + l.name;
            l.longName = levelLongName(vo);
            l.index = k;
            l.verticalOrder = vo;
            l.elevationM = roundTo(b.groundElevationM + vo * b.storeyHeightM, 0.01);
            l.heightM = b.storeyHeightM;
            b.levelIds.append(l.id);
            m_d.levels.append(l);
        }
        const qsizetype firstLevel = m_d.levels.size() - plan.levelCount;
        m_d.buildings.append(b);
        m_outlines.append({ col, int(index) / m_cols, outline });

        QList<CampusShaft> shaftRecords;
        for (const ShaftPlan &s : shafts) {
            CampusShaft rec;
            rec.id = s.id;
            rec.building = plan.code;
            rec.kind = s.kind;
            rec.name = s.name;
            shaftRecords.append(rec);
        }
        // Per shaft, the unit node of the level below (to join the flight or the lift ride).
        QList<qint64> below(shafts.size(), 0);
        int beaconMajor = 100 + index + 1;

        for (int k = 0; k < plan.levelCount; ++k) {
            const CampusLevel &lvl = std::as_const(m_d.levels)[firstLevel + k];
            CampusRandom lrng = rng.fork(quint64(k) + 1);
            LevelCtx ctx;
            ctx.level = &lvl;
            ctx.corridorId = lvl.id + QStringLiteral(".C");
            ctx.corridor = Rect { 0, cBottom, W, cTop }.shifted(bx, by);
            ctx.corridorY = by + D / 2;

            // Corridor first, so it is the first area of every level.
            addCorridorArea(plan, lvl, { ctx.corridorId, ctx.corridor });

            // Rooms in the two bands, then their doors set the corridor nodes.
            const double southStart = kStairsWidthM;
            const double southEnd = eastStairs ? W - kStairsWidthM : W;
            const double northStart = kLiftSizeM;
            const double northEnd = eastLift ? W - kLiftSizeM : W;
            QList<std::pair<RoomKind, Rect>> areas;
            for (const auto &[kind, x0, x1] : fillBand(plan, lvl, southStart, southEnd, false, lrng))
                areas.append({ kind, Rect { x0, 0, x1, cBottom } });
            for (const auto &[kind, x0, x1] : fillBand(plan, lvl, northStart, northEnd, true, lrng))
                areas.append({ kind, Rect { x0, cTop, x1, D } });

            // Corridor centre-line positions: a regular step plus one in front of every door.
            QList<double> xs;
            for (double x = 1.0; x < W - 0.5; x += kCorridorStepM)
                xs.append(x);
            xs.append(W - 1.0);
            for (const auto &[kind, r] : areas)
                xs.append(r.cx());
            for (const ShaftPlan &s : shafts)
                xs.append(s.doorX);
            std::sort(xs.begin(), xs.end());
            for (double x : xs) {
                if (ctx.corridorXs.isEmpty() || x - ctx.corridorXs.last() >= 0.5)
                    ctx.corridorXs.append(x);
            }
            qint64 prev = 0;
            for (double &x : ctx.corridorXs) {
                x += bx;
                const qint64 id = addNode(x, ctx.corridorY, lvl.id, NodeRole::Corridor, ctx.corridorId);
                if (prev)
                    addEdge(prev, id, EdgeKind::Corridor, lrng);
                ctx.corridorNodes.append(id);
                prev = id;
            }

            int number = 0;
            int hall = 0;
            m_labsOnLevel.clear();
            m_studyRoomsOnLevel = 0;
            for (const auto &[kind, local] : areas)
                addRoom(plan, ctx, kind, local.shifted(bx, by), ++number, hall, lrng);

            for (qsizetype s = 0; s < shafts.size(); ++s) {
                const qint64 unitNode = addShaftUnit(plan, ctx, shafts[s], shaftRecords[s], bx, by, lrng);
                if (below[s]) {
                    const bool lift = shafts[s].kind == ShaftKind::Lift;
                    const double len = lift ? b.storeyHeightM : std::hypot(b.storeyHeightM, 6.0);
                    addEdge(below[s], unitNode, lift ? EdgeKind::Lift : EdgeKind::Stairs, lrng, {},
                        Access::Open, shafts[s].id, len);
                }
                below[s] = unitNode;
            }

            // The courtyard wings draw from a stream of their own: the wing above stays as it was.
            CampusRandom crng = CampusRandom(m_seed).fork(3000 + quint64(index) * 64 + quint64(k));
            // The beacons in the wings' rooms came later still: a stream of their own again.
            CampusRandom roomBeaconRng = crng.fork(1);
            QList<CorridorStretch> stretches;
            QList<WingRoom> wingRooms;
            if (plan.courtyard())
                planCourtyard(plan, ctx, bx, by, crng, stretches, wingRooms);

            if (lvl.verticalOrder == 0)
                addEntrances(plan, ctx, bx - plan.westWing, by, W + plan.westWing + plan.eastWing, col, lrng);
            addPois(plan, ctx, bx, by, W, lrng);
            addBeacons(plan, ctx, beaconMajor, bx, by, W, D, lrng);
            QList<BeaconSpot> roomBeacons;
            for (const WingRoom &w : std::as_const(wingRooms)) {
                const CampusRoom &room = addWingRoom(plan, lvl, stretches[w.stretch], w, ++number, crng);
                if (hasRoomBeacon(room.kind))
                    roomBeacons.append(wingRoomBeaconSpot(room.id, w, stretches[w.stretch].vertical));
            }
            int wingBeacons = addStretchBeacons(plan, lvl, stretches, beaconMajor, crng);
            for (const BeaconSpot &spot : std::as_const(roomBeacons))
                addBeacon(plan, lvl, beaconMajor, ++wingBeacons, spot, roomBeaconRng);
        }
        m_d.shafts.append(shaftRecords);
    }

    struct BandRoom
    {
        RoomKind kind;
        double x0;
        double x1;
    };

    // Splits one band [start, end) into rooms, west to east. The first rooms are fixed by the
    // level's role (toilets next to the lift, the canteen and library where the plan puts
    // them); the rest are drawn from the building's flavour.
    QList<BandRoom> fillBand(const BuildingPlan &plan, const CampusLevel &lvl, double start, double end,
        bool north, CampusRandom &rng)
    {
        const int vo = lvl.verticalOrder;
        QList<RoomSpec> fixed;
        if (north)
            fixed.append({ RoomKind::Toilet, 4.0, 4.0 });
        if (vo == 0 && !north && !plan.canteenName.isEmpty())
            fixed.append({ RoomKind::Canteen, 16, 20 });
        if (vo == 0 && north && !plan.cafeName.isEmpty())
            fixed.append({ RoomKind::Canteen, 8, 10 });
        if (vo == 1 && !north && plan.library)
            fixed.append({ RoomKind::Library, 14, 20 });
        if (vo == 0 && !north && plan.flavour == Flavour::Teaching)
            fixed.append({ RoomKind::Lecture, 13, 16 });

        QList<RoomSpec> pool;
        if (vo < 0) {
            pool = { { RoomKind::Lab, 8, 10 }, { RoomKind::Other, 4, 6 }, { RoomKind::Other, 4, 6 },
                { RoomKind::Office, 3.6, 4.4 } };
        } else {
            switch (plan.flavour) {
            case Flavour::Teaching:
                pool = { { RoomKind::Lecture, 12, 16 }, { RoomKind::Seminar, 6, 8 },
                    { RoomKind::Seminar, 6, 8 }, { RoomKind::Office, 3.6, 4.4 },
                    { RoomKind::Office, 3.6, 4.4 }, { RoomKind::Study, 6, 9 } };
                break;
            case Flavour::Science:
                pool = { { RoomKind::Lab, 8, 10 }, { RoomKind::Lab, 8, 10 }, { RoomKind::Seminar, 6, 8 },
                    { RoomKind::Office, 3.6, 4.4 }, { RoomKind::Office, 3.6, 4.4 },
                    { RoomKind::Lecture, 12, 14 } };
                break;
            case Flavour::Forum:
                pool = { { RoomKind::Study, 6, 9 }, { RoomKind::Study, 6, 9 }, { RoomKind::Seminar, 6, 8 },
                    { RoomKind::Office, 3.6, 4.4 }, { RoomKind::Other, 4, 5 } };
                break;
            }
        }

        QList<BandRoom> out;
        double x = start;
        qsizetype next = 0;
        while (end - x >= kMinRoomWidthM) {
            const RoomSpec spec
                = next < fixed.size() ? fixed[next++] : pool[rng.intIn(0, int(pool.size()) - 1)];
            double w = roundTo(rng.uniform(spec.minW, spec.maxW), 0.1);
            if (end - x - w < kMinRoomWidthM)
                w = end - x; // the last room takes what is left
            out.append({ spec.kind, x, x + w });
            x += w;
        }
        if (x < end && !out.isEmpty())
            out.last().x1 = end; // a sliver too thin for a room widens its neighbour
        return out;
    }

    QString roomName(const BuildingPlan &plan, RoomKind kind, int &hall, CampusRandom &rng, bool cafe)
    {
        switch (kind) {
        case RoomKind::Lecture: {
            const QString base = QString::fromUtf8(kHallNames[size_t(m_hallCounter++) % kHallNames.size()]);
            ++hall;
            return QStringLiteral("Lecture Hall %1").arg(base);
        }
        case RoomKind::Seminar:
            return QStringLiteral("Seminar Room");
        case RoomKind::Office:
            return QStringLiteral("Office, %1")
                .arg(QString::fromUtf8(kInstitutes[size_t(rng.intIn(0, int(kInstitutes.size()) - 1))]));
        case RoomKind::Lab: {
            // The same draw as ever (the rest of the campus stays put), then the next lab name
            // not yet on this floor: two "Electronics Lab" side by side would read as one.
            const int drawn = rng.intIn(0, int(kLabNames.size()) - 1);
            for (int i = 0; i < int(kLabNames.size()); ++i) {
                const QString name
                    = QString::fromUtf8(kLabNames[size_t((drawn + i) % int(kLabNames.size()))]);
                if (!m_labsOnLevel.contains(name)) {
                    m_labsOnLevel.append(name);
                    return name;
                }
            }
            // More labs than names: the drawn one, numbered ("Computer Lab 2").
            const QString base = QString::fromUtf8(kLabNames[size_t(drawn)]);
            const QString numbered = base + u' ' + QString::number(m_labsOnLevel.count(base) + 1);
            m_labsOnLevel.append(base);
            return numbered;
        }
        case RoomKind::Toilet:
            return QStringLiteral("Toilets");
        case RoomKind::Study:
            return QStringLiteral("Study Room");
        case RoomKind::Library:
            return QStringLiteral("Library");
        case RoomKind::Canteen:
            return cafe ? plan.cafeName : plan.canteenName;
        case RoomKind::Other:
            return QStringLiteral("Storage");
        default:
            return useTypeOf(kind);
        }
    }

    // Door node in the wall, a node inside the room, and the corridor node nearest the door.
    qint64 nearestCorridorNode(const LevelCtx &ctx, double x) const
    {
        qsizetype best = 0;
        for (qsizetype i = 1; i < ctx.corridorXs.size(); ++i) {
            if (std::abs(ctx.corridorXs[i] - x) < std::abs(ctx.corridorXs[best] - x))
                best = i;
        }
        return ctx.corridorNodes[best];
    }

    void addRoom(const BuildingPlan &plan, const LevelCtx &ctx, RoomKind kind, const Rect &r, int number,
        int &hall, CampusRandom &rng)
    {
        const bool north = r.y0 >= ctx.corridor.y1 - 1e-9;
        // The café is the canteen in the north band; the main canteen sits in the south band.
        const bool cafe = kind == RoomKind::Canteen && north;
        const double wallY = north ? ctx.corridor.y1 : ctx.corridor.y0;
        placeRoom(
            plan, *ctx.level, ctx.corridorId, kind, r, { r.cx(), wallY }, 90,
            [&] { return nearestCorridorNode(ctx, r.cx()); }, number, hall, cafe, rng);
    }

    // A room with its door at `door` on the wall it shares with corridor `corridorId`
    // (`wallBearing` 90 for walls running east-west, 0 for north-south), the door joined to the
    // corridor node `corridorNode` gives. Returns the room as placed (a study room past the
    // floor's share comes out a seminar room), valid until the next room is added.
    const CampusRoom &placeRoom(const BuildingPlan &plan, const CampusLevel &lvl, const QString &corridorId,
        RoomKind kind, const Rect &r, CampusXY doorAt, double wallBearing,
        const std::function<qint64()> &corridorNode, int number, int &hall, bool cafe, CampusRandom &rng)
    {
        if (kind == RoomKind::Study && ++m_studyRoomsOnLevel > kMaxStudyRoomsPerLevel)
            kind = RoomKind::Seminar;
        CampusRoom room;
        const QString num = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
        room.id = lvl.id + u'.' + num;
        room.levelId = lvl.id;
        room.building = plan.code;
        room.kind = kind;
        room.code = plan.code + u' ' + lvl.name + u'.' + num;
        room.name = roomName(plan, kind, hall, rng, cafe);
        room.useType = useTypeOf(kind);
        room.areaM2 = roundTo(r.area(), 0.01);
        room.seats = seatsOf(kind, r.area());
        room.footprint = ring(r);
        room.center = at(r.cx(), r.cy());
        room.access = accessOf(kind);
        if (kind == RoomKind::Canteen)
            room.canteenId = cafe ? plan.cafeId : plan.canteenId;

        const qint64 doorNode = addNode(doorAt.x, doorAt.y, lvl.id, NodeRole::Door, room.id);
        const qint64 roomNode = addNode(r.cx(), r.cy(), lvl.id, NodeRole::Room, room.id);
        room.nodeId = roomNode;
        addEdge(corridorNode(), doorNode, EdgeKind::Corridor, rng);
        addEdge(doorNode, roomNode, EdgeKind::RoomAccess, rng, room.id, room.access);

        CampusDoor door;
        door.id = room.id + QStringLiteral(".D");
        door.roomId = room.id;
        door.corridorId = corridorId;
        door.levelId = lvl.id;
        door.pos = at(doorAt.x, doorAt.y);
        const bool wide = kind == RoomKind::Lecture || kind == RoomKind::Canteen || kind == RoomKind::Library;
        door.widthM = wide ? 1.8 : 0.9;
        door.wallBearingDeg = wallBearing;
        door.nodeId = doorNode;
        m_d.doors.append(door);
        m_d.rooms.append(room);
        return m_d.rooms.last();
    }

    // ---- courtyard wings -----------------------------------------------------------------------

    // One straight corridor area of the courtyard ring: its rectangle, whether it runs north-south,
    // and its centre-line nodes in order along it.
    struct CorridorStretch
    {
        QString id;
        Rect rect;
        bool vertical = false;
        QList<double> along; // x (or y when vertical) of each node
        QList<qint64> nodes;
        [[nodiscard]] double centre() const { return vertical ? rect.cx() : rect.cy(); }
        [[nodiscard]] qint64 nearest(double v) const
        {
            qsizetype best = 0;
            for (qsizetype i = 1; i < along.size(); ++i) {
                if (std::abs(along[i] - v) < std::abs(along[best] - v))
                    best = i;
            }
            return nodes[best];
        }
    };

    struct WingRoom
    {
        RoomKind kind;
        Rect rect;
        qsizetype stretch; // the corridor its door opens on
        bool lowSide; // the door is on the stretch's south (or west) wall
    };

    // Rooms of the wings, drawn over one run [start, end) along a corridor stretch.
    static QList<BandRoom> fillRun(double start, double end, const QList<RoomSpec> &pool, CampusRandom &rng)
    {
        QList<BandRoom> out;
        double x = start;
        while (end - x >= kMinRoomWidthM) {
            const RoomSpec spec = pool[rng.intIn(0, int(pool.size()) - 1)];
            double w = roundTo(rng.uniform(spec.minW, spec.maxW), 0.1);
            if (end - x - w < kMinRoomWidthM)
                w = end - x;
            out.append({ spec.kind, x, x + w });
            x += w;
        }
        if (x < end && !out.isEmpty())
            out.last().x1 = end;
        return out;
    }

    // A rectangle planned with the courtyard north of the wing, where the plan puts it: itself,
    // or its mirror image about the wing's corridor when the courtyard lies south.
    static Rect courtyardSide(const BuildingPlan &plan, double by, const Rect &r)
    {
        if (!plan.courtyardSouth)
            return r;
        const double axis = 2 * by + plan.depth(); // twice the corridor's centre line
        return { r.x0, axis - r.y1, r.x1, axis - r.y0 };
    }

    // The courtyard ring of one level: halls from the wing's corridor ends out to the entrances,
    // a spine up each cross wing and a corridor the length of the north wing, every stretch with
    // its centre-line nodes; the rooms on them are planned here and placed by addWingRoom.
    void planCourtyard(const BuildingPlan &plan, LevelCtx &ctx, double bx, double by, CampusRandom &rng,
        QList<CorridorStretch> &stretches, QList<WingRoom> &rooms)
    {
        const CampusLevel &lvl = *ctx.level;
        const double W = plan.width, D = plan.depth(), ww = plan.westWing, ew = plan.eastWing;
        const double top = by + plan.outerDepth;
        const double sy0 = ctx.corridor.y0, sy1 = ctx.corridor.y1;
        const double ny0 = top - D + plan.roomDepth, ny1 = ny0 + kCorridorWidthM;
        const double half = kCorridorWidthM / 2;
        // Double-loaded cross wings have their corridor down the middle; single-loaded ones
        // along the courtyard, with rooms on the outer side only.
        const double wx = bx - (plan.singleLoadedCrossWings ? half : ww / 2);
        const double ex = bx + W + (plan.singleLoadedCrossWings ? half : ew / 2);
        const QString base = lvl.id + QStringLiteral(".C");
        stretches = {
            { base + u'2', Rect { bx - ww, sy0, bx, sy1 }, false, {}, {} },
            { base + u'3', Rect { wx - half, sy1, wx + half, ny0 }, true, {}, {} },
            { base + u'4', Rect { bx - ww, ny0, bx + W + ew, ny1 }, false, {}, {} },
            { base + u'5', Rect { ex - half, sy1, ex + half, ny0 }, true, {}, {} },
            { base + u'6', Rect { bx + W, sy0, bx + W + ew, sy1 }, false, {}, {} },
        };
        enum { WestHall, WestSpine, North, EastSpine, EastHall };

        QList<RoomSpec> pool;
        if (lvl.verticalOrder < 0) {
            pool = { { RoomKind::Lab, 8, 10 }, { RoomKind::Other, 4, 6 }, { RoomKind::Office, 3.6, 4.4 } };
        } else {
            switch (plan.flavour) {
            case Flavour::Teaching:
                pool = { { RoomKind::Seminar, 6, 8 }, { RoomKind::Seminar, 6, 8 },
                    { RoomKind::Office, 3.6, 4.4 }, { RoomKind::Office, 3.6, 4.4 },
                    { RoomKind::Study, 6, 9 } };
                break;
            case Flavour::Science:
                pool = { { RoomKind::Lab, 8, 10 }, { RoomKind::Lab, 8, 10 }, { RoomKind::Seminar, 6, 8 },
                    { RoomKind::Office, 3.6, 4.4 } };
                break;
            case Flavour::Forum:
                pool = { { RoomKind::Study, 6, 9 }, { RoomKind::Study, 6, 9 }, { RoomKind::Seminar, 6, 8 },
                    { RoomKind::Office, 3.6, 4.4 } };
                break;
            }
        }
        const auto run = [&](qsizetype stretch, bool lowSide, double start, double end, double a, double b) {
            if (b - a < kMinRoomWidthM)
                return; // the corridor side of a single-loaded wing
            const bool vertical = stretches[stretch].vertical;
            for (const BandRoom &r : fillRun(start, end, pool, rng)) {
                const Rect rect = vertical ? Rect { a, r.x0, b, r.x1 } : Rect { r.x0, a, r.x1, b };
                rooms.append({ r.kind, rect, stretch, lowSide });
            }
        };
        run(WestHall, true, bx - ww, bx, by, sy0);
        run(EastHall, true, bx + W, bx + W + ew, by, sy0);
        run(WestSpine, true, sy1, ny0, bx - ww, wx - half);
        run(WestSpine, false, sy1, ny0, wx + half, bx);
        run(EastSpine, true, sy1, ny0, bx + W, ex - half);
        run(EastSpine, false, sy1, ny0, ex + half, bx + W + ew);
        run(North, true, bx, bx + W, top - D, ny0);
        run(North, false, bx - ww, bx + W + ew, ny1, top);
        // Planned as if the courtyard lay north; a courtyard to the south is its mirror image
        // about the wing's corridor.
        if (plan.courtyardSouth) {
            for (CorridorStretch &p : stretches)
                p.rect = courtyardSide(plan, by, p.rect);
            for (WingRoom &r : rooms) {
                r.rect = courtyardSide(plan, by, r.rect);
                if (!stretches[r.stretch].vertical)
                    r.lowSide = !r.lowSide;
            }
        }

        // Centre-line nodes: a regular step, one in front of every door, and the junctions.
        for (qsizetype i = 0; i < stretches.size(); ++i) {
            CorridorStretch &p = stretches[i];
            const double lo = p.vertical ? p.rect.y0 : p.rect.x0, hi = p.vertical ? p.rect.y1 : p.rect.x1;
            QList<double> at;
            if (p.vertical) {
                for (double v = lo + 2.0; v < hi - 1.0; v += kCorridorStepM)
                    at.append(v);
            } else {
                for (double v = lo + 1.0; v < hi - 0.5; v += kCorridorStepM)
                    at.append(v);
                at.append(hi - 1.0);
            }
            for (const WingRoom &r : std::as_const(rooms)) {
                if (r.stretch == i)
                    at.append(p.vertical ? r.rect.cy() : r.rect.cx());
            }
            if (i == WestHall || i == North)
                at.append(wx);
            if (i == EastHall || i == North)
                at.append(ex);
            std::sort(at.begin(), at.end());
            addCorridorArea(plan, lvl, { p.id, p.rect });
            qint64 prev = 0;
            for (double v : std::as_const(at)) {
                if (!p.along.isEmpty() && v - p.along.last() < 0.5)
                    continue;
                const qint64 id = p.vertical ? addNode(p.centre(), v, lvl.id, NodeRole::Corridor, p.id)
                                             : addNode(v, p.centre(), lvl.id, NodeRole::Corridor, p.id);
                if (prev)
                    addEdge(prev, id, EdgeKind::Corridor, rng);
                p.along.append(v);
                p.nodes.append(id);
                prev = id;
            }
        }
        // Join the stretches into a ring with the wing's corridor.
        addEdge(stretches[WestHall].nodes.last(), ctx.corridorNodes.first(), EdgeKind::Corridor, rng);
        addEdge(ctx.corridorNodes.last(), stretches[EastHall].nodes.first(), EdgeKind::Corridor, rng);
        for (qsizetype spine : { qsizetype(WestSpine), qsizetype(EastSpine) }) {
            const CorridorStretch &s = stretches[spine];
            const CorridorStretch &hall = stretches[spine == WestSpine ? WestHall : EastHall];
            const CorridorStretch &north = stretches[North];
            // The spine's lower end meets whichever corridor runs below it.
            const bool hallBelow = hall.rect.cy() < north.rect.cy();
            const CorridorStretch &below = hallBelow ? hall : north, &above = hallBelow ? north : hall;
            addEdge(below.nearest(s.centre()), s.nodes.first(), EdgeKind::Corridor, rng);
            addEdge(s.nodes.last(), above.nearest(s.centre()), EdgeKind::Corridor, rng);
        }
        // The entrances now open at the ends of the halls.
        for (const CorridorStretch &hall : { stretches[WestHall], stretches[EastHall] }) {
            for (qsizetype i = 0; i < hall.along.size(); ++i) {
                ctx.corridorXs.append(hall.along[i]);
                ctx.corridorNodes.append(hall.nodes[i]);
            }
        }
    }

    struct CorridorRoomArea
    {
        QString id;
        Rect rect;
    };

    // One open corridor area of a level (campus metres), with the name every corridor has.
    void addCorridorArea(const BuildingPlan &plan, const CampusLevel &lvl, const CorridorRoomArea &a)
    {
        CampusRoom corridor;
        corridor.id = a.id;
        corridor.levelId = lvl.id;
        corridor.building = plan.code;
        corridor.kind = RoomKind::Corridor;
        corridor.name = QStringLiteral("Corridor");
        corridor.useType = useTypeOf(RoomKind::Corridor);
        corridor.areaM2 = roundTo(a.rect.area(), 0.01);
        corridor.footprint = ring(a.rect);
        corridor.center = at(a.rect.cx(), a.rect.cy());
        corridor.access = Access::Open;
        m_d.rooms.append(corridor);
    }

    // Places a planned wing room; returns it as placed, valid until the next room is added.
    const CampusRoom &addWingRoom(const BuildingPlan &plan, const CampusLevel &lvl, const CorridorStretch &p,
        const WingRoom &w, int number, CampusRandom &rng)
    {
        const Rect &c = p.rect;
        CampusXY door;
        if (p.vertical)
            door = { w.lowSide ? c.x0 : c.x1, w.rect.cy() };
        else
            door = { w.rect.cx(), w.lowSide ? c.y0 : c.y1 };
        const double along = p.vertical ? door.y : door.x;
        int hall = 0;
        return placeRoom(
            plan, lvl, p.id, w.kind, w.rect, door, p.vertical ? 0 : 90, [&] { return p.nearest(along); },
            number, hall, false, rng);
    }

    // One beacon of the level; `number` counts the level's beacons and makes the minor unique in
    // the building's major (the wing's from 1, the courtyard corridors' from 501). Its mount
    // height and measured power are the two draws it takes from `rng`.
    void addBeacon(const BuildingPlan &plan, const CampusLevel &lvl, int major, int number,
        const BeaconSpot &spot, CampusRandom &rng)
    {
        CampusBeacon b;
        b.uuid = m_d.info.beaconUuid;
        b.major = major;
        b.minor = lvl.index * 1000 + number;
        b.building = plan.code;
        b.levelId = lvl.id;
        b.roomId = spot.roomId;
        b.pos = at(spot.pos.x, spot.pos.y);
        b.mountHeightM = roundTo(rng.uniform(2.3, 2.8), 0.1);
        b.facingDeg = spot.facingDeg;
        b.txPowerDbm = -59 + rng.intIn(-3, 3);
        m_d.beacons.append(b);
    }

    // Beacons along the courtyard corridors, every 10 m on alternating walls; returns the last
    // number given, so that the wings' rooms number on from it.
    int addStretchBeacons(const BuildingPlan &plan, const CampusLevel &lvl,
        const QList<CorridorStretch> &stretches, int major, CampusRandom &rng)
    {
        int n = 500;
        for (const CorridorStretch &p : stretches) {
            const Rect &c = p.rect;
            const double lo = p.vertical ? c.y0 : c.x0, hi = p.vertical ? c.y1 : c.x1;
            bool low = true;
            for (double v = lo + 3.0; v < hi - 1.0; v += kBeaconStepM) {
                const CampusXY pos = p.vertical ? CampusXY { low ? c.x0 + 0.1 : c.x1 - 0.1, v }
                                                : CampusXY { v, low ? c.y0 + 0.1 : c.y1 - 0.1 };
                const double facing = p.vertical ? (low ? 90.0 : 270.0) : (low ? 0.0 : 180.0);
                addBeacon(plan, lvl, major, ++n, { p.id, pos, facing }, rng);
                low = !low;
            }
        }
        return n;
    }

    // A wing room's beacon: on the wall across from its door, halfway along, facing the door.
    static BeaconSpot wingRoomBeaconSpot(const QString &roomId, const WingRoom &w, bool verticalStretch)
    {
        const Rect &r = w.rect;
        if (verticalStretch) // west of the corridor when the door is on its west wall
            return { roomId, { w.lowSide ? r.x0 + 0.1 : r.x1 - 0.1, r.cy() }, w.lowSide ? 90.0 : 270.0 };
        return { roomId, { r.cx(), w.lowSide ? r.y0 + 0.1 : r.y1 - 0.1 }, w.lowSide ? 0.0 : 180.0 };
    }

    qint64 addShaftUnit(const BuildingPlan &plan, const LevelCtx &ctx, const ShaftPlan &s, CampusShaft &rec,
        double bx, double by, CampusRandom &rng)
    {
        const CampusLevel &lvl = *ctx.level;
        const Rect r = s.rect.shifted(bx, by);
        const bool lift = s.kind == ShaftKind::Lift;
        CampusRoom unit;
        unit.id = lvl.id + u'.' + s.id.section(u'.', 1);
        unit.levelId = lvl.id;
        unit.building = plan.code;
        unit.kind = lift ? RoomKind::Lift : RoomKind::Stairs;
        unit.name = s.name;
        unit.useType = useTypeOf(unit.kind);
        unit.areaM2 = roundTo(r.area(), 0.01);
        unit.footprint = ring(r);
        unit.center = at(r.cx(), r.cy());
        unit.access = Access::Open;
        unit.shaftId = s.id;

        // Shaft edges carry no room: stairs and lifts are passages, open to every route.
        const double wallY = s.north ? ctx.corridor.y1 : ctx.corridor.y0;
        const qint64 doorNode = addNode(bx + s.doorX, wallY, lvl.id, NodeRole::Door, unit.id);
        const qint64 unitNode = addNode(r.cx(), r.cy(), lvl.id, NodeRole::Room, unit.id);
        unit.nodeId = unitNode;
        addEdge(nearestCorridorNode(ctx, bx + s.doorX), doorNode, EdgeKind::Corridor, rng);
        addEdge(doorNode, unitNode, EdgeKind::Corridor, rng);

        CampusDoor door;
        door.id = unit.id + QStringLiteral(".D");
        door.roomId = unit.id;
        door.corridorId = ctx.corridorId;
        door.levelId = lvl.id;
        door.pos = at(bx + s.doorX, wallY);
        door.widthM = lift ? 1.1 : 1.4;
        door.wallBearingDeg = 90;
        door.nodeId = doorNode;
        m_d.doors.append(door);
        m_d.rooms.append(unit);
        rec.levelIds.append(lvl.id);
        rec.unitIds.append(unit.id);
        return unitNode;
    }

    void addEntrances(const BuildingPlan &plan, const LevelCtx &ctx, double bx, double by, double W, int col,
        CampusRandom &rng)
    {
        const CampusLevel &lvl = *ctx.level;
        const double y = ctx.corridorY;
        // The west entrance is always step-free; the east one has steps outside in some buildings.
        const bool eastStepFree = !rng.chance(0.4);
        struct Side
        {
            QString suffix, name;
            double wallX, outX;
            int line;
            bool stepFree;
        };
        const std::array<Side, 2> sides { {
            { QStringLiteral("EN1"), QStringLiteral("West entrance"), bx, bx - 3.0, col, true },
            { QStringLiteral("EN2"), QStringLiteral("East entrance"), bx + W, bx + W + 3.0, col + 1,
                eastStepFree },
        } };
        for (const Side &s : sides) {
            CampusEntrance e;
            e.id = plan.code + u'.' + s.suffix;
            e.building = plan.code;
            e.levelId = lvl.id;
            e.name = s.name;
            e.pos = at(s.wallX, y);
            e.stepFree = s.stepFree;
            e.indoorNodeId = addNode(s.wallX, y, lvl.id, NodeRole::Entrance, ctx.corridorId);
            e.outdoorNodeId = addNode(s.outX, y, QStringLiteral("OUT"), NodeRole::Outdoor, {});
            addEdge(nearestCorridorNode(ctx, s.wallX), e.indoorNodeId, EdgeKind::Corridor, rng);
            addEdge(e.indoorNodeId, e.outdoorNodeId, EdgeKind::Entrance, rng);
            m_attach.append({ s.line, y, e.outdoorNodeId, s.stepFree });
            m_d.entrances.append(e);
        }
        Q_UNUSED(by);
    }

    void addPois(
        const BuildingPlan &plan, const LevelCtx &ctx, double bx, double by, double W, CampusRandom &rng)
    {
        const CampusLevel &lvl = *ctx.level;
        int n = 0;
        auto poi = [&](const QString &kind, const QString &name, double x, double y) {
            CampusPoi p;
            p.id = lvl.id + QStringLiteral(".P%1").arg(++n);
            p.kind = kind;
            p.name = name;
            p.levelId = lvl.id;
            p.building = plan.code;
            p.roomId = ctx.corridorId;
            p.pos = at(x, y);
            m_d.pois.append(p);
        };
        const double y = ctx.corridorY;
        if (lvl.verticalOrder == 0) {
            poi(QStringLiteral("info"), QStringLiteral("Information %1").arg(plan.code), bx + 3.0, y + 0.8);
            poi(QStringLiteral("defibrillator"), QStringLiteral("Defibrillator"), bx + 1.5, y - 1.0);
        }
        poi(QStringLiteral("printer"), QStringLiteral("Printer %1 %2").arg(plan.code, lvl.name),
            bx + roundTo(rng.uniform(6, W - 6), 0.1), y - 0.9);
        if (plan.flavour == Flavour::Science && lvl.verticalOrder >= 0)
            poi(QStringLiteral("water"), QStringLiteral("Water fountain"), bx + W / 2, y + 0.9);
        Q_UNUSED(by);
    }

    void addBeacons(const BuildingPlan &plan, const LevelCtx &ctx, int major, double bx, double by, double W,
        double D, CampusRandom &rng)
    {
        const CampusLevel &lvl = *ctx.level;
        int n = 0;
        auto beacon = [&](const QString &roomId, double x, double y, double facing) {
            addBeacon(plan, lvl, major, ++n, { roomId, { x, y }, facing }, rng);
        };
        // Corridor walls, alternating sides, 0.1 m off the wall.
        bool south = true;
        for (double x = 3.0; x < W - 1.0; x += kBeaconStepM) {
            const double y = south ? ctx.corridor.y0 + 0.1 : ctx.corridor.y1 - 0.1;
            beacon(ctx.corridorId, bx + x, y, south ? 0.0 : 180.0);
            south = !south;
        }
        // Large rooms get one on their outer wall.
        for (const CampusRoom *room : roomsOfLevel(lvl.id)) {
            if (!hasRoomBeacon(room->kind))
                continue;
            const CampusXY c = m_frame.toXY(room->center);
            const bool north = c.y > ctx.corridorY;
            const double y = north ? by + D - 0.1 : by + 0.1;
            beacon(room->id, c.x, y, north ? 180.0 : 0.0);
        }
    }

    // Rooms large enough, or sat in long enough, for a beacon of their own besides the corridor's.
    static bool hasRoomBeacon(RoomKind kind)
    {
        return kind == RoomKind::Lecture || kind == RoomKind::Canteen || kind == RoomKind::Library
            || kind == RoomKind::Study;
    }

    QList<const CampusRoom *> roomsOfLevel(const QString &levelId) const
    {
        QList<const CampusRoom *> out;
        for (auto it = m_d.rooms.crbegin(); it != m_d.rooms.crend() && it->levelId == levelId; ++it)
            out.prepend(&*it);
        return out;
    }

    // ---- outdoor paths -----------------------------------------------------------------------

    struct Attach
    {
        int line; // vertical path line index
        double y; // campus y where the entrance meets it
        qint64 node; // outdoor node in front of the entrance
        bool stepFree;
    };

    qint64 pathNode(double x, double y)
    {
        const auto key = std::make_pair(qint64(std::llround(x * 100)), qint64(std::llround(y * 100)));
        const auto it = m_pathNodes.find(key);
        if (it != m_pathNodes.end())
            return it->second;
        const qint64 id = addNode(x, y, QStringLiteral("OUT"), NodeRole::Outdoor, {});
        m_pathNodes.emplace(key, id);
        return id;
    }

    // A lattice of paths in the gaps between buildings: vertical lines west of every column and
    // east of the last, horizontal lines south of every row and north of the last.
    void buildOutdoor()
    {
        CampusRandom rng = CampusRandom(m_seed).fork(2);
        // Path lines run midway between the outlines of neighbouring columns (rows), and half a
        // gap outside the outermost ones, so no path crosses a building that outgrew its plot.
        auto between = [&](int k, bool vertical) {
            double before = -INFINITY, after = INFINITY;
            for (const Outline &o : std::as_const(m_outlines)) {
                const int at = vertical ? o.col : o.row;
                if (at == k - 1)
                    before = std::max(before, vertical ? o.rect.x1 : o.rect.y1);
                if (at == k)
                    after = std::min(after, vertical ? o.rect.x0 : o.rect.y0);
            }
            if (std::isfinite(before) && std::isfinite(after))
                return (before + after) / 2;
            return std::isfinite(after) ? after - kGapM / 2 : before + kGapM / 2;
        };
        auto lineX = [&](int c) { return between(c, true); };
        auto lineY = [&](int r) { return between(r, false); };
        const double yBottom = lineY(0);
        const double yTop = lineY(m_rows);
        const double xLeft = lineX(0);
        const double xRight = lineX(m_cols);

        for (int c = 0; c <= m_cols; ++c) {
            QList<double> ys;
            for (double y = yBottom; y < yTop; y += kOutdoorStepM)
                ys.append(y);
            for (int r = 0; r <= m_rows; ++r)
                ys.append(lineY(r));
            for (const Attach &a : std::as_const(m_attach)) {
                if (a.line == c)
                    ys.append(a.y);
            }
            chain(lineX(c), ys, true, rng);
        }
        for (int r = 0; r <= m_rows; ++r) {
            QList<double> xs;
            for (double x = xLeft; x < xRight; x += kOutdoorStepM)
                xs.append(x);
            for (int c = 0; c <= m_cols; ++c)
                xs.append(lineX(c));
            chain(lineY(r), xs, false, rng);
        }
        for (const Attach &a : std::as_const(m_attach)) {
            const qint64 on = pathNode(lineX(a.line), a.y);
            addEdge(a.node, on, a.stepFree ? EdgeKind::Path : EdgeKind::StepsOut, rng);
        }

        // Bike parking by every building's west entrance line, one bus stop at the south-west corner.
        int n = 0;
        auto poi = [&](const QString &kind, const QString &name, double x, double y) {
            CampusPoi p;
            p.id = QStringLiteral("OUT.P%1").arg(++n);
            p.kind = kind;
            p.name = name;
            p.levelId = QStringLiteral("OUT");
            p.pos = at(x, y);
            m_d.pois.append(p);
        };
        poi(QStringLiteral("bus"), QStringLiteral("Bus stop Campus Tavrin"), xLeft - 2.0, yBottom - 2.0);
        for (const CampusBuilding &b : std::as_const(m_d.buildings)) {
            const CampusXY c = m_frame.toXY(b.footprint.first());
            poi(QStringLiteral("bike"), QStringLiteral("Bike parking %1").arg(b.code), c.x - kGapM / 2 + 2.0,
                c.y + 2.0);
        }
    }

    void chain(double fixed, QList<double> coords, bool vertical, CampusRandom &rng)
    {
        std::sort(coords.begin(), coords.end());
        qint64 prev = 0;
        double last = -INFINITY;
        for (double v : std::as_const(coords)) {
            if (v - last < 0.01)
                continue;
            last = v;
            const qint64 id = vertical ? pathNode(fixed, v) : pathNode(v, fixed);
            if (prev && prev != id)
                addEdge(prev, id, EdgeKind::Path, rng);
            prev = id;
        }
    }

    CampusData m_d;
    CampusFrame m_frame;
    quint64 m_seed;
    int m_scale;
    QList<CampusXY> m_nodeXY; // campus metres of node id - 1, before rounding
    QList<Attach> m_attach;
    struct Outline
    {
        int col;
        int row;
        Rect rect;
    };
    QList<Outline> m_outlines; // every building's outline, with its plot's column and row
    std::map<std::pair<qint64, qint64>, qint64> m_pathNodes;
    double m_cellW = 0, m_cellH = 0, m_x0 = 0, m_y0 = 0;
    int m_cols = 1, m_rows = 1;
    int m_hallCounter = 0;
    QStringList m_labsOnLevel; // lab names given on the level being built
    int m_studyRoomsOnLevel = 0; // study rooms drawn on the level being built
};

} // namespace

CampusData CampusGenerator::generateData(const CampusOptions &options)
{
    return Builder(options).build();
}

CampusModel CampusGenerator::generate(const CampusOptions &options)
{
    return CampusModel(generateData(options));
}

} // namespace qvn::campus
