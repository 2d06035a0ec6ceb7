// SPDX-License-Identifier: MIT
// The walk map's coordinator against a recording map view: walk layers in their places once per
// style, sources written only on a real change, the walker, ring and cone, taps, and the camera
// (overview once per request, following with its still-walker skip, a user's gesture ending it).
#include "contribute/screens/contributemapcoordinator.h"
#include "map/walkmeview.h"
#include "map/walkpulseview.h"
#include "platform/vectormap/recordingvectormapview.h"
#include "ui/systemprefs.h"
#include "venue/location/testsupport/fakelocationmanager.h"

#include <QStandardPaths>
#include <QtTest>

using namespace qvn;
using vectormap::RecordingVectorMapView;
using Inputs = ContributeMapCoordinator::Inputs;
using State = WalkMapContent::MarkState;

namespace {

constexpr double kLon = 8.5417;
constexpr double kLat = 47.3769;
constexpr double kMetreLat = 1 / 111132.0; // degrees of latitude per metre

WalkMapContent::LonLat north(double metres)
{
    return { kLon, kLat + metres * kMetreLat };
}

/// A walk mid-way: two stops walked past, the walker 2 m north of the start.
WalkMapContent walk()
{
    WalkMapContent c;
    c.levelId = QStringLiteral("campus.HG.E");
    c.floorName = QStringLiteral("E");
    c.walked = { north(0), north(2) };
    c.todo = { north(2), north(10) };
    c.later = { { north(10), north(20), north(30) }, { north(30) } };
    c.marks
        = { { 1, State::done, north(0), QString() }, { 2, State::next, north(10), QStringLiteral("G 204") },
              { 3, State::soon, north(20), QString() }, { 4, State::todo, north(30), QString() } };
    c.next = north(10);
    c.me = north(2);
    c.routeBearing = 0;
    c.overview = { north(0), north(300) };
    return c;
}

NavUnitShape unit(const QString &id, const QString &typeKey, const QString &label)
{
    NavUnitShape u;
    u.id = id;
    u.typeKey = typeKey;
    u.label = label;
    u.fill = QColor(200, 200, 200);
    u.stroke = QColor(201, 205, 209);
    u.polygons = { NavPolygon {
        { { kLon, kLat }, { kLon + 0.0001, kLat }, { kLon + 0.0001, kLat + 0.0001 }, { kLon, kLat } } } };
    return u;
}

struct Rig
{
    SystemPrefs prefs { nullptr };
    RecordingVectorMapView view;
    testing::FakeLocationManager *compass = nullptr;
    ContributeMapCoordinator coordinator;
    Inputs inputs;
    int userMoved = 0;
    QList<QPointF> taps;

    explicit Rig(bool follow = true, bool tapEnabled = false)
        : coordinator(&prefs, [this] {
            auto manager = std::make_unique<testing::FakeLocationManager>();
            compass = manager.get();
            return std::unique_ptr<LocationManager>(std::move(manager));
        })
    {
        coordinator.setStyleUrlFunction([](StyleDocument::Variant v) {
            return QUrl::fromLocalFile(QStringLiteral("/styles/") + StyleDocument::fileName(v));
        });
        coordinator.onUserMovedMap = [this] {
            ++userMoved;
            inputs.follow = false;
        };
        coordinator.onMapTap = [this](double lon, double lat) { taps << QPointF(lon, lat); };
        inputs.content = walk();
        inputs.units = { unit("a", "room", "HG E 12"), unit("c", "corridor", "Corridor E") };
        inputs.unitsRevision = 1;
        inputs.follow = follow;
        coordinator.setMap(&view, inputs, tapEnabled);
        view.finishLoadingStyle();
    }
    /// The calls of one update (or of `step`), then forgotten.
    QStringList run(const std::function<void()> &step = {})
    {
        view.calls.clear();
        if (step)
            step();
        else
            coordinator.update(inputs);
        return view.calls;
    }
    static QStringList only(const QStringList &calls, const QString &prefix)
    {
        return calls.filter(QRegularExpression(QStringLiteral("^") + prefix));
    }
};

} // namespace

class TestContributeMapCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    /// Lines under the style's route casing, discs, numbers and the label on top in order; once
    /// per style, again after a reload, which writes everything again without any change.
    void walkLayersInOrderOncePerStyle()
    {
        Rig rig;
        const QStringList order = rig.view.layerOrder();
        const qsizetype casing = order.indexOf("route-casing");
        QCOMPARE(order.mid(casing - 2, 3), (QStringList { "walk-done", "walk-later", "route-casing" }));
        QCOMPARE(order.mid(order.size() - 9),
            (QStringList { "walk-cp-done", "walk-cp-todo", "walk-cp-soon", "walk-cp-next",
                "walk-cp-clear-done", "walk-cp-clear-todo", "walk-cp-n-soon", "walk-cp-n-next",
                "walk-cp-label" }));
        const QJsonObject label = rig.view.addedLayer("walk-cp-label");
        QCOMPARE(label.value("filter").toArray().last().toString(), QStringLiteral("next"));
        QCOMPARE(label.value("layout").toObject().value("text-anchor").toString(), QStringLiteral("bottom"));
        QVERIFY(Rig::only(rig.run(), "addLayer").isEmpty());

        rig.inputs.dark = true;
        QCOMPARE(Rig::only(rig.run(), "setStyleUrl"), QStringList { "setStyleUrl qvn-style-dark-v4.json" });
        const QStringList reload = rig.run([&] { rig.view.finishLoadingStyle(); });
        QCOMPARE(Rig::only(reload, "addLayer").size(), 11);
        QCOMPARE(Rig::only(reload, "setSourceFeatures"),
            (QStringList { "setSourceFeatures units", "setSourceFeatures route",
                "setSourceFeatures route-dim", "setSourceFeatures walk-done", "setSourceFeatures walk-later",
                "setSourceFeatures walk-cps" }));
    }

    void sourcesAreWrittenOnlyOnAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("writes");
        const QStringList content { "setSourceFeatures route", "setSourceFeatures route-dim",
            "setSourceFeatures walk-done", "setSourceFeatures walk-later", "setSourceFeatures walk-cps" };
        QTest::newRow("the same content again") << "none" << QStringList {};
        QTest::newRow("new units, same revision") << "units" << QStringList {};
        QTest::newRow("new revision") << "revision" << QStringList { "setSourceFeatures units" };
        QTest::newRow("the walker moved") << "me" << content;
    }
    void sourcesAreWrittenOnlyOnAChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, writes);
        Rig rig;
        if (change == u"units")
            rig.inputs.units.removeLast();
        else if (change == u"revision")
            ++rig.inputs.unitsRevision;
        else if (change == u"me")
            rig.inputs.content->me = north(3);
        QCOMPARE(Rig::only(rig.run(), "setSourceFeatures"), writes);
    }

    /// What the sources hold: a one-point leg draws no route, short later pieces are left out,
    /// stops carry their number, state and label, corridors have no label and names are short.
    void whatTheSourcesHold()
    {
        Rig rig;
        QCOMPARE(rig.view.sourceFeatures("route").size(), std::size_t(1));
        QCOMPARE(rig.view.sourceFeatures("walk-later").size(), std::size_t(1));
        const auto stops = rig.view.sourceFeatures("walk-cps");
        QCOMPARE(stops.size(), std::size_t(4));
        QCOMPARE(stops[1].properties.value(u"n").toString(), QStringLiteral("2"));
        QCOMPARE(stops[1].properties.value(u"state").toString(), QStringLiteral("next"));
        QCOMPARE(stops[1].properties.value(u"label").toString(), QStringLiteral("G 204"));
        const auto units = rig.view.sourceFeatures("units");
        QCOMPARE(units.size(), std::size_t(2));
        QCOMPARE(units[0].properties.value(u"label").toString(), QStringLiteral("E 12"));
        QCOMPARE(units[0].properties.value(u"h").toNumber(), 0.0);
        QVERIFY(!units[1].properties.contains(u"label"));

        rig.inputs.content->todo = { north(2) };
        rig.inputs.content->marks.push_back({ 5, State::todo, { qQNaN(), kLat }, QString() });
        rig.run();
        QVERIFY(rig.view.sourceFeatures("route").empty());
        QCOMPARE(rig.view.sourceFeatures("walk-cps").size(), std::size_t(4)); // the bad stop left out
    }

    /// The walker's dot would hide the number of a stop it stands on: that stop's number is
    /// placed above it ("place"), every other one stays on its stop.
    /// Each stop's symbols keep the style's room labels (placed after them) off the stop: none
    /// lets others over it, and each covers its disc. The next stop's always show; a later
    /// stop's number yields to what was placed before it.
    void stopsKeepRoomLabelsOff_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QString>("state");
        QTest::addColumn<double>("discRadius"); // with its stroke, in pixels
        QTest::addColumn<bool>("always");
        QTest::newRow("done") << "walk-cp-clear-done"
                              << "done" << 6.0 << true;
        QTest::newRow("todo") << "walk-cp-clear-todo"
                              << "todo" << 6.0 << true;
        QTest::newRow("soon") << "walk-cp-n-soon"
                              << "soon" << 12.0 << false;
        QTest::newRow("next") << "walk-cp-n-next"
                              << "next" << 16.0 << true;
        QTest::newRow("next's label") << "walk-cp-label"
                                      << "next" << 0.0 << true;
    }
    void stopsKeepRoomLabelsOff()
    {
        QFETCH(QString, layer);
        QFETCH(QString, state);
        QFETCH(double, discRadius);
        QFETCH(bool, always);
        Rig rig;
        const QJsonObject added = rig.view.addedLayer(layer);
        QCOMPARE(added.value("filter").toArray().last().toString(), state);
        const QJsonObject layout = added.value("layout").toObject();
        QCOMPARE(layout.value("text-allow-overlap").toBool(), always);
        QCOMPARE(layout.value("text-ignore-placement").toBool(false), false);
        // Half the number's box (a digit is about 0.6 em wide, 1.2 em high) plus the padding.
        const double size = layout.value("text-size").toDouble();
        const double padding = layout.value("text-padding").toDouble(2);
        QVERIFY2(0.3 * size + padding >= discRadius - 1, qPrintable(layer));
    }

    void aNumberUnderTheWalkerStandsAboveItsStop_data()
    {
        QTest::addColumn<double>("walker"); // metres north of the start; the next stop is at 10
        QTest::addColumn<QString>("places"); // of the four stops
        QTest::newRow("on the next stop") << 10.0 << "on above on on";
        QTest::newRow("0.4 m short of it") << 9.6 << "on above on on";
        QTest::newRow("a metre short of it") << 9.0 << "on on on on";
        QTest::newRow("on a stop walked past") << 0.0 << "above on on on";
        QTest::newRow("not a place on the globe") << qQNaN() << "on on on on";
    }
    void aNumberUnderTheWalkerStandsAboveItsStop()
    {
        QFETCH(double, walker);
        QFETCH(QString, places);
        Rig rig;
        rig.inputs.content->me = north(walker);
        rig.run();
        QStringList placed;
        for (const auto &stop : rig.view.sourceFeatures("walk-cps"))
            placed << stop.properties.value(u"place").toString();
        QCOMPARE(placed.join(' '), places);
    }

    /// The ring follows the next stop, goes without one and comes back pulsing from the start.
    void theRingGoesAndComesBack()
    {
        Rig rig;
        WalkPulseView *ring = rig.coordinator.pulseView();
        QVERIFY(ring && rig.coordinator.pulseOnMap());
        QVERIFY(rig.view.itemCoordinate(ring));
        ring->setManualClock(true);
        ring->advance(0.8);
        QVERIFY(ring->ringScale() > 1.5);
        rig.inputs.content->next.reset();
        QCOMPARE(Rig::only(rig.run(), "releaseItem").size(), 1);
        QVERIFY(!rig.coordinator.pulseOnMap());
        QVERIFY(!rig.view.itemCoordinate(ring));
        rig.inputs.content->next = north(20);
        rig.run();
        QVERIFY(rig.coordinator.pulseOnMap());
        QCOMPARE(rig.view.itemCoordinate(ring)->latitude, north(20).lat);
        QCOMPARE(ring->ringScale(), 0.8);
    }

    void theCone_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("heading"); // NaN: no compass reading
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("angle"); // the map turned to 30°
        QTest::newRow("no heading, estimate") << false << qQNaN() << false << 10.0;
        QTest::newRow("no heading, live: along the route") << true << qQNaN() << true << 10.0;
        QTest::newRow("heading, estimate") << false << 90.0 << true << 60.0;
        QTest::newRow("true heading unknown: magnetic") << false << -1.0 << true << 170.0;
    }
    void theCone()
    {
        QFETCH(bool, live);
        QFETCH(double, heading);
        QFETCH(bool, shown);
        QFETCH(double, angle);
        Rig rig(false);
        rig.view.setCenterCoordinate({ kLat, kLon }, 18, 30, false);
        rig.inputs.content->meLive = live;
        rig.inputs.content->routeBearing = 40;
        if (!std::isnan(heading)) {
            QVERIFY(rig.compass->headingOn);
            emit rig.compass->headingUpdated(HeadingReading { 1000, 200, heading, 5 });
        }
        rig.run();
        WalkMeView *me = rig.coordinator.meView();
        QVERIFY(me);
        QCOMPARE(me->coneVisible(), shown);
        if (shown)
            QCOMPARE(me->rotorRotation(), angle);
        QCOMPARE(me->dotColor() == WalkMeView::kSystemGrey, !live);
    }

    /// Taps wait for a double tap and come as degrees.
    void tapsComeAsDegrees()
    {
        Rig rig(false, true);
        QVERIFY(rig.view.tapWaitsForDoubleTap());
        rig.coordinator.didTap(QPointF(195, 422));
        QCOMPARE(rig.taps.size(), 1);
        const auto at = rig.view.coordinateForPoint(QPointF(195, 422));
        QCOMPARE(rig.taps.front(), QPointF(at->longitude, at->latitude));
        Rig noTaps(false, false);
        QVERIFY(!noTaps.view.tapWaitsForDoubleTap());
    }

    /// The camera over a sequence of updates: each row a step and the camera calls it makes.
    void camera_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("moves"); // per step, the camera calls joined by "; "
        const QString follow = QStringLiteral("setCenterCoordinate 18.8 direction 0 animated");
        QTest::newRow("overview once per request, then back to following")
            << QStringList { "same", "overview", "same", "same" }
            << QStringList { "", "setContentInset 0 0 0 0; setVisibleCoordinateBounds animated",
                   "setContentInset 320.72 0 0 0; " + follow, "" };
        QTest::newRow("standing still moves nothing")
            << QStringList { "still", "still" } << QStringList { "", "" };
        QTest::newRow("a step of a metre moves") << QStringList { "step" } << QStringList { follow };
        QTest::newRow("turned off and on moves at once")
            << QStringList { "off", "on" } << QStringList { "", follow };
        QTest::newRow("a pan ends following") << QStringList { "pan", "step" } << QStringList { "", "" };
        QTest::newRow("a move of its own does not")
            << QStringList { "programmatic", "step" } << QStringList { "", follow };
        QTest::newRow("one point: its spot as close as can be")
            << QStringList { "onePoint" }
            << QStringList { "setContentInset 0 0 0 0; setCenterCoordinate 21.5 direction 0 animated" };
    }
    void camera()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, moves);
        Rig rig;
        rig.run();
        double walked = 2;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString &step = steps[i];
            if (step == u"overview") {
                ++rig.inputs.overviewRequest;
            } else if (step == u"onePoint") {
                rig.inputs.content->overview = { north(5), north(5) };
                ++rig.inputs.overviewRequest;
            } else if (step == u"still") {
                walked += 0.15;
                rig.inputs.content->me = north(walked);
                rig.inputs.content->routeBearing += 1;
            } else if (step == u"step") {
                walked += 1;
                rig.inputs.content->me = north(walked);
            } else if (step == u"off" || step == u"on") {
                rig.inputs.follow = step == u"on";
            } else if (step == u"pan" || step == u"programmatic") {
                rig.coordinator.regionWillChange(
                    step == u"pan" ? vectormap::ReasonGesturePan : vectormap::ReasonProgrammatic, false);
                QCOMPARE(rig.userMoved, step == u"pan" ? 1 : 0);
            }
            const QStringList calls = rig.run().filter(
                QRegularExpression("^(setCenterCoordinate|setVisibleCoordinateBounds|setContentInset)"));
            QCOMPARE(calls.join("; "), moves[i]);
        }
    }
};

QTEST_MAIN(TestContributeMapCoordinator)
#include "tst_contributemapcoordinator.moc"
