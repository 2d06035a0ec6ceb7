// SPDX-License-Identifier: MIT
// Route problem reports' pure rules: the route piece near a tap, the edge window, the middle
// of a whole route, the note, the answer texts and the refresh interval of avoided spots.
#include "navigate/routereportrules.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;

namespace {

// Checks the route report rules on small made-up routes, with no server and no GUI. The helpers
// place points in metres around one fixed origin and wrap them into legs and routes, so a test can
// state distances such as 25 m directly. Each test calls a rule with such a route, or with plain
// values, and compares the result with one worked out by hand. The nearest-piece search is
// compared with a brute-force sampling of the same line instead.
constexpr double kLat0 = 46.95;
constexpr double kLon0 = 7.44;
// Metres per degree of longitude shrink with the cosine of the latitude: cos(46.95°) is about
// 0.683, so one degree here is about 75,990 m.
const double kEastPerDegree = std::cos(kLat0 * std::numbers::pi / 180) * 111320;

/// A point `east`, `north` metres from the origin.
NavLonLat reportAt(double east, double north)
{
    // Flat-earth conversion, good enough for offsets of a few hundred metres: 25 m north is 25 /
    // 111132, about 0.000225 degrees.
    return { kLon0 + east / kEastPerDegree, kLat0 + north / 111132 };
}

// Without the last two arguments the leg is a corridor with no edge ids at all, which is a
// different case from a list holding empty entries. A level of nullopt makes a leg that belongs to
// no level.
RouteLegDTO reportLeg(const QList<NavLonLat> &points, std::optional<QString> level,
    const char *kind = "corridor", std::optional<QList<std::optional<QString>>> edges = std::nullopt)
{
    RouteLegDTO l;
    // Coordinates go in as longitude first, then latitude; swapping them would move the whole leg
    // away from the origin.
    for (const NavLonLat &p : points)
        l.coords.append({ p.lon, p.lat });
    l.levelId = std::move(level);
    l.kind = QLatin1String(kind);
    l.edgeIds = std::move(edges);
    return l;
}

RouteDTO routeOf(QList<RouteLegDTO> legs)
{
    RouteDTO r;
    r.legs = std::move(legs);
    return r;
}

// Not symmetric: the longitude scale is taken at the latitude of b. Callers comparing two
// distances must pass the same point as b, as the sampling test does with its query.
double metresBetween(NavLonLat a, NavLonLat b)
{
    const double east = (a.lon - b.lon) * std::cos(b.lat * std::numbers::pi / 180) * 111320;
    const double north = (a.lat - b.lat) * 111132;
    return std::hypot(east, north);
}

QList<std::optional<QString>> fiveEdges()
{
    return { QStringLiteral("e0"), QStringLiteral("e1"), QStringLiteral("e2"), QStringLiteral("e3"),
        QStringLiteral("e4") };
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which then runs once per row and reads its row with QFETCH.
class TestRouteReport : public QObject
{
    Q_OBJECT
private slots:
    // Against dense sampling on random polylines: never farther than the sampled minimum, and
    // within a millimetre of it.
    void nearestPieceAgainstSampling()
    {
        // The fixed seed gives the same 40 polylines in each run, so a failure can be repeated.
        QRandomGenerator random(11);
        for (int round = 0; round < 40; ++round) {
            QList<NavLonLat> points;
            for (int i = 0; i < 6; ++i)
                points.append(reportAt(random.bounded(200.0) - 100, random.bounded(200.0) - 100));
            // bounded(200.0) - 100 yields values from -100 up to but not including 100, so the
            // query falls in the same square as the line.
            const NavLonLat query = reportAt(random.bounded(200.0) - 100, random.bounded(200.0) - 100);
            // The huge tolerance keeps the distance limit out of play, so a piece must be found
            // for each query.
            const auto found
                = reportSegmentNear(routeOf({ reportLeg(points, std::nullopt) }), std::nullopt, query, 1e9);
            QVERIFY(found);
            double sampled = 1e18;
            for (qsizetype k = 0; k + 1 < points.size(); ++k) {
                // A piece of 280 m is sampled every 14 mm, so the closest sample lies at most 7 mm
                // along the line from the true nearest point. For a query 1 m away that lengthens
                // the distance by only about 0.025 mm.
                for (int s = 0; s <= 20000; ++s) {
                    const double t = s / 20000.0;
                    const NavLonLat p { points[k].lon + t * (points[k + 1].lon - points[k].lon),
                        points[k].lat + t * (points[k + 1].lat - points[k].lat) };
                    sampled = std::min(sampled, metresBetween(p, query));
                }
            }
            const double ours = metresBetween(found->point, query);
            // The bounds differ by direction. The exact result may exceed the sampled one only by
            // rounding, but may be shorter by up to a millimetre because the true nearest point
            // can lie between two samples.
            QVERIFY2(ours <= sampled + 1e-6 && sampled - ours < 1e-3,
                qPrintable(QStringLiteral("%1 vs %2").arg(ours).arg(sampled)));
        }
    }

    void tolerance_data()
    {
        QTest::addColumn<double>("north");
        QTest::addColumn<bool>("picked");
        // The two rows sit one centimetre either side of the 25 m limit passed in the test.
        QTest::newRow("24.99 m") << 24.99 << true;
        QTest::newRow("25.01 m") << 25.01 << false;
    }
    void tolerance()
    {
        QFETCH(double, north);
        QFETCH(bool, picked);
        // The tap is straight north of the middle of an east-west line, so its distance is just
        // the north offset.
        const RouteDTO route = routeOf({ reportLeg({ reportAt(-50, 0), reportAt(50, 0) }, std::nullopt) });
        QCOMPARE(reportSegmentNear(route, std::nullopt, reportAt(0, north), 25).has_value(), picked);
        // A tap exactly on a point is at distance 0, accepted with no tolerance at all.
        QVERIFY(reportSegmentNear(route, std::nullopt, reportAt(-50, 0), 0));
    }

    void eligibleLegs()
    {
        // The legs lie 0, 1, 5 and 8 m north of the origin. For a tap at (5, 0) the ineligible
        // legs are nearer than the expected one in both lookups, so dropping a filter would change
        // the answer.
        const RouteDTO route = routeOf({
            reportLeg({ reportAt(0, 0), reportAt(10, 0) }, QStringLiteral("L1"), "stairs",
                QList<std::optional<QString>> { "s" }),
            reportLeg({ reportAt(0, 1), reportAt(10, 1) }, QStringLiteral("L2"), "corridor",
                QList<std::optional<QString>> { "other" }),
            reportLeg({ reportAt(0, 5), reportAt(10, 5) }, QStringLiteral("L1"), "corridor",
                QList<std::optional<QString>> { "walk" }),
            reportLeg({ reportAt(0, 8), reportAt(10, 8) }, std::nullopt, "outdoor",
                QList<std::optional<QString>> { "out" }),
        });
        // On level L1: the stairs never count, level L2 never; the walkable L1 leg is nearest.
        QCOMPARE(reportSegmentNear(route, QStringLiteral("L1"), reportAt(5, 0), 25)->edgeIds,
            QList<QString> { "walk" });
        // Without a level only the level-less leg counts.
        const auto outdoors = reportSegmentNear(route, std::nullopt, reportAt(5, 0), 25);
        QCOMPARE(outdoors->edgeIds, QList<QString> { "out" });
        QCOMPARE(outdoors->levelId, std::optional<QString>());
        // Equal distances: the piece met first.
        const RouteDTO twins = routeOf({ reportLeg({ reportAt(0, 2), reportAt(10, 2) }, std::nullopt,
                                             "corridor", QList<std::optional<QString>> { "first" }),
            reportLeg({ reportAt(0, -2), reportAt(10, -2) }, std::nullopt, "corridor",
                QList<std::optional<QString>> { "second" }) });
        // Both legs are 2 m from the tap, one on each side, so only their order in the route can
        // decide.
        QCOMPARE(
            reportSegmentNear(twins, std::nullopt, reportAt(5, 0), 25)->edgeIds, QList<QString> { "first" });
        // A leg without edge ids still gives its spot.
        const RouteDTO bare
            = routeOf({ reportLeg({ reportAt(0, 0), reportAt(10, 0) }, QStringLiteral("L1")) });
        const auto spot = reportSegmentNear(bare, QStringLiteral("L1"), reportAt(5, 3), 25);
        QVERIFY(spot && spot->edgeIds.isEmpty());
        QCOMPARE(spot->levelId, std::optional<QString>("L1"));
    }

    void edgeWindow_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QStringList>("window");
        // The window is the entry at k with its neighbour on each side, cut off at the ends of the
        // list: k = 2 gives entries 1 to 3, while k = 0 has no left neighbour.
        QTest::newRow("k = 0") << 0 << QStringList { "e0", "e1" };
        QTest::newRow("k = 2") << 2 << QStringList { "e1", "e2", "e3" };
        QTest::newRow("k = 4") << 4 << QStringList { "e3", "e4" };
    }
    void edgeWindow()
    {
        QFETCH(int, k);
        QFETCH(QStringList, window);
        QCOMPARE(reportEdgeWindow(fiveEdges(), k), window);
        // For k = 0 entries 0 and 1 are both missing, so the ids come from the rest of the leg.
        // For k = 2 the window of entries 1 to 3 already contains e3.
        QList<std::optional<QString>> holes { std::nullopt, std::nullopt, std::nullopt,
            QStringLiteral("e3") };
        QCOMPARE(reportEdgeWindow(holes, 0), QList<QString> { "e3" }); // the window is empty
        QCOMPARE(reportEdgeWindow(holes, 2), QList<QString> { "e3" });
        QCOMPARE(reportEdgeWindow(std::nullopt, 0), QList<QString> {});
        // Repeated ids collapse into one and keep their first position.
        QCOMPARE(reportEdgeWindow(QList<std::optional<QString>> { "a", "a", "b" }, 1),
            (QList<QString> { "a", "b" }));
    }

    void wholeRoute()
    {
        // The points of both legs count as one sequence: indices 0 and 1 belong to A, 2 to 4 to B.
        // The middle, 5 / 2 = 2, is therefore the first point of B, and the level must come from
        // that same leg.
        const RouteDTO five = routeOf(
            { reportLeg({ reportAt(0, 0), reportAt(1, 0) }, QStringLiteral("A"), "corridor", fiveEdges()),
                reportLeg({ reportAt(2, 0), reportAt(3, 0), reportAt(4, 0) }, QStringLiteral("B"), "corridor",
                    fiveEdges()) });
        const WholeRouteSpot spot = wholeRouteSpot(five);
        QCOMPARE(spot.point, std::optional(reportAt(2, 0))); // index 2 of 5
        QCOMPARE(spot.levelId, std::optional<QString>("B"));
        QCOMPARE(spot.edgeIds, (QList<QString> { "e0", "e1", "e2", "e3", "e4" })); // each once
        const RouteDTO four = routeOf(
            { reportLeg({ reportAt(0, 0), reportAt(1, 0), reportAt(2, 0), reportAt(3, 0) }, std::nullopt) });
        // With an even count the later of the two middle points is taken: 4 / 2 = 2, the third
        // point.
        QCOMPARE(wholeRouteSpot(four).point, std::optional(reportAt(2, 0)));
        // A leg without points yields no level either, even though the leg itself names one.
        const WholeRouteSpot empty = wholeRouteSpot(routeOf({ reportLeg({}, QStringLiteral("A")) }));
        QVERIFY(!empty.point && !empty.levelId);
    }

    void notes()
    {
        // A note of nothing but white space becomes no note, not an empty string.
        QCOMPARE(trimmedReportNote(QStringLiteral("  \n\t ")), std::optional<QString>());
        QCOMPARE(
            trimmedReportNote(QStringLiteral("  door locked \n")), std::optional<QString>("door locked"));
        QCOMPARE(trimmedReportNote(QString(600, u'x'))->size(), 500);
        // User-perceived characters: an "e" with a combining accent is one.
        const QString accented = QString(QStringLiteral("e\u0301")).repeated(600);
        // 600 pairs are 1200 UTF-16 units; keeping 500 characters leaves 1000 units. A cut by
        // units would leave 500.
        QCOMPARE(trimmedReportNote(accented)->size(), 1000);
    }

    void answerTexts_data()
    {
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("state"); // null: no flag
        QTest::addColumn<QString>("text");
        const QString others = QStringLiteral(
            "Thanks. Your route now avoids this spot. Others are rerouted once more people confirm it.");
        const QString everyone = QStringLiteral("Thanks. This spot is now avoided for everyone.");
        // The state here is active as well, so this row shows that the duplicate text wins over
        // the text for everyone.
        QTest::newRow("duplicate") << true << "active"
                                   << "You already flagged this spot.";
        QTest::newRow("no flag") << false << QString() << others;
        QTest::newRow("active") << false << "active" << everyone;
        QTest::newRow("overridden") << false << "overridden_blocked" << everyone;
        QTest::newRow("Active is not active") << false << "Active" << others;
        QTest::newRow("pending") << false << "pending" << others;
    }
    void answerTexts()
    {
        QFETCH(bool, duplicate);
        QFETCH(QString, state);
        QFETCH(QString, text);
        RouteReportResponse answer;
        answer.avoidedForYou = true;
        answer.duplicate = duplicate;
        // The row without a flag holds a null string, and the flag must then stay absent rather
        // than be present with an empty state.
        if (!state.isNull())
            answer.flag = RouteReportResponse::Flag { state };
        QCOMPARE(routeReportAnswerText(answer), text);
    }

    void refreshIntervals_data()
    {
        QTest::addColumn<std::optional<double>>("given");
        QTest::addColumn<double>("interval");
        // Intervals below 10 are raised to 10, so 3 becomes 10, while 10 and 120 pass unchanged.
        QTest::newRow("3") << std::optional(3.0) << 10.0;
        QTest::newRow("10") << std::optional(10.0) << 10.0;
        QTest::newRow("120") << std::optional(120.0) << 120.0;
        QTest::newRow("absent") << std::optional<double>() << 60.0;
        // NaN compares false with any number, so a lower bound alone does not sort it out; it has
        // to end up at the same 60 as an absent value.
        QTest::newRow("NaN") << std::optional(qQNaN()) << 60.0;
    }
    void refreshIntervals()
    {
        QFETCH(std::optional<double>, given);
        QFETCH(double, interval);
        QCOMPARE(avoidRefreshInterval(given), interval);
    }
};

QTEST_GUILESS_MAIN(TestRouteReport)
#include "tst_routereport.moc"
