// SPDX-License-Identifier: MIT
// The map scene's notification rules: every field written twice with the same value (the
// second write must be silent unless the field has no equality), the mutators' revisions, and
// following and camera commands.
#include "map/mapscene.h"
#include "map/navfriendinfo.h"

#include <QMetaMethod>
#include <QtTest>
#include <functional>
#include <memory>

using namespace qvn;

using Write = std::function<void(MapScene &)>;

namespace {

// Handed to each scene's constructor. It is also the visible centre until a region is reported.
const NavLonLat kCentre { 7.4386, 46.9511 };

/// Counts every signal of the scene by name.
class SignalLog
{
public:
    // Attaches one spy to every signal of the scene. Only what is emitted after this constructor
    // counts, so the log has to be made before the writes it should see.
    explicit SignalLog(MapScene &scene)
    {
        const QMetaObject &meta = MapScene::staticMetaObject;
        // Starting at methodOffset leaves out what MapScene inherits, such as destroyed from
        // QObject. A signal added to MapScene is picked up without a change here.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // A QSignalSpy can be neither copied nor moved, while a growing vector moves its
            // elements. The pointer lets the spy stay where it is.
            m_spies.emplace_back(method.name(), std::make_unique<QSignalSpy>(&scene, method));
        }
    }
    /// "name:count" of every signal that fired, sorted.
    QStringList fired() const
    {
        QStringList out;
        for (const auto &[name, spy] : m_spies) {
            // Silent signals are left out, so an empty list means that nothing fired at all.
            if (spy->count() > 0)
                out.append(QString::fromLatin1(name) + u':' + QString::number(spy->count()));
        }
        // Expected lists must follow this case-sensitive order, not the order of emission.
        // Capitals sort first, so "buildingShapesRevisionChanged" comes before
        // "buildingsModeChanged".
        out.sort();
        return out;
    }

private:
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Two calls with the same longitude give equal values in separate objects, which is what the tests
// for silent writes need.
NavMe me(double lon)
{
    return NavMe { { lon, 46.95 }, 90.0, 5, QStringLiteral("QHV.HG.0"), 800000000, false };
}

// Units made here differ in their id only. The ring is an open triangle, which is enough because
// these tests store shapes and do not draw them.
NavUnitShape unit(const QString &id)
{
    return NavUnitShape { id, { { { { 7.0, 46.0 }, { 7.001, 46.0 }, { 7.001, 46.001 } } } },
        QColor(Qt::white), QColor(Qt::black), QStringLiteral("HG 101"), QStringLiteral("lecture"), false };
}

} // namespace

class TestMapScene : public QObject
{
    Q_OBJECT

private slots:
    void writesTwice_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QStringList>("fired"); // after the same write twice

        const NavLine line { { 7.0, 46.0 }, { 7.1, 46.1 } };
        const NavMarker pin { QStringLiteral("canteen-1"), NavMarker::Pin { QStringLiteral("fork.knife") },
            { 7, 46 }, QStringLiteral("Mensa") };
        // The id is created once, outside the lambda, and captured by value. Both writes then
        // carry the same id. Created inside the lambda, it would differ each time and the second
        // write would notify.
        const NavFollow follow { 0, 18, 0.2, QUuid::createUuid(), {} };
        const NavCameraCommand command { QUuid::createUuid(), { 7, 46 }, 18, true, std::nullopt, 30.0,
            std::nullopt };
        const NavFloorSlab slab { QStringLiteral("QHV.HG.0"), QStringLiteral("Ground"), 0, 3.2, true };

