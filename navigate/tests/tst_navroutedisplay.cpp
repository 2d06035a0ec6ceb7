// SPDX-License-Identifier: MIT
// The route display rules: stairs and lift markers, the units under them, outdoor segments,
// building codes and the texts of a refused route request; tables for the edge cases and
// properties on random routes and random simple polygons.
#include "core/failuretext.h"
#include "navigate/navroutedisplay.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;
using Role = NavRouteTransition::Role;
using Unit = NavRouteDisplay::Unit;

namespace {

// Origin of all test geometry. The tests think in metres from here, and the helpers below turn
// those into degrees, so a row can state a distance such as 2.9 m directly.
constexpr double kDisplayLon0 = 7.437;
constexpr double kDisplayLat0 = 46.95;

/// The point `east` and `north` metres from the test origin (the display's own scales).
NavLonLat displayAt(double east, double north)
{
    // A degree of longitude shrinks with the cosine of the latitude: here it is about 111320 *
    // 0.683, or 76 km, so 10 m east is roughly 0.00013 degrees.
    return { kDisplayLon0 + east / (111320 * std::cos(kDisplayLat0 * std::numbers::pi / 180)),
        kDisplayLat0 + north / 110574 };
}

// Legs carry their points as number lists, longitude first. Swapping the two would still compile
// and put each point somewhere else entirely.
QList<double> pt(double east, double north = 0)
{
    const NavLonLat p = displayAt(east, north);
    return { p.lon, p.lat };
}

// Reads two numbers without checking the length, so it must not be given the one-number point that
// a row of transitions_data uses.
NavLonLat ll(const QList<double> &p)
{
    return { p[0], p[1] };
}

// Fields not listed here keep the defaults of RouteLegDTO. An absent level or shaft is passed as
// nullopt, which the rules treat differently from a present value.
RouteLegDTO displayLeg(const QString &kind, const std::optional<QString> &level,
    const QList<QList<double>> &coords, std::optional<int> shaft = std::nullopt,
    std::optional<QString> unitFrom = std::nullopt, std::optional<QString> unitTo = std::nullopt)
{
    RouteLegDTO l;
    l.kind = kind;
    l.levelId = level;
    l.coords = coords;
    l.shaft = shaft;
    l.unitFrom = unitFrom;
    l.unitTo = unitTo;
    return l;
}

// The order of the arguments is the order of the aggregate: the marker's own level comes first,
// then the level at the other end of the ride. An absent `up` means that the direction is not
// known.
NavRouteTransition marker(const QString &kind, Role role, const std::optional<QString> &level,
    const std::optional<QString> &other, std::optional<bool> up, const QList<double> &p,
    const std::optional<QString> &unit = std::nullopt)
{
    return { kind, role, level, other, up, ll(p), unit };
}

// Knows three levels only. Ids such as "9" or "3" give nullopt, which is how the tests get a ride
// whose direction can't be told.
const NavRouteDisplay::LevelOrder kOrders = [](const QString &id) -> std::optional<int> {
    static const QHash<QString, int> orders { { "E", 0 }, { "1", 1 }, { "2", 2 } };
    return orders.contains(id) ? std::optional(orders.value(id)) : std::nullopt;
};

/// A square ring of side `side` metres with its south-west corner at (east, north).
QList<NavLonLat> square(double east, double north, double side)
{
    // The ring is left open: the first corner is not repeated at the end, so whoever walks it has
    // to close it from the last vertex back to the first.
    return { displayAt(east, north), displayAt(east + side, north), displayAt(east + side, north + side),
        displayAt(east, north + side) };
}

/// Metres east and north of `origin` in the display's projection around it.
QPointF project(NavLonLat v, NavLonLat origin)
{
    // The result is relative to `origin`, which itself lands on (0, 0). The distance and angle
    // helpers rely on this: they measure from zero and never see the point.
    return { (v.lon - origin.lon) * std::cos(origin.lat * std::numbers::pi / 180) * 111320,
        (v.lat - origin.lat) * 110574 };
}

/// Winding number of the ring around the point, by summed angles (any affine frame will do).
int windingNumber(const QList<NavLonLat> &ring, NavLonLat p)
{
    // Adds the signed angle under which the point sees each edge. From the middle of a square that
    // is four times a quarter turn, together 2 pi, so 1; from outside the angles cancel to 0.
    double total = 0;
    for (qsizetype k = 0; k < ring.size(); ++k) {
        const QPointF a = project(ring[k], p);
        // The modulo supplies the closing edge. Without it the angles would not add up to whole
        // turns.
        const QPointF b = project(ring[(k + 1) % ring.size()], p);
        total += std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y());
    }
    // Rounding removes the floating-point noise of the sum. A clockwise ring gives -1, so callers
    // have to test for nonzero, not for 1.
    return int(std::lround(total / (2 * std::numbers::pi)));
}

