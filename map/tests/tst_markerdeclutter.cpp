// SPDX-License-Identifier: MIT
// Markers that would hide one another: gathered into a counting group where zooming in parts
// them, fanned out round their spot where it never would, left alone otherwise.
#include "map/markerdeclutter.h"
#include "platform/map/webmercator.h"

#include <QtTest>
#include <cmath>

using namespace qvn;

namespace {

// Spot all markers are measured from. At this latitude a degree of longitude spans about 75.5 km,
// against 111.1 km for a degree of latitude.
constexpr double kLat = 47.3;
constexpr double kLon = 8.5;

/// `east`/`north` metres from the test's spot.
NavLonLat at(double east, double north)
{
    // East metres are divided by the length of a longitude degree, which shrinks with the cosine
    // of the latitude; 60 m east is about 0.0008°. The result has longitude first.
    return { kLon + east / (111320 * std::cos(kLat * M_PI / 180)), kLat + north / 111132 };
}

// The id doubles as the title, so a group's joined title can be foretold from the ids. All pins
// share one symbol, so distance alone decides whether they gather.
NavMarker declutterPin(const QString &id, double east, double north = 0)
{
    return { id, NavMarker::Pin { QStringLiteral("fork.knife") }, at(east, north), id };
}

NavMarker person(const QString &id, double east, double north = 0)
{
    return { id, NavMarker::Friend { id }, at(east, north), id };
}

NavMarker selected(double east)
{
    return { QStringLiteral("selected"), NavMarker::Selected {}, at(east, 0), QStringLiteral("Selected") };
}

/// Where a coordinate lies at `zoom`, in web-mercator points.
QPointF points(NavLonLat p, double zoom)
{
    // NavLonLat holds longitude first but project() takes latitude first, hence the swap.
    // Multiplying by the world's size at this zoom gives distances comparable with kOverlapPoints.
    const map::MercatorPoint m = map::WebMercator::project({ p.lat, p.lon });
    const double size = map::WebMercator::worldSize(zoom);
    return { m.x * size, m.y * size };
}

/// Markers of one kind gather; a group is of its members' kind (its symbol tells which).
bool sameKind(const NavMarker &a, const NavMarker &b)
{
    // Equal indices mean both are groups or neither is, so gb is set whenever ga is, and the &&
    // keeps it from being read otherwise. A group and a lone pin have different indices and count
    // as different kinds.
    const auto *ga = std::get_if<NavMarker::Group>(&a.kind);
    const auto *gb = std::get_if<NavMarker::Group>(&b.kind);
    return a.kind.index() == b.kind.index() && (!ga || ga->symbol == gb->symbol);
}

int countOf(const NavMarker &m)
{
    const auto *group = std::get_if<NavMarker::Group>(&m.kind);
    return group ? group->count : 1;
}

} // namespace