        // The lambda is wrapped in Write because a row's value must have exactly the type of its
        // column. Units are not compared, so each write fires both signals, even with equal
        // content.
        QTest::newRow("setUnits notifies every time")
            << Write([](MapScene &s) { s.setUnits({ unit("a") }); })
            << QStringList { "unitsChanged:2", "unitsRevisionChanged:2" };
        QTest::newRow("setUnits with no units too")
            << Write([](MapScene &s) { s.setUnits({}); })
            << QStringList { "unitsChanged:2", "unitsRevisionChanged:2" };
        QTest::newRow("setBuildingShapes notifies every time") << Write([](MapScene &s) {
            NavBuildingShape hg;
            hg.code = "HG";
            s.setBuildingShapes({ hg });
        }) << QStringList { "buildingShapesChanged:2", "buildingShapesRevisionChanged:2" };
        // Writing the value a new scene already has must be silent from the first write on.
        QTest::newRow("buildingsMode full is the start")
            << Write([](MapScene &s) { s.setBuildingsMode(NavBuildingsMode::full); }) << QStringList {};
        // Changing the mode also raises the revision of the building shapes, although the shapes
        // themselves were not written. The second write changes neither.
        QTest::newRow("buildingsMode off")
            << Write([](MapScene &s) { s.setBuildingsMode(NavBuildingsMode::off); })
            << QStringList { "buildingShapesRevisionChanged:1", "buildingsModeChanged:1" };
        QTest::newRow("routeLines") << Write([line](MapScene &s) { s.setRouteLines({ line }); })
                                    << QStringList { "routeLinesChanged:1" };
        QTest::newRow("routeLines empty is the start")
            << Write([](MapScene &s) { s.setRouteLines({}); }) << QStringList {};
        QTest::newRow("routeDimmedLines") << Write([line](MapScene &s) {
            s.setRouteDimmedLines({ line, line });
        }) << QStringList { "routeDimmedLinesChanged:1" };
        // Unlike the units' revision, which setUnits raises, this one is written by the caller and
        // compared like any other field.
        QTest::newRow("routeRevision")
            << Write([](MapScene &s) { s.setRouteRevision(3); }) << QStringList { "routeRevisionChanged:1" };
        QTest::newRow("markers") << Write([pin](MapScene &s) { s.setMarkers({ pin }); })
                                 << QStringList { "markersChanged:1" };
        // A negative revision is taken like any other value. What counts is that it differs from
        // the current one.
        QTest::newRow("markersRevision") << Write([](MapScene &s) { s.setMarkersRevision(-1); })
                                         << QStringList { "markersRevisionChanged:1" };
        QTest::newRow("updateMe") << Write([](MapScene &s) { s.updateMe(me(7)); })
                                  << QStringList { "meChanged:1" };
        QTest::newRow("updateMe none is the start")
            << Write([](MapScene &s) { s.updateMe(std::nullopt); }) << QStringList {};
        QTest::newRow("guiding") << Write([](MapScene &s) { s.setGuiding(true); })
                                 << QStringList { "guidingChanged:1" };
        QTest::newRow("follow") << Write([follow](MapScene &s) { s.setFollow(follow); })
                                << QStringList { "followChanged:1" };
        QTest::newRow("camera") << Write([command](MapScene &s) { s.setCamera(command); })
                                << QStringList { "cameraChanged:1" };
        QTest::newRow("floorStack") << Write([slab](MapScene &s) { s.setFloorStack({ slab }); })
                                    << QStringList { "floorStackChanged:1" };
        // Two points enclose no area, yet the setter takes them and notifies. It does not judge
        // the shape.
        QTest::newRow("floorStackFootprint") << Write([line](MapScene &s) { s.setFloorStackFootprint(line); })
                                             << QStringList { "floorStackFootprintChanged:1" };
        QTest::newRow("slab colour other")
            << Write([](MapScene &s) { s.setFloorStackSlabColor(QColor(0x33, 0x76, 0x91)); })
            << QStringList { "floorStackSlabColorChanged:1" };
        // The colour is built from fractions but comes to the same channels as QColor(0x8E, 0x8E,
        // 0x93), the start value, so no signal may fire.
        QTest::newRow("slab colour the start grey by value") << Write([](MapScene &s) {
            s.setFloorStackSlabColor(QColor::fromRgbF(0x8E / 255.f, 0x8E / 255.f, 0x93 / 255.f));
        }) << QStringList {};
        QTest::newRow("glow colour same grey other alpha")
            << Write([](MapScene &s) { s.setFloorStackGlowColor(QColor(0x8E, 0x8E, 0x93, 0x80)); })
            << QStringList { "floorStackGlowColorChanged:1" };
        QTest::newRow("floorStackBottomInset") << Write([](MapScene &s) { s.setFloorStackBottomInset(120); })
                                               << QStringList { "floorStackBottomInsetChanged:1" };
        QTest::newRow("floorStackTarget")
            << Write([line](MapScene &s) { s.setFloorStackTarget({ { line } }); })
            << QStringList { "floorStackTargetChanged:1" };
        QTest::newRow("floorStackRevision") << Write([](MapScene &s) { s.setFloorStackRevision(1); })
                                            << QStringList { "floorStackRevisionChanged:1" };
        QTest::newRow("marauder") << Write([](MapScene &s) { s.setMarauder(true); })
                                  << QStringList { "marauderChanged:1" };
        QTest::newRow("dark") << Write([](MapScene &s) { s.setDark(true); })
                              << QStringList { "darkChanged:1" };
        // Both centre and zoom differ from the start values, and still nothing fires. Code that
        // needs the visible region has to ask for it, since no signal tells of a change.
        QTest::newRow("visible region notifies nobody") << Write([](MapScene &s) {
            s.setVisibleRegion({ 8, 47 }, 15);
        }) << QStringList {};
    }
    void writesTwice()
    {
        QFETCH(Write, write);
        QFETCH(QStringList, fired);
        // Each row gets a new scene, so start values apply. The scene is declared before the log
        // and so outlives the spies attached to it.
        MapScene scene(kCentre);
        SignalLog log(scene);
        // A count of 1 means the first write changed the field and the second was silent. A count
        // of 2 means the field notifies without comparing, and an absent name means that not even
        // the first write counted as a change.
        write(scene);
        write(scene);
        QCOMPARE(log.fired(), fired);
    }

    void startValues()
    {
        MapScene scene(kCentre);
        QCOMPARE(scene.visibleCenter(), kCentre);
        QCOMPARE(scene.visibleZoom(), 17.0);
        QCOMPARE(scene.buildingsMode(), NavBuildingsMode::full);
        QCOMPARE(scene.floorStackSlabColor(), QColor(0x8E, 0x8E, 0x93));
        // Both sides of QCOMPARE need the same type, hence the explicit qint64.
        QCOMPARE(scene.unitsRevision(), qint64(0));
    }

    void mutatorsRaiseRevisionsAfterTheData()
    {
        MapScene scene(kCentre);
        // Starts at -1, which differs from the start revision of 0, so a handler that never ran
        // cannot pass for one that did.
        qint64 revisionSeenWithUnits = -1;
        connect(
            &scene, &MapScene::unitsChanged, this, [&] { revisionSeenWithUnits = scene.unitsRevision(); });
        scene.setUnits({ unit("a") });
        scene.setUnits({ unit("a") });
        QCOMPARE(scene.unitsRevision(), qint64(2));
        // The first write's handler saw 0 and the second saw 1, while the revision ended at 2. A
        // slot on unitsChanged thus still reads the old revision. One that needs the new number
        // must listen to unitsRevisionChanged.
        QCOMPARE(revisionSeenWithUnits, 1); // the data came first, then the revision moved
        scene.setBuildingsMode(NavBuildingsMode::off);
        scene.setBuildingsMode(NavBuildingsMode::outlineOnly);
        // From full to off and from off to outlineOnly are two changes, and each raises the
        // revision by one.
        QCOMPARE(scene.buildingShapesRevision(), qint64(2));
    }

    void markerKindsCompareByPayload()
    {
        MapScene scene(kCentre);
        const NavMarker up { "tr-1", NavMarker::Transition { true, true, "1" }, { 7, 46 }, "" };
        NavMarker none = up;
        // The only difference is the second member, now without a value instead of true. No value
        // has to count as different from true, or the marker would keep its old look.
        none.kind = NavMarker::Transition { true, std::nullopt, "1" };
        scene.setMarkers({ up });
        // Created after the first write, so that one is not counted.
        QSignalSpy spy(&scene, &MapScene::markersChanged);
        scene.setMarkers({ none });
        QCOMPARE(spy.count(), 1);
        scene.setMarkers({ none });
        QCOMPARE(spy.count(), 1);
    }

    void tenThousandEqualMeWritesNotifyNobody()
    {
        MapScene scene(kCentre);
        // The first write is a real change and happens before the spy exists. Each of the 10000
        // that follow builds a new but equal value.
        scene.updateMe(me(7));
        QSignalSpy spy(&scene, &MapScene::meChanged);
        for (int i = 0; i < 10000; ++i)
            scene.updateMe(me(7));
        QCOMPARE(spy.count(), 0);
        // Clearing the position is a change again and must get through after all the silent
        // writes.
        scene.updateMe(std::nullopt);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!scene.me());
    }

    void newRecenterIdNotifies()
    {
        MapScene scene(kCentre);
        NavFollow follow { 0, 18, 0, QUuid::createUuid(), {} };
        scene.setFollow(follow);
        QSignalSpy spy(&scene, &MapScene::followChanged);
        // Everything but the id stays the same. That is how asking again to recentre gets through
        // the comparison, which would otherwise swallow it as an equal write.
        follow.recenterId = QUuid::createUuid();
        scene.setFollow(follow);
        QCOMPARE(spy.count(), 1);
    }

    void stopFollowingWaitsForGuidanceToEnd()
    {
        MapScene scene(kCentre);
        scene.setFollow(NavFollow { 0, 18, 0, QUuid::createUuid(), {} });
        scene.setGuiding(true);
        scene.stopFollowing();
        // While guiding is on, stopFollowing leaves the follow state in place. It takes effect
        // when called after guiding has been switched off.
        QVERIFY(scene.follow());
        scene.setGuiding(false);
        scene.stopFollowing();
        QVERIFY(!scene.follow());
    }

    void fitCameraWithNoPointsOnlyStopsFollowing()
    {
        MapScene scene(kCentre);
        scene.setFollow(NavFollow { 0, 18, 0, QUuid::createUuid(), {} });
        QSignalSpy camera(&scene, &MapScene::cameraChanged);
        // Without points there is no box to frame. The follow state is still cleared, but no
        // camera command is made, so a caller may not count on cameraChanged after every call.
        scene.fitCamera({});
        QVERIFY(!scene.follow());
        QCOMPARE(camera.count(), 0);
        QVERIFY(!scene.camera());
    }

    void fitCameraFramesTheBox()
    {
        MapScene scene(kCentre);
        // A single point gives a box of no size: both corners of the fit and the centre are that
        // point.
        scene.fitCamera({ { 7.5, 47.0 } });
        QVERIFY(scene.camera());
        // The extra parentheses keep the commas inside the braces from being read as separators
        // between macro arguments.
        QCOMPARE(scene.camera()->center, (NavLonLat { 7.5, 47.0 }));
        QCOMPARE(*scene.camera()->fit, (QList<NavLonLat> { { 7.5, 47.0 }, { 7.5, 47.0 } }));
        QCOMPARE(scene.camera()->zoom, 17.0);
        QVERIFY(scene.camera()->animated);
        // The optional fields stay without a value, so the command asks for no particular bearing
        // or inset.
        QVERIFY(!scene.camera()->bearing && !scene.camera()->topInsetFraction);

        const QList<NavLonLat> points { { 7.2, 46.9 }, { 7.4, 46.8 }, { 7.3, 47.0 } };
        QSignalSpy spy(&scene, &MapScene::cameraChanged);
        scene.fitCamera(points);
        const QUuid first = scene.camera()->id;
        // The fit is the lowest longitude and latitude followed by the highest: 7.2 to 7.4 and
        // 46.8 to 47.0. Neither corner is one of the three points, so each axis has to be searched
        // by itself.
        QCOMPARE(*scene.camera()->fit, (QList<NavLonLat> { { 7.2, 46.8 }, { 7.4, 47.0 } }));
        QCOMPARE(scene.camera()->center.lon, (7.2 + 7.4) / 2);
        QCOMPARE(scene.camera()->center.lat, (46.8 + 47.0) / 2);
        scene.fitCamera(points);
        QCOMPARE(spy.count(), 2);
        // Every call makes a new id, so framing the same points again still counts as a change and
        // notifies a second time. With a fixed id the second request would be lost.
        QVERIFY(scene.camera()->id != first);
    }

    void friendFirstName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::newRow("two names") << "Ada Lovelace"
                                   << "Ada";
        // Leading spaces are skipped and a double space ends the word just as a single one does.
        QTest::newRow("leading spaces") << "  Grace  Hopper"
                                        << "Grace";
        // There is no word to pick, so the name comes back unchanged, spaces included, and not as
        // an empty text.
        QTest::newRow("only spaces") << "   "
                                     << "   ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void friendFirstName()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QCOMPARE((NavFriendInfo { std::nullopt, name, AvatarPose::idle, false }.firstName()), first);
    }
};

QTEST_GUILESS_MAIN(TestMapScene)
#include "tst_mapscene.moc"