/// Distance to the segment by dense sampling, then golden-section refinement around the best
/// sample (the distance along a segment is convex).
double sampledDistance(QPointF a, QPointF b)
{
    // Within this function the name hides the outer displayAt: it takes a fraction along the
    // segment, 0 at `a` and 1 at `b`, and gives the distance from there to (0, 0).
    const auto displayAt
        = [&](double t) { return std::hypot(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y())); };
    constexpr int kSamples = 400;
    int bestK = 0;
    for (int k = 1; k <= kSamples; ++k)
        bestK = displayAt(double(k) / kSamples) < displayAt(double(bestK) / kSamples) ? k : bestK;
    // The minimum lies between the neighbours of the best sample. With bestK 100 the search runs
    // from 99/400 = 0.2475 to 101/400 = 0.2525; at either end of the segment it is cut off at 0 or
    // 1.
    double lo = std::max(0.0, double(bestK - 1) / kSamples);
    double hi = std::min(1.0, double(bestK + 1) / kSamples);
    for (int step = 0; step < 200; ++step) {
        // If m1 is nearer, the minimum can't lie beyond m2 and hi moves there; otherwise lo moves
        // up to m1. Each step keeps about 0.618 of the interval, so 200 steps go far below what a
        // double can resolve.
        const double m1 = lo + (hi - lo) * 0.382;
        const double m2 = lo + (hi - lo) * 0.618;
        (displayAt(m1) < displayAt(m2) ? hi : lo) = displayAt(m1) < displayAt(m2) ? m2 : m1;
    }
    // The segment's ends are tried as well, so that a nearest point at a vertex is met exactly
    // instead of only approached.
    return std::min({ displayAt(lo), displayAt(hi), displayAt(0), displayAt(1) });
}