// Each slot hands a fresh list to MarkerDeclutter::declutter() and inspects the result, so the
// slots share no state and can run in any order.
class TestMarkerDeclutter : public QObject
{
    Q_OBJECT

private slots:
    // At zoom 17 a point spans about 0.81 m here, so markers 44 points apart stand 36 m apart;
    // at zoom 21, 2.2 m.
    void gathersWhatOverlaps_data()
    {
        QTest::addColumn<QList<NavMarker>>("markers");
        QTest::addColumn<double>("zoom");
        // The ids in the order they come out; counts runs parallel to it, with 1 for a marker that
        // is no group.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("counts");

        // 60 m is about 74 points here, well over 44.
        QTest::newRow("apart") << QList { declutterPin("a", 0), declutterPin("b", 60) } << 17.0
                               << QStringList { "a", "b" } << QList { 1, 1 };
        // a, b and d lie within 10 m of each other, while c is 50 m (62 points) from b. The group
        // is named after its first member and stands at that member's place in the list, though d
        // comes last.
        QTest::newRow("three in one building") << QList { declutterPin("a", 0), declutterPin("b", 10),
            declutterPin("c", 60), declutterPin("d", 5, 8) }
                                               << 17.0 << QStringList { "group-a", "c" } << QList { 3, 1 };
        // At zoom 20 a point is about 0.1 m, so the closest pair, 9.4 m apart, is 93 points apart.
        QTest::newRow("zoomed in, they part")
            << QList { declutterPin("a", 0), declutterPin("b", 10), declutterPin("d", 5, 8) } << 20.0
            << QStringList { "a", "b", "d" } << QList { 1, 1, 1 };
        // All four lie within 8 m, yet only like kinds join, even though the two kinds are
        // interleaved in the list.
        QTest::newRow("friends gather apart from pins")
            << QList { declutterPin("a", 0), person("f", 3), person("g", 8), declutterPin("b", 6) } << 17.0
            << QStringList { "group-a", "group-f" } << QList { 2, 2 };
        // The two are only about 2.5 points apart, so distance alone would have gathered them.
        QTest::newRow("the selected place is never gathered")
            << QList { declutterPin("a", 0), selected(2) } << 17.0 << QStringList { "a", "selected" }
            << QList { 1, 1 };
        // Without a finite zoom no distance in points exists, so markers 1 m apart come back as
        // they went in.
        QTest::newRow("no zoom known") << QList { declutterPin("a", 0), declutterPin("b", 1) } << qQNaN()
                                       << QStringList { "a", "b" } << QList { 1, 1 };
        // The widest gap is 0.5 m, below the 2.2 m that 44 points span at zoom 21, so a group
        // could never be opened by zooming. Each friend keeps its own id.
        QTest::newRow("friends in one room fan out")
            << QList { person("f", 0), person("g", 0.4), person("h", 0, 0.3) } << 19.0
            << QStringList { "f", "g", "h" } << QList { 1, 1, 1 };
    }
    void gathersWhatOverlaps()
    {
        QFETCH(QList<NavMarker>, markers);
        QFETCH(double, zoom);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, counts);
        const MarkerDeclutter::Result result = MarkerDeclutter::declutter(markers, zoom);
        QStringList ids;
        QList<int> drawnCounts;
        for (const NavMarker &m : result.markers) {
            ids.append(m.id);
            drawnCounts.append(countOf(m));
        }
        QCOMPARE(ids, shown);
        QCOMPARE(drawnCounts, counts);
        // A group knows where its members stand; nothing else is a group.
        for (const NavMarker &m : result.markers)
            QCOMPARE(result.groups.value(m.id).size(), countOf(m) > 1 ? countOf(m) : 0);
        // Nothing drawn hides another of its kind.
        for (qsizetype i = 0; i < result.markers.size(); ++i) {
            // The finite check skips the whole comparison in the row without a zoom, where each
            // distance would be NaN and fail.
            for (qsizetype j = i + 1; j < result.markers.size() && std::isfinite(zoom); ++j) {
                const NavMarker &a = result.markers[i], &b = result.markers[j];
                if (!sameKind(a, b) || std::holds_alternative<NavMarker::Selected>(a.kind))
                    continue;
                const QPointF d = points(a.coordinate, zoom) - points(b.coordinate, zoom);
                // Fanned neighbours may stand exactly at the limit, so the tiny slack absorbs
                // rounding from converting to coordinates and back.
                QVERIFY2(std::hypot(d.x(), d.y()) >= MarkerDeclutter::kOverlapPoints - 1e-6,
                    qPrintable(a.id + " on " + b.id));
            }
        }
    }

    void aGroupStandsAmongItsMembers()
    {
        const QList<NavMarker> markers { declutterPin("a", 0), declutterPin("b", 10),
            declutterPin("d", 4, 8) };
        const MarkerDeclutter::Result result = MarkerDeclutter::declutter(markers, 17);
        QCOMPARE(result.markers.size(), 1);
        const NavMarker &group = result.markers.first();
        QCOMPARE(std::get<NavMarker::Group>(group.kind).symbol, QStringLiteral("fork.knife"));
        QCOMPARE(group.title, QStringLiteral("a, b, d"));
        // The mean of the eastings 0, 10, 4 and the northings 0, 0, 8. The tolerance of 1e-7° is
        // about a centimetre.
        const NavLonLat mean = at(14.0 / 3, 8.0 / 3);
        QVERIFY(std::abs(group.coordinate.lon - mean.lon) < 1e-7);
        QVERIFY(std::abs(group.coordinate.lat - mean.lat) < 1e-7);
        QCOMPARE(result.groups.value(group.id),
            (QList<NavLonLat> { markers[0].coordinate, markers[1].coordinate, markers[2].coordinate }));
    }

    void fannedMarkersCircleTheirSpot()
    {
        // Four friends on the very same coordinate, which no zoom can separate and which give no
        // direction to fan out in.
        const QList<NavMarker> markers { person("f", 0), person("g", 0), person("h", 0), person("i", 0) };
        const MarkerDeclutter::Result result = MarkerDeclutter::declutter(markers, 18.5);
        QCOMPARE(result.markers.size(), 4);
        const QPointF spot = points(at(0, 0), 18.5);
        // Sums the offsets without dividing; evenly spread round the spot they cancel to zero, so
        // the ring is centred on it.
        QPointF mean;
        for (const NavMarker &m : result.markers) {
            const QPointF d = points(m.coordinate, 18.5) - spot;
            // Four round a spot: each 44 / (2 sin 45°) points from it.
            QVERIFY(std::abs(std::hypot(d.x(), d.y()) - 44 / std::sqrt(2.0)) < 0.01);
            mean += d;
        }
        QVERIFY(std::hypot(mean.x(), mean.y()) < 0.01);
        // The first stands on the left.
        QVERIFY(points(result.markers.first().coordinate, 18.5).x() < spot.x() - 30);
    }
};

QTEST_APPLESS_MAIN(TestMarkerDeclutter)
#include "tst_markerdeclutter.moc"