/// A random simple (star-shaped) polygon around (cx, cy) metres, 3 to 20 vertices.
QList<NavLonLat> randomPolygon(QRandomGenerator &random, double cx, double cy)
{
    const int n = 3 + random.bounded(18);
    QList<double> angles;
    for (int k = 0; k < n; ++k)
        angles << random.bounded(2 * std::numbers::pi);
    // The vertices are joined in order of their angle. In random order the edges would jump back
    // and forth across the ring.
    std::sort(angles.begin(), angles.end());
    QList<NavLonLat> ring;
    for (double angle : angles) {
        // The radius lies between 2 and 22 m, so no vertex falls on the centre and rings come out
        // deeply notched.
        const double r = 2 + random.bounded(20.0);
        ring << displayAt(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return ring;
}

/// `unitAt` as plainly as it can be written: every unit of a group, in order.
std::optional<QString> referenceUnitAt(
    const QList<Unit> &units, const std::optional<QString> &kind, NavLonLat p, double radiusM)
{
    QList<QList<Unit>> groups;
    // Units of the wanted kind form the first group and all others the second. As a group is
    // searched completely before the next one, a stairs unit within the radius beats a corridor
    // that contains the point. Without a kind there is a single group in list order.
    if (kind) {
        groups.resize(2);
        for (const Unit &u : units)
            groups[u.typeKey == *kind ? 0 : 1].append(u);
    } else {
        groups.append(units);
    }
    for (const QList<Unit> &group : groups) {
        // Containment is settled for the whole group before any distance is looked at, and the
        // first containing unit wins.
        for (const Unit &u : group) {
            for (const auto &ring : u.rings) {
                if (NavRouteDisplay::ringContains(ring, p))
                    return u.id;
            }
        }
        // The best distance starts at the radius and the comparison is `<=`, so a unit exactly at
        // the radius still counts and the later of two equally near units wins. A unit without
        // rings stays at infinity and can't be picked with a finite radius.
        std::optional<QString> candidate;
        double best = radiusM;
        for (const Unit &u : group) {
            double d = std::numeric_limits<double>::infinity();
            for (const auto &ring : u.rings)
                d = std::min(d, NavRouteDisplay::ringDistance(ring, p));
            if (d <= best) {
                candidate = u.id;
                best = d;
            }
        }
        if (candidate)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

// Slots paired with a _data slot run once per row of its table; the others build their own input.
// The random tests use fixed seeds, so a failure comes back on the next run, and they check
// against the slow, plain reference functions above or against properties that hold for every
// route.
class TestNavRouteDisplay : public QObject
{
    Q_OBJECT
private slots:
    void transitions_data()
    {
        QTest::addColumn<QList<RouteLegDTO>>("legs");
        QTest::addColumn<QList<NavRouteTransition>>("want");
        // Corridors and rides are laid out on one line to the east, given by where they begin and
        // end in metres, so each expected marker can be read off as pt() of a ride's first or last
        // number.
        const auto corridor = [](const QString &level, double from, double to) {
            return displayLeg("corridor", level, { pt(from), pt(to) });
        };
        const auto ride = [](const QString &kind, const QString &level, double from, double to,
                              std::optional<int> shaft = std::nullopt) {
            return displayLeg(kind, level, { pt(from), pt(to) }, shaft);
        };
        QTest::newRow("no legs") << QList<RouteLegDTO> {} << QList<NavRouteTransition> {};
        // The enter marker stands at the first point of the stairs and takes unitFrom, the exit at
        // the last point with unitTo. The exit looks back from "1" to "E", so its direction is
        // down although the ride goes up.
        QTest::newRow("stairs up, units named")
            << QList { corridor("E", 0, 20), displayLeg("stairs", "E", { pt(20), pt(21) }, 1, "S.E", "S.1"),
                   corridor("1", 21, 40) }
            << QList { marker("stairs", Role::enter, "E", "1", true, pt(20), "S.E"),
                   marker("stairs", Role::exit, "1", "E", false, pt(21), "S.1") };
        // Both lift legs join into one ride from 20 to 22 m. Level "1" in the middle leaves no
        // marker, and the destination "2" is read from the corridor after the ride.
        QTest::newRow("same shaft is one ride")
            << QList { corridor("E", 0, 20), ride("lift", "E", 20, 21, 3), ride("lift", "1", 21, 22, 3),
                   corridor("2", 22, 40) }
            << QList { marker("lift", Role::enter, "E", "2", true, pt(20)),
                   marker("lift", Role::exit, "2", "E", false, pt(22)) };
        // An absent shaft number is no evidence of a change, so it joins with shaft 3 just as an
        // equal number would.
        QTest::newRow("one shaft absent is one ride")
            << QList { corridor("E", 0, 20), ride("lift", "E", 20, 21, 3), ride("lift", "1", 21, 22),
                   corridor("2", 22, 40) }
            << QList { marker("lift", Role::enter, "E", "2", true, pt(20)),
                   marker("lift", Role::exit, "2", "E", false, pt(22)) };
        // Shafts 3 and 4 make two rides. The first gets its destination from the next leg, which
        // here is itself a lift leg on "1".
        QTest::newRow("other shaft starts a ride")
            << QList { corridor("E", 0, 20), ride("lift", "E", 20, 21, 3), ride("lift", "1", 25, 26, 4),
                   corridor("2", 26, 40) }
            << QList { marker("lift", Role::enter, "E", "1", true, pt(20)),
                   marker("lift", Role::exit, "1", "E", false, pt(21)),
                   marker("lift", Role::enter, "1", "2", true, pt(25)),
                   marker("lift", Role::exit, "2", "1", false, pt(26)) };
        // Different kinds don't join even when they follow each other directly. Orders fall from 2
        // to 0, so both enter markers point down and both exits up.
        QTest::newRow("stairs then lift") << QList { corridor("2", 0, 20), ride("stairs", "2", 20, 21),
            ride("lift", "1", 30, 31), corridor("E", 31, 40) }
                                          << QList { marker("stairs", Role::enter, "2", "1", false, pt(20)),
                                                 marker("stairs", Role::exit, "1", "2", true, pt(21)),
                                                 marker("lift", Role::enter, "1", "E", false, pt(30)),
                                                 marker("lift", Role::exit, "E", "1", true, pt(31)) };
        // The entry at 2.9 m is too close to the route's start and is dropped; the exit at 10 m is
        // far from both ends and stays. A ride can thus be left with one marker.
        QTest::newRow("entry near the start") << QList { corridor("E", 0, 2.9), ride("stairs", "E", 2.9, 10),
            corridor("1", 10, 40) } << QList { marker("stairs", Role::exit, "1", "E", false, pt(10)) };
        // 3.05 instead of exactly 3 keeps the row clear of rounding at the limit.
        QTest::newRow("entry 3 m from the start")
            << QList { corridor("E", 0, 3.05), ride("stairs", "E", 3.05, 10), corridor("1", 10, 40) }
            << QList { marker("stairs", Role::enter, "E", "1", true, pt(3.05)),
                   marker("stairs", Role::exit, "1", "E", false, pt(10)) };
        // The exit at 30 m is only 2 m before the end of the route at 32 m.
        QTest::newRow("exit near the end") << QList { corridor("E", 0, 20), ride("stairs", "E", 20, 30),
            corridor("1", 30, 32) } << QList { marker("stairs", Role::enter, "E", "1", true, pt(20)) };
        // With no leg after the ride there is no destination level, hence neither a direction nor
        // an exit.
        QTest::newRow("ride ends the route")
            << QList { corridor("E", 0, 20), ride("lift", "E", 20, 30) }
            << QList { marker("lift", Role::enter, "E", std::nullopt, std::nullopt, pt(20)) };
        // "9" has no order, so both markers appear with their levels but without a direction.
        QTest::newRow("one level known")
            << QList { corridor("E", 0, 20), ride("stairs", "E", 20, 21), corridor("9", 21, 40) }
            << QList { marker("stairs", Role::enter, "E", "9", std::nullopt, pt(20)),
                   marker("stairs", Role::exit, "9", "E", std::nullopt, pt(21)) };
        // The ride comes out where it went in, as far as levels go. The entry remains without a
        // direction, and an exit would have no change of level to show.
        QTest::newRow("same level: no exit")
            << QList { corridor("E", 0, 20), ride("stairs", "E", 20, 21), corridor("E", 21, 40) }
            << QList { marker("stairs", Role::enter, "E", "E", std::nullopt, pt(20)) };
        // The stairs have no level while the corridor after them does. That counts as a change and
        // gives an exit, but an absent level has no order, so no direction.
        QTest::newRow("absent level differs from a present one")
            << QList { corridor("E", 0, 20), displayLeg("stairs", std::nullopt, { pt(20), pt(21) }),
                   corridor("1", 21, 40) }
            << QList { marker("stairs", Role::enter, std::nullopt, "1", std::nullopt, pt(20)),
                   marker("stairs", Role::exit, "1", std::nullopt, std::nullopt, pt(21)) };
        QTest::newRow("kinds are case-sensitive")
            << QList { corridor("E", 0, 20), ride("Stairs", "E", 20, 21), corridor("1", 21, 40) }
            << QList<NavRouteTransition> {};
        // The route's first point lacks a latitude, so the start counts as unknown. Had the next
        // point, 1 m east, been used in its place, the entry there would have been dropped as too
        // close.
        QTest::newRow("a one-number start is no start")
            << QList { displayLeg("corridor", "E", { { kDisplayLon0 }, pt(1) }), ride("stairs", "E", 1, 2),
                   corridor("1", 2, 40) }
            << QList { marker("stairs", Role::enter, "E", "1", true, pt(1)),
                   marker("stairs", Role::exit, "1", "E", false, pt(2)) };
        // One end of the stairs has a NaN longitude, the other lies far outside the range of
        // degrees, so the ride loses both of its markers.
        QTest::newRow("unusable marker points are skipped") << QList { corridor("E", 0, 20),
            displayLeg("stairs", "E", { { NAN, kDisplayLat0 }, { 1e9, 1e9 } }), corridor("1", 21, 40) }
                                                            << QList<NavRouteTransition> {};
    }
    void transitions()
    {
        QFETCH(QList<RouteLegDTO>, legs);
        QFETCH(QList<NavRouteTransition>, want);
        // Whole lists are compared, so a surplus, missing or reordered marker fails the row as
        // surely as a wrong field.
        QCOMPARE(NavRouteDisplay::transitions(legs, kOrders), want);
    }

    // With an empty order the markers must keep `up` absent, even for the ride from "E" to "1"
    // that kOrders would call up.
    void transitionsWithoutOrder()
    {
        const QList legs { displayLeg("corridor", "E", { pt(0), pt(20) }),
            displayLeg("lift", "E", { pt(20), pt(21) }), displayLeg("corridor", "1", { pt(21), pt(40) }) };
        for (const NavRouteTransition &t : NavRouteDisplay::transitions(legs, {}))
            QVERIFY(!t.up);
    }

    // Random routes: every exit stands on the level of the leg after its ride, never where the
    // ride started, and the markers come in route order.
    void transitionsOnRandomRoutes()
    {
        QRandomGenerator random(20261213);
        // Stairs and lift are listed twice, so four of six draws are rides and neighbouring rides
        // that may join are frequent.
        const QStringList kinds { "corridor", "stairs", "lift", "outdoor", "stairs", "lift" };
        // "3" is unknown to kOrders and nullopt is no level at all, so unordered and absent levels
        // turn up among the ordered ones.
        const QList<std::optional<QString>> levels { "E", "1", "2", "3", std::nullopt };
        for (int round = 0; round < 500; ++round) {
            QList<RouteLegDTO> legs;
            double east = 0;
            const int n = random.bounded(1, 12);
            for (int k = 0; k < n; ++k) {
                QList<QList<double>> coords;
                // A leg gets 0 to 3 points, so empty legs and legs with a single point occur too.
                // Each point lies at least 1 m east of the one before, which keeps them unique and
                // lets a marker be traced back to its leg.
                for (int c = random.bounded(0, 4); c > 0; --c)
                    coords << pt(east += 1 + random.bounded(8.0), round);
                // Draws -1 to 2, where -1 stands for no shaft number.
                const int shaft = random.bounded(-1, 3);
                legs << displayLeg(kinds[random.bounded(int(kinds.size()))],
                    levels[random.bounded(int(levels.size()))], coords,
                    shaft < 0 ? std::nullopt : std::optional(shaft));
            }
            qsizetype lastLeg = -1;
            for (const NavRouteTransition &t : NavRouteDisplay::transitions(legs, kOrders)) {
                // Points are unique along the route, so a marker names its leg.
                qsizetype k = 0;
                const auto legOf = [&](bool first) {
                    for (k = 0; k < legs.size(); ++k) {
                        const auto &c = legs[k].coords;
                        if (!c.isEmpty() && ll(first ? c.first() : c.last()) == t.coordinate)
                            return k;
                    }
                    return qsizetype(-1);
                };
                // An enter marker stands at the first point of its leg, an exit at the last point.
                // A result of -1 would mean that the marker stands on no such point of the route.
                k = legOf(t.role == Role::enter);
                QVERIFY(k >= 0);
                QCOMPARE(legs[k].kind, t.kind);
                // Equality is allowed because a ride of one leg gives its entry and its exit the
                // same index.
                QVERIFY(k >= lastLeg);
                lastLeg = k;
                if (t.role == Role::exit) {
                    QVERIFY(k + 1 < legs.size());
                    // For an exit, k is the last leg of the ride, so the leg after it says where
                    // one steps out.
                    QCOMPARE(t.levelId, legs[k + 1].levelId);
                    QVERIFY(t.levelId != t.otherLevelId);
                } else {
                    QCOMPARE(t.levelId, legs[k].levelId);
                }
            }
        }
    }

    void roleTextsAndEquality()
    {
        QCOMPARE(NavRouteTransition::roleFromText("enter"), std::optional(Role::enter));
        QCOMPARE(NavRouteTransition::roleFromText("exit"), std::optional(Role::exit));
        // The text must match exactly; a capital letter gives no role instead of a guess.
        QVERIFY(!NavRouteTransition::roleFromText("Exit"));
        QCOMPARE(NavRouteTransition::roleText(Role::exit), QStringLiteral("exit"));
        const NavRouteTransition a = marker("lift", Role::enter, "E", "1", true, { 0.0, 0.0 });
        NavRouteTransition b = a;
        // 0.0 and -0.0 compare equal although their bits differ, so the hash must not be taken
        // from the raw bits, or equal markers would get lost in a QSet or QHash.
        b.coordinate.lon = -0.0;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // A unit holding a null string is still a unit that is present, so it differs from an
        // absent one, and here the hash has to tell them apart as well.
        b.unit = QString();
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    void unitAt_data()
    {
        QTest::addColumn<QList<Unit>>("units");
        QTest::addColumn<std::optional<QString>>("kind");
        QTest::addColumn<std::optional<QString>>("want");
        // The point is the test origin.
        const Unit corridor { "corridor", "corridor", { square(-5, -5, 10) } };
        // Both squares contain the test origin: the corridor reaches 5 m to each side, the stairs
        // 1 m. Which one is found is then decided by kind and list order alone.
        const Unit stairs { "stairs", "stairs", { square(-1, -1, 2) } };
        QTest::newRow("kind before an earlier room")
            << QList { corridor, stairs } << std::optional<QString>("stairs")
            << std::optional<QString>("stairs");
        QTest::newRow("without kind the first containing")
            << QList { corridor, stairs } << std::optional<QString>() << std::optional<QString>("corridor");
        // There is no lift in the list, so the search goes on to the other kinds and takes the
        // first one around the point.
        QTest::newRow("other kinds when none of the kind") << QList { corridor,
            stairs } << std::optional<QString>("lift") << std::optional<QString>("corridor");
        // The square's west edge runs 0.9 m east of the point, within the radius of 1 m that
        // unitAt() passes; the next row moves it to 1.1 m and finds nothing.
        QTest::newRow("lift 0.9 m away") << QList { Unit { "lift", "lift", { square(0.9, -1, 2) } } }
                                         << std::optional<QString>("lift") << std::optional<QString>("lift");
        QTest::newRow("lift 1.1 m away") << QList { Unit { "lift", "lift", { square(1.1, -1, 2) } } }
                                         << std::optional<QString>("lift") << std::optional<QString>();
        QTest::newRow("equally near: the later")
            << QList { Unit { "first", "lift", { square(0.5, -1, 2) } },
                   Unit { "second", "lift", { square(0.5, -1, 2) } } }
            << std::optional<QString>("lift") << std::optional<QString>("second");
        // The first lift's edge is 0.2 m away and the edge of the second 3 m, yet the second
        // contains the point, and containment is decided before distance.
        QTest::newRow("inside beats nearer edge") << QList {
            Unit { "near", "lift", { square(0.2, -1, 2) } }, Unit { "around", "lift", { square(-3, -3, 6) } }
        } << std::optional<QString>("lift") << std::optional<QString>("around");
        QTest::newRow("inside one of several rings")
            << QList { Unit { "two", "stairs", { square(20, 20, 2), square(-1, -1, 2) } } }
            << std::optional<QString>("stairs") << std::optional<QString>("two");
        // Two vertices enclose no area, but the line between them passes 0.5 m north of the point,
        // so the unit is found by distance.
        QTest::newRow("a two-vertex ring is near, not around")
            << QList { Unit { "line", "lift", { { displayAt(-0.5, 0.5), displayAt(0.5, 0.5) } } } }
            << std::optional<QString>("lift") << std::optional<QString>("line");
        QTest::newRow("no rings, never") << QList { Unit { "bare", "lift", {} } }
                                         << std::optional<QString>("lift") << std::optional<QString>();
    }
    void unitAt()
    {
        QFETCH(QList<Unit>, units);
        QFETCH(std::optional<QString>, kind);
        QFETCH(std::optional<QString>, want);
        QCOMPARE(NavRouteDisplay::unitAt(units, kind, displayAt(0, 0), 1), want);
    }

    void unitIds()
    {
        const QList<Unit> units { { "S-E", "stairs", { square(-1, -1, 2) } },
            { "L-E", "lift", { square(9, -1, 2) } } };
        // On level "E" the first two markers find S-E and L-E, the third finds S-E again and adds
        // nothing, and the fourth has no unit within reach. The fifth is on another level. The
        // last brings its own unit id, which is taken as it is although `units` doesn't hold it.
        const QList<NavRouteTransition> markers { marker("stairs", Role::enter, "E", "1", true, pt(0)),
            marker("lift", Role::exit, "E", "1", false, pt(10)),
            marker("stairs", Role::exit, "E", "2", false, pt(0.5)),
            marker("lift", Role::enter, "E", "1", true, pt(30)),
            marker("lift", Role::enter, "1", "E", false, pt(10)),
            marker("stairs", Role::enter, "E", "1", true, pt(50), "S-named") };
        QCOMPARE(NavRouteDisplay::unitIds(markers, QString("E"), units),
            (QStringList { "S-E", "L-E", "S-named" }));
        QCOMPARE(NavRouteDisplay::unitIds(markers, std::nullopt, units), QStringList {});
        // "2" occurs only as the other level of a marker, and that doesn't put the marker on that
        // level.
        QCOMPARE(NavRouteDisplay::unitIds(markers, QString("2"), units), QStringList {});
    }

    // Random simple polygons: the ray test agrees with the winding number, and the distance to
    // the ring with dense sampling, and `unitAt` with both.
    void randomPolygons()
    {
        QRandomGenerator random(42);
        for (int round = 0; round < 300; ++round) {
            const QList<NavLonLat> ring = randomPolygon(random, 0, 0);
            for (int k = 0; k < 20; ++k) {
                // Points fall within 30 m of the centre to each side while vertices reach 22 m at
                // most, so both inside and outside points come up.
                const NavLonLat p = displayAt(random.bounded(60.0) - 30, random.bounded(60.0) - 30);
                double sampled = std::numeric_limits<double>::infinity();
                // The distance to the ring is the smallest over all edges, including the closing
                // one from the last vertex to the first.
                for (qsizetype e = 0; e < ring.size(); ++e)
                    sampled = std::min(sampled,
                        sampledDistance(project(ring[e], p), project(ring[(e + 1) % ring.size()], p)));
                const double distance = NavRouteDisplay::ringDistance(ring, p);
                QVERIFY2(
                    std::abs(distance - sampled) <= 1e-6, qPrintable(QString::number(distance - sampled)));
                if (distance < 1e-6)
                    continue; // on an edge: either answer is right
                const bool inside = windingNumber(ring, p) != 0;
                QCOMPARE(NavRouteDisplay::ringContains(ring, p), inside);
                // The single unit is of the wanted kind, so it has to be found when the point is
                // inside the ring or at most 1 m from it, and at no other time.
                const std::optional<QString> want
                    = inside || distance <= 1 ? std::optional<QString>("u") : std::nullopt;
                QCOMPARE(NavRouteDisplay::unitAt({ { "u", "lift", { ring } } }, QString("lift"), p, 1), want);
            }
        }
    }

    // Floors of many units, large and small, overlapping, some without rings or with an
    // unusable vertex: the lookup answers as a scan of every unit would.
    void unitAtOnRandomFloors()
    {
        QRandomGenerator random(7);
        const QStringList kinds { "stairs", "lift", "office" };
        for (int round = 0; round < 40; ++round) {
            QList<Unit> units;
            for (int u = 0; u < 80; ++u) {
                Unit unit { QStringLiteral("u%1").arg(u), kinds[random.bounded(3)], {} };
                // About one unit in twenty has no rings. For the rest the integer division gives 0
                // for draws below 90 and 1 from 90 on, so one in ten gets a second ring.
                const int rings = random.bounded(100) < 5 ? 0 : 1 + random.bounded(100) / 90;
                for (int r = 0; r < rings; ++r) {
                    // A few squares are 60 m wide and overlap many of the small ones, so the order
                    // of units in the list matters for the answer.
                    const double size = random.bounded(100) < 5 ? 60 : 1 + random.bounded(4.0);
                    unit.rings << square(random.bounded(120.0) - 60, random.bounded(120.0) - 60, size);
                }
                // A NaN vertex must not disturb the lookup of the other units on the floor.
                if (random.bounded(100) < 2 && !unit.rings.isEmpty())
                    unit.rings.first()[0].lon = NAN;
                units << unit;
            }
            for (int k = 0; k < 50; ++k) {
                const NavLonLat p = displayAt(random.bounded(140.0) - 70, random.bounded(140.0) - 70);
                const std::optional<QString> kind
                    = random.bounded(4) == 0 ? std::nullopt : std::optional(kinds[random.bounded(3)]);
                // Every tenth point uses 6 m, wide enough for several units to compete by
                // distance, where 1 m would often leave one or none.
                const double radius = k % 10 == 0 ? 6.0 : 1.0;
                QCOMPARE(
                    NavRouteDisplay::unitAt(units, kind, p, radius), referenceUnitAt(units, kind, p, radius));
            }
        }
    }

    void ringDistanceEdgeCases()
    {
        // An empty ring is infinitely far away, so no finite radius can reach it. A single vertex
        // counts as a point: 3 m east and 4 m north give 5 m.
        QCOMPARE(NavRouteDisplay::ringDistance({}, displayAt(0, 0)), std::numeric_limits<double>::infinity());
        QVERIFY(std::abs(NavRouteDisplay::ringDistance({ displayAt(3, 4) }, displayAt(0, 0)) - 5) < 1e-9);
        // Both vertices coincide, so the edge has no length to divide by when projecting onto it.
        // The distance to the point, 2 m, has to come out instead of NaN.
        QVERIFY(
            std::abs(NavRouteDisplay::ringDistance({ displayAt(2, 0), displayAt(2, 0) }, displayAt(0, 0)) - 2)
            < 1e-9);
        // The line runs right through the point, yet two vertices contain nothing.
        QVERIFY(!NavRouteDisplay::ringContains({ displayAt(-1, -1), displayAt(1, 1) }, displayAt(0, 0)));
    }

    void awayFromEnds_data()
    {
        QTest::addColumn<std::optional<NavLonLat>>("start");
        QTest::addColumn<std::optional<NavLonLat>>("end");
        QTest::addColumn<bool>("away");
        QTest::newRow("no ends") << std::optional<NavLonLat>() << std::optional<NavLonLat>() << true;
        QTest::newRow("start 2.9 m") << std::optional(displayAt(2.9, 0)) << std::optional<NavLonLat>()
                                     << false;
        QTest::newRow("start 3.1 m") << std::optional(displayAt(3.1, 0)) << std::optional<NavLonLat>()
                                     << true;
        // displayAt divides by 110574, so this latitude step is 2.9 / 111132 of a degree: 2.9 m on
        // a scale of 111132 m per degree.
        QTest::newRow("end 2.9 m north")
            << std::optional<NavLonLat>() << std::optional(displayAt(0, 2.9 * 110574 / 111132)) << false;
        // Both ends are given and each must be far enough away: the start is at 10 m, the end at
        // 3.1 m.
        QTest::newRow("end 3.1 m") << std::optional(displayAt(10, 0)) << std::optional(displayAt(-3.1, 0))
                                   << true;
    }
    void awayFromEnds()
    {
        QFETCH(std::optional<NavLonLat>, start);
        QFETCH(std::optional<NavLonLat>, end);
        QFETCH(bool, away);
        QCOMPARE(NavRouteDisplay::awayFromEnds(displayAt(0, 0), start, end), away);
    }

    void isOutdoor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("level");
        QTest::addColumn<bool>("outdoor");
        // Without a level, with an empty one or on "OUT" a leg is outdoors whatever its kind. The
        // kinds "path" and "steps_out" are outdoors even on a level inside a building.
        QTest::newRow("no level") << "corridor" << std::optional<QString>() << true;
        QTest::newRow("empty level") << "corridor" << std::optional<QString>("") << true;
        QTest::newRow("OUT") << "stairs" << std::optional<QString>("OUT") << true;
        QTest::newRow("path indoors") << "path" << std::optional<QString>("QHV.HG.E") << true;
        QTest::newRow("steps_out") << "steps_out" << std::optional<QString>("QHV.HG.E") << true;
        QTest::newRow("stairs indoors") << "stairs" << std::optional<QString>("QHV.HG.E") << false;
        // Neither the kind nor the level matches once case counts, so a present but unknown level
        // is taken as indoors.
        QTest::newRow("case matters") << "Outdoor" << std::optional<QString>("out") << false;
    }
    void isOutdoor()
    {
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, level);
        QFETCH(bool, outdoor);
        QCOMPARE(NavRouteDisplay::isOutdoor(kind, level), outdoor);
    }

    void buildingCode_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("code");
        // The venue index comes first: it lists "X.1" under building HG, while splitting the id
        // would have given "X".
        QTest::newRow("venue knows it") << "X.1"
                                        << "HG";
        QTest::newRow("three parts") << "a.b.c"
                                     << "b";
        // Once the empty parts are dropped, a, b and c remain, and the middle one is taken as in
        // the row above.
        QTest::newRow("empty parts dropped") << "..a..b..c"
                                             << "b";
        QTest::newRow("two parts") << "a.b"
                                   << "a";
        QTest::newRow("one part") << "abc"
                                  << "abc";
        // No part is left after dropping the empty ones, so the whole text is returned.
        QTest::newRow("only dots") << "..."
                                   << "...";
        QTest::newRow("empty") << ""
                               << "";
    }
    void buildingCode()
    {
        QFETCH(QString, level);
        QFETCH(QString, code);
        VenueIndex index;
        // The index knows only the level "X.1". The ids of the other rows aren't in it and have to
        // be taken apart at their dots.
        index.buildings = { VenueIndex::Building {
            "HG", "Main", {}, {}, 0, 0, {}, { { "X.1", "1", 1, {}, {}, {} } }, {}, {} } };
        QCOMPARE(NavRouteDisplay::buildingCode(level, std::optional(index)), code);
    }

    void serverDetail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("detail");
        const auto none = std::optional<QString>();
        // Blanks around the text are kept here; noRouteMessage() expects them to be trimmed when
        // the sentence is built.
        QTest::newRow("detail kept as sent")
            << QByteArray(R"({"detail":" No route "})") << std::optional<QString>(" No route ");
        // Spaces and tabs alone count as no detail, so the reason is used in its place. A detail
        // that isn't a text, as in the next row, is passed over in the same way.
        QTest::newRow("blank detail, reason")
            << QByteArray("{\"detail\":\" \\t\",\"reason\":\"Door locked\"}")
            << std::optional<QString>("Door locked");
        QTest::newRow("number detail, reason")
            << QByteArray(R"({"detail":4,"reason":"closed"})") << std::optional<QString>("closed");
        QTest::newRow("number detail only") << QByteArray(R"({"detail":4})") << none;
        QTest::newRow("line break is a character")
            << QByteArray(R"({"detail":"\n"})") << std::optional<QString>("\n");
        QTest::newRow("array") << QByteArray(R"([{"detail":"x"}])") << none;
        QTest::newRow("not JSON") << QByteArray("<html>Not Found</html>") << none;
        QTest::newRow("empty") << QByteArray() << none;
        // The byte E9 followed by a quote is not valid UTF-8, so the whole body is refused instead
        // of yielding a text with a replacement character.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"detail\":\"caf\xe9\"}") << none;
        // The body is valid JSON with a proper detail and is refused for its size alone; the next
        // row is refused for its 40 nested arrays.
        QTest::newRow("huge") << (QByteArray(R"({"detail":")") + QByteArray(70'000, 'x') + "\"}") << none;
        QTest::newRow("deeply nested")
            << (QByteArray(R"({"detail":"x","a":)") + QByteArray(40, '[') + QByteArray(40, ']') + "}")
            << none;
        // Brackets inside a text (after an escaped quote) do not count as nesting.
        QTest::newRow("brackets inside text")
            << QByteArray("{\"detail\":\"[[[[\\\"" + QByteArray(40, '[') + "\"}")
            << std::optional<QString>(QStringLiteral("[[[[\"") + QString(40, u'['));
    }
    void serverDetail()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, detail);
        // The qualified name is needed because this slot has the same name and would hide the
        // function under test.
        QCOMPARE(qvn::serverDetail(body), detail);
    }

    void noRouteMessage_data()
    {
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << std::optional<QString>() << "No route found.";
        QTest::newRow("blank") << std::optional<QString>(" \t ") << "No route found.";
        // Blanks at both ends go, the first letter becomes a capital and a full stop is added. A
        // text that already starts with "no route" gets no second "No route found" in front.
        QTest::newRow("no route, lower case")
            << std::optional<QString>(" no route between floors\t") << "No route between floors.";
        QTest::newRow("full stop kept") << std::optional<QString>("No route.") << "No route.";
        QTest::newRow("other text") << std::optional<QString>("Door locked")
                                    << "No route found: Door locked.";
        // The start is recognised in any case, but the remaining capitals are left alone; only the
        // first letter is ever raised.
        QTest::newRow("NO ROUTE") << std::optional<QString>("NO ROUTE HERE") << "NO ROUTE HERE.";
        // Only the beginning of the text is compared, with no check that the word ends there, so
        // "no routes" counts too.
        QTest::newRow("no routes is no route") << std::optional<QString>("no routes") << "No routes.";
    }
    void noRouteMessage()
    {
        QFETCH(std::optional<QString>, detail);
        QFETCH(QString, message);
        QCOMPARE(NavRouteDisplay::noRouteMessage(detail), message);
    }
};

// Nothing here draws or opens a window, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(TestNavRouteDisplay)
#include "tst_navroutedisplay.moc"
