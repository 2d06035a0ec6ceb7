// SPDX-License-Identifier: MIT
// The vector map's floor stack against the recording view: sources, raising and lowering with
// the unit layers and the camera, floor taps, and the floor pills' layout, colours and reuse.
#include "map/maplibrefloorstack.h"
#include "map/maplibresources.h"
#include "map/mapscene.h"
#include "map/navfloorpillsview.h"
#include "platform/vectormap/recordingvectormapview.h"
#include "platform/vectormap/vectorcameramath.h"
#include "ui/themecolor.h"

#include <QQuickItem>
#include <QtMath>
#include <QtTest>

using namespace qvn;
using vectormap::RecordingVectorMapView;
using vectormap::VectorFeature;

namespace {

// Longitude comes first in NavLonLat. The view's coordinates take latitude first, so calls into
// the view swap the two.
const NavLonLat kCentre { 8.5417, 47.3769 };

// Converts metres to degrees on a flat approximation, which is good enough for the few hundred
// metres used here. A degree of longitude shrinks with the cosine of the latitude: at 47.3769° it
// is about 75,383 m, so 30 m east adds roughly 0.000398°.
NavLonLat offset(NavLonLat from, double eastM, double northM)
{
    return { from.lon + eastM / (111320.0 * std::cos(qDegreesToRadians(from.lat))),
        from.lat + northM / 111132.0 };
}

/// A 60 × 30 m building around `centre`.
NavRing building(NavLonLat centre = kCentre)
{
    // The ring is open, running from the south-west corner round to the north-west without
    // repeating the first point. It therefore counts four points, and its first two are the south
    // edge.
    return { offset(centre, -30, -15), offset(centre, 30, -15), offset(centre, 30, 15),
        offset(centre, -30, 15) };
}

/// `count` floors 6 m apart, 3 m thick, bottom to top; `current` is the shown one (-1: none).
QList<NavFloorSlab> floors(int count, int current)
{
    QList<NavFloorSlab> slabs;
    // Floor 1, for example, spans 6 m to 9 m, so its middle height is 7.5 m.
    for (int i = 0; i < count; ++i)
        slabs.append({ QStringLiteral("L%1").arg(i), QStringLiteral("Floor %1").arg(i), i * 6.0, i * 6.0 + 3,
            i == current });
    return slabs;
}

// QCOMPARE deduces its argument types, so a bare {} could not stand for the empty collection
// there.
MapLibreSources::Features emptyCollection()
{
    return {};
}

/// Whether a feature of `features` has `key` set to the text `value`, for every pair of `wanted`.
bool hasFeatureWith(
    const MapLibreSources::Features &features, const QList<std::pair<QString, QString>> &wanted)
{
    // All pairs must match on one and the same feature; pairs spread over several features do not
    // count.
    return std::any_of(features.begin(), features.end(), [&wanted](const mapstyle::StyleFeature &f) {
        return std::all_of(wanted.begin(), wanted.end(),
            [&f](const auto &pair) { return f.properties.value(pair.first).toString() == pair.second; });
    });
}

} // namespace

// Each test drives the real stack and scene against a recording view and then reads the view's
// call list, source features and camera. init() and cleanup() run around every data row, so no
// state passes from one row to the next.
class TestMapLibreFloorStack : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickItem> m_overlay;
    // Its call list holds the order in which the stack wrote to it; tests clear that list before
    // the step they want to look at.
    std::unique_ptr<RecordingVectorMapView> m_view;
    std::unique_ptr<MapScene> m_scene;
    std::unique_ptr<MapLibreFloorStack> m_stack;
    // Levels reported through the scene's onTapFloor, in the order they arrive.
    QStringList m_taps;

    // Plays the scene's part in a floor change: new slabs and footprint first, then a new
    // revision, then the sync. The revision goes up on each call, so even a repeat with equal
    // slabs is seen as a change.
    void show(const QList<NavFloorSlab> &slabs, const NavRing &footprint = building())
    {
        m_scene->setFloorStack(slabs);
        m_scene->setFloorStackFootprint(footprint);
        m_scene->setFloorStackRevision(m_scene->floorStackRevision() + 1);
        m_stack->syncIfChanged();
    }

    QStringList callsStartingWith(const QString &prefix) const
    {
        QStringList out;
        // std::as_const keeps the range loop from detaching the shared list.
        for (const QString &c : std::as_const(m_view->calls)) {
            if (c.startsWith(prefix))
                out << c;
        }
        return out;
    }

    // Null both when the stack has no pills at all and when that level has none, so a test that
    // needs the item has to check it before use.
    QQuickItem *pill(const QString &level) const
    {
        return m_stack->pills() ? m_stack->pills()->pill(level) : nullptr;
    }

private slots:
    void init()
    {
        m_overlay = std::make_unique<QQuickItem>();
        m_view = std::make_unique<RecordingVectorMapView>();
        m_view->overlay = m_overlay.get();
        m_view->setStyleUrl(QUrl::fromLocalFile(QStringLiteral("/style/qvn-style-light.json")));
        // The style must be loaded before the stack syncs, since nothing can be written to the
        // view until then.
        m_view->finishLoadingStyle();
        m_view->setCenterCoordinate({ kCentre.lat, kCentre.lon }, 17, false);
        m_scene = std::make_unique<MapScene>(kCentre);
        m_scene->setFloorStackBottomInset(100);
        m_taps.clear();
        m_scene->onTapFloor = [this](const QString &level) { m_taps << level; };
        m_stack = std::make_unique<MapLibreFloorStack>(*m_scene);
        m_stack->setView(m_view.get());
        // The rule records itself in the view's own call list, so a test can check where it falls
        // among the view calls.
        m_stack->setPitchRule([this] { m_view->calls << QStringLiteral("pitch rule"); });
        // Drops what the set-up itself recorded, so the exact call lists in the tests start from
        // nothing.
        m_view->calls.clear();
    }
    void cleanup()
    {
        // The stack goes first because it was given the scene and a plain pointer to the view. The
        // overlay goes last because the view holds a plain pointer to it.
        m_stack.reset();
        m_scene.reset();
        m_view.reset();
        m_overlay.reset();
    }

    // The two ways to miss being a stack: a single slab on a full footprint, and enough slabs on a
    // footprint with fewer than three points.
    void anOffStackKeepsTheUnits_data()
    {
        QTest::addColumn<int>("slabs");
        QTest::addColumn<int>("points");
        QTest::newRow("one slab") << 1 << 4;
        QTest::newRow("footprint of two points") << 3 << 2;
    }
    void anOffStackKeepsTheUnits()
    {
        QFETCH(int, slabs);
        QFETCH(int, points);
        // mid() keeps the first points of the ring: 4 is the whole building, 2 leaves only its
        // south edge.
        show(floors(slabs, 0), building().mid(0, points));
        QCOMPARE(m_view->sourceFeatures("floorstack"), emptyCollection());
        QCOMPARE(m_view->sourceFeatures("floorstack-foot"), emptyCollection());
        // The unit layers were not hidden, so they need no call to bring them back, and the camera
        // stays where the user left it.
        QVERIFY(callsStartingWith("setLayerVisible").isEmpty());
        QVERIFY(callsStartingWith("setCamera").isEmpty());
        QVERIFY(!m_stack->isUp());
        QCOMPARE(m_stack->footprintKey(), qint64(0));
        QVERIFY(!m_stack->pills());
    }

    void raisingHidesTheUnitsAndFitsTheCamera()
    {
        show(floors(3, 1));
        QVERIFY(m_stack->isUp());
        QVERIFY(m_stack->raisedPitch());
        // Expected features are built by the same MapLibreSources functions from the scene's own
        // colours, so this checks what the stack passes on, not the shape of the features.
        MapLibreSources::FloorStack drawn { floors(3, 1), building(), m_scene->floorStackSlabColor(),
            m_scene->floorStackGlowColor(), {} };
        QCOMPARE(m_view->sourceFeatures("floorstack"), MapLibreSources::floorStack(drawn));
        QCOMPARE(m_view->sourceFeatures("floorstack-foot"), MapLibreSources::floorStackFoot(drawn));
        // The order counts: the slabs are written before the four unit layers go, and the content
        // inset is set before the camera move.
        QCOMPARE(m_view->calls,
            (QStringList { "setSourceFeatures floorstack", "setSourceFeatures floorstack-foot",
                "setLayerVisible units-fill false", "setLayerVisible units-line false",
                "setLayerVisible units-3d false", "setLayerVisible units-label false",
                "setContentInset 150 56 240 76", "setCamera 2.2" }));
        QCOMPARE(m_view->pitch(), 55.0);
        QCOMPARE(m_stack->footprintKey(), MapLibreFloorStack::footprintKeyOf(building()));
        QVERIFY(m_stack->pills());
        QCOMPARE(m_stack->pills()->parentItem(), m_overlay.get());
        QCOMPARE(m_stack->pills()->size(), QSizeF(390, 844));
        QVERIFY(m_stack->pills()->isVisible());
        QCOMPARE(m_stack->lastRevision(), m_scene->floorStackRevision());
    }

    void theCameraMovesOnlyForAnotherBuilding_data()
    {
        QTest::addColumn<bool>("anotherBuilding");
        QTest::newRow("another floor of the same building") << false;
        QTest::newRow("another building") << true;
    }
    // Both cases rewrite the two sources. Only the footprint decides about the camera, so stepping
    // through the floors of one building leaves the user's view alone.
    void theCameraMovesOnlyForAnotherBuilding()
    {
        QFETCH(bool, anotherBuilding);
        show(floors(3, 1));
        m_view->calls.clear();
        // The other building lies 200 m east, which moves its first corner by about 0.00265° and
        // so gives it another footprint key. The shown floor changes from 1 to 2 in both cases.
        show(floors(3, 2), anotherBuilding ? building(offset(kCentre, 200, 0)) : building());
        QCOMPARE(callsStartingWith("setSourceFeatures").size(), 2);
        QCOMPARE(callsStartingWith("setCamera"),
            anotherBuilding ? QStringList { "setCamera 2.2" } : QStringList {});
        // The unit layers are already hidden from the first raise, so they are not written again.
        QVERIFY(callsStartingWith("setLayerVisible").isEmpty());
        QVERIFY(hasFeatureWith(
            m_view->sourceFeatures("floorstack"), { { "level_id", "L2" }, { "name", "Floor 2" } }));
    }

    void loweringEasesBackToNorthUp()
    {
        show(floors(3, 1));
        // Turns the map first; without this the direction would be 0 from the start and the check
        // for north-up would prove nothing.
        m_view->setDirection(30, false);
        m_view->calls.clear();
        // A single slab is no stack, so this sync lowers it.
        show(floors(1, 0));
        // Lowering mirrors the raise: sources emptied, unit layers shown again, then the pitch
        // rule, and only after it the inset and the camera.
        QCOMPARE(m_view->calls,
            (QStringList { "setSourceFeatures floorstack", "setSourceFeatures floorstack-foot",
                "setLayerVisible units-fill true", "setLayerVisible units-line true",
                "setLayerVisible units-3d true", "setLayerVisible units-label true", "pitch rule",
                "setContentInset 0 0 0 0", "setCamera 0.6" }));
        QCOMPARE(m_view->pitch(), 0.0);
        QCOMPARE(m_view->direction(), 0.0);
        QVERIFY(!m_stack->isUp());
        QVERIFY(!m_stack->raisedPitch());
        QVERIFY(!m_stack->pills());
        QCOMPARE(m_view->sourceFeatures("floorstack"), emptyCollection());
    }

    void aSmallViewGetsTheSourcesButNoFit_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("80 wide") << QSizeF(80, 844);
        QTest::newRow("120 high") << QSizeF(390, 120);
    }
    void aSmallViewGetsTheSourcesButNoFit()
    {
        QFETCH(QSizeF, size);
        // The size has to be set before show(), because the camera fit is tried during that sync.
        m_view->setViewSize(size);
        show(floors(3, 1));
        QVERIFY(m_stack->isUp());
        // isUp() and raisedPitch() are separate states: the slabs are drawn although the camera
        // was not tilted for them.
        QVERIFY(!m_stack->raisedPitch());
        QCOMPARE(callsStartingWith("setSourceFeatures").size(), 2);
        QVERIFY(callsStartingWith("setContentInset").isEmpty());
        QVERIFY(callsStartingWith("setCamera").isEmpty());
        // Lowered without a tilt: the camera stays.
        m_view->calls.clear();
        // The inset is reset on lowering even though this raise never set one; only the camera
        // move depends on raisedPitch().
        show(floors(1, 0));
        QVERIFY(callsStartingWith("setCamera").isEmpty());
        QCOMPARE(callsStartingWith("setContentInset"), QStringList { "setContentInset 0 0 0 0" });
    }

    /// Points that are all off the globe still count for the stack being on, but give no
    /// extent: no camera fit and no pills.
    void aFootprintWithoutExtentGetsNoPills()
    {
        // Three points satisfy the minimum for a stack, yet each is unusable in its own way: out
        // of range, a longitude that is no number, and an infinite latitude.
        show(floors(3, 1), NavRing { { 200, 95 }, { qQNaN(), 47 }, { 8.5, qInf() } });
        QVERIFY(m_stack->isUp());
        QVERIFY(callsStartingWith("setCamera").isEmpty());
        QVERIFY(!m_stack->pills());
    }

    // The limit itself is excluded: 14 hides the pills, 14.5 shows them.
    void pillsShowOnlyAbove14Degrees_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<bool>("shown");
        QTest::newRow("14") << 14.0 << false;
        QTest::newRow("14.5") << 14.5 << true;
        QTest::newRow("0") << 0.0 << false;
    }
    void pillsShowOnlyAbove14Degrees()
    {
        QFETCH(double, pitch);
        QFETCH(bool, shown);
        show(floors(3, 1));
        m_view->setPitch(pitch);
        // The raise left the pitch at 55, so the pills start visible and this call has to hide
        // them for the low rows.
        m_stack->regionIsChanging();
        QCOMPARE(m_stack->pills()->isVisible(), shown);
        m_view->setPitch(55);
        // The end of a camera move must update visibility as well, bringing back pills that were
        // hidden during the move.
        m_stack->regionDidChange();
        QVERIFY(m_stack->pills()->isVisible());
    }

    /// The current floor's pill is centred on where its slab's middle height is drawn and
    /// right-aligned 8 points left of the stack's left edge at the middle slab's height; the
    /// others keep at least 19 points apart, upwards in list order.
    void pillsSitBesideTheStack()
    {
        show(floors(3, 1));
        const map::MapCamera camera = m_view->mapCamera();
        double left = std::numeric_limits<double>::infinity();
        // 7.5 is the middle of floor 1, which spans 6 m to 9 m. With the camera tilted, a corner's
        // screen position depends on its height, so all corners are projected at that height and
        // the leftmost one is taken.
        for (const NavLonLat &p : building())
            left = std::min(
                left, vectormap::VectorCameraMath::pointForCoordinate(camera, { p.lat, p.lon }, 7.5)->x());
        const double y
            = vectormap::VectorCameraMath::pointForCoordinate(camera, { kCentre.lat, kCentre.lon }, 7.5)->y();
        QQuickItem *current = pill("L1");
        QVERIFY(current);
        // The right edge is x plus width; a stack edge at 200 would put it at 192. The small
        // tolerance absorbs rounding in the projection.
        QCOMPARE_LE(std::abs(current->x() + current->width() - (left - 8)), 1e-6);
        // y is the pill's top, so half of its height of 20 is taken off to centre it.
        QCOMPARE_LE(std::abs(current->y() - (y - 10)), 1e-6);
        QCOMPARE(current->height(), 20.0);
        QCOMPARE(current->width(), NavFloorPillsView::pillWidth("Floor 1"));
        QCOMPARE(current->property("title").toString(), QStringLiteral("Floor 1"));
        QVERIFY(pill("L0") && pill("L2"));
        // Screen y grows downwards, so the lower floor has the larger y and the upper floor the
        // smaller one.
        QCOMPARE_GE(pill("L0")->y() - current->y(), 19.0);
        QCOMPARE_GE(current->y() - pill("L2")->y(), 19.0);
    }

    /// A stack of thin floors drawn close together (six storeys 1.2 m apart): every floor still
    /// has its pill, 19 points apart; those that had to move more than 15 points off their floor
    /// draw a leader that ends at the stack's edge where their floor is drawn.
    void thinFloorsEachGetAPillWithALeaderWhereFar()
    {
        // The highest slab, L5, runs from 6 m to 7 m, so six pills compete for about the height
        // that two ordinary floors take up.
        QList<NavFloorSlab> slabs;
        for (int i = 0; i < 6; ++i)
            slabs.append({ QStringLiteral("L%1").arg(i), QString::number(i), i * 1.2, i * 1.2 + 1, i == 0 });
        show(slabs);
        const map::MapCamera camera = m_view->mapCamera();
        QCOMPARE(m_stack->pills()->levelIds().size(), 6);
        int leaders = 0;
        for (const NavFloorSlab &slab : slabs) {
            QQuickItem *p = pill(slab.levelId);
            QVERIFY(p);
            const double slabY = vectormap::VectorCameraMath::pointForCoordinate(
                camera, { kCentre.lat, kCentre.lon }, (slab.base + slab.top) / 2)
                                     ->y();
            const double pillY = p->y() + p->height() / 2;
            const bool leader = p->property("leader").toBool();
            // Checked both ways: a pill within 15 points of its floor must have no leader, and one
            // further away must have one.
            QCOMPARE(leader, std::abs(pillY - slabY) > 15);
            if (!leader)
                continue;
            ++leaders;
            // The leader's end: the pill's right middle moved by its offsets.
            QCOMPARE_LE(std::abs(pillY + p->property("leaderDy").toDouble() - slabY), 1e-6);
            QCOMPARE(p->property("leaderDx").toDouble(), NavFloorPillsView::kGapToStack);
        }
        // Without this the loop would also pass if no pill had been moved far enough to need a
        // leader.
        QVERIFY(leaders > 0);
    }

    void pillColoursFollowTheAppearance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pillColoursFollowTheAppearance()
    {
        QFETCH(bool, dark);
        show(floors(3, 1));
        // The pills already exist at this point, so the test covers recolouring them and not just
        // creating them in the right colours.
        m_stack->setDark(dark); // laid out again at once, without a camera move
        const auto token = [dark](ThemeColor::Token t) { return ThemeColor::resolve(t, dark); };
        QColor surface = token(ThemeColor::Token::surface);
        // The same alpha as the pill's has to be set here, because the comparison covers the whole
        // colour, alpha included.
        surface.setAlphaF(0.88f);
        QQuickItem *current = pill("L1");
        QQuickItem *other = pill("L0");
        QCOMPARE(current->property("fillColor").value<QColor>(), token(ThemeColor::Token::accent));
        QCOMPARE(current->property("titleColor").value<QColor>(), token(ThemeColor::Token::onAccent));
        QCOMPARE(current->property("borderWidth").toDouble(), 2.0);
        QCOMPARE(current->property("shadowOpacity").toDouble(), 0.35);
        QCOMPARE(other->property("fillColor").value<QColor>(), surface);
        QCOMPARE(other->property("titleColor").value<QColor>(), token(ThemeColor::Token::textPrimary));
        // The border colour is set on the other pills too; their border width of 0 is what tells
        // them from the current one.
        QCOMPARE(other->property("borderColor").value<QColor>(), token(ThemeColor::Token::accent));
        QCOMPARE(other->property("borderWidth").toDouble(), 0.0);
        QCOMPARE(other->property("shadowOpacity").toDouble(), 0.12);
    }

    void pillsAreKeptByLevel()
    {
        show(floors(3, 1));
        // QPointer turns null when its item is deleted, so the later checks can tell a kept item
        // from a new one without reading freed memory.
        QPointer<QQuickItem> kept = pill("L0");
        QPointer<QQuickItem> gone = pill("L2");
        m_stack->regionIsChanging();
        QCOMPARE(pill("L0"), kept.data());
        // The top floor leaves the stack: its pill goes, the others stay the same items.
        show(floors(2, 1));
        QCOMPARE(pill("L0"), kept.data());
        QVERIFY(!pill("L2"));
        QCOMPARE(m_stack->pills()->levelIds().size(), 2);
        // The dropped pill is out of the item tree at once but not yet deleted at this point.
        QVERIFY(gone && !gone->parentItem());
    }

    // Hits are searched from the front for the first one with a text level. One without a level is
    // passed over, and so is the number 3, which is not turned into "3".
    void aTapOnASlabCallsOnTapFloor_data()
    {
        QTest::addColumn<QList<QVariantMap>>("hits"); // front-most first
        QTest::addColumn<QStringList>("taps");
        QTest::newRow("a slab") << QList<QVariantMap> { { { "level_id", "L1" }, { "kind", "slab" } } }
                                << QStringList { "L1" };
        QTest::newRow("the column before a slab") << QList<QVariantMap> { { { "kind", "current" } },
            { { "level_id", "L2" } } } << QStringList { "L2" };
        QTest::newRow("a level that is no text")
            << QList<QVariantMap> { { { "level_id", 3 } }, { { "level_id", "L0" } } } << QStringList { "L0" };
        QTest::newRow("beside the stack") << QList<QVariantMap> {} << QStringList {};
    }
    void aTapOnASlabCallsOnTapFloor()
    {
        QFETCH(QList<QVariantMap>, hits);
        QFETCH(QStringList, taps);
        // The stub answers the same for any point and layer list. It names every hit a slab, even
        // the column, so the rows differ only in their properties.
        m_view->featuresAt = [hits](QPointF, const QStringList &) {
            QList<VectorFeature> out;
            for (const QVariantMap &h : hits)
                out.append({ QStringLiteral("floorstack-slab"), h });
            return out;
        };
        // With the stack down the tap is not taken and the view is not even asked, which leaves it
        // to other handlers.
        QVERIFY(!m_stack->handleTap({ 200, 400 }));
        QVERIFY(m_view->calls.isEmpty());
        show(floors(3, 1));
        m_view->calls.clear();
        // While the stack is up the tap is taken even when it hits no slab; in that row onTapFloor
        // is simply not called.
        QVERIFY(m_stack->handleTap({ 200, 400 }));
        QCOMPARE(m_view->calls, QStringList { "visibleFeaturesAtPoint floorstack-current,floorstack-slab" });
        QCOMPARE(m_taps, taps);
    }

    void aPillTapCallsOnTapFloor()
    {
        show(floors(3, 1));
        // Raises the pill's signal by name, as the item is known here only as a QQuickItem.
        // invokeMethod returns false when there is no such member, so a renamed signal fails the
        // test.
        QVERIFY(QMetaObject::invokeMethod(pill("L2"), "tapped", Q_ARG(QString, "L2")));
        QCOMPARE(m_taps, QStringList { "L2" });
    }

    /// The scene emptied its slabs; a camera move comes before the sync that lowers the stack.
    void aRegionChangeBeforeTheStackIsLoweredSkipsTheLayout()
    {
        show(floors(3, 1));
        QPointer<QQuickItem> kept = pill("L1");
        const QPointF at = kept->position();
        // The slabs are emptied but the revision stays, so the stack has not yet been told of the
        // change.
        m_scene->setFloorStack({});
        // Turning the map would shift the pills if they were laid out again, so an unchanged
        // position shows that the layout was skipped.
        m_view->setDirection(40, false);
        m_stack->regionIsChanging();
        m_stack->regionDidChange();
        QVERIFY(m_stack->isUp());
        QCOMPARE(pill("L1"), kept.data());
        QCOMPARE(kept->position(), at);
        // The new revision is what lets the next sync lower the stack and drop the pills.
        m_scene->setFloorStackRevision(m_scene->floorStackRevision() + 1);
        m_stack->syncIfChanged();
        QVERIFY(!m_stack->isUp());
        QVERIFY(!m_stack->pills());
    }

    void aStyleReloadRaisesTheStackAgain()
    {
        show(floors(3, 1));
        // styleWillLoad() comes before the new style is set, as it makes the stack forget what it
        // had written to the old one.
        m_stack->styleWillLoad();
        m_view->setStyleUrl(QUrl::fromLocalFile(QStringLiteral("/style/qvn-style-dark.json")));
        m_stack->syncIfChanged(); // before the load: nothing can be written
        // The failed attempt must not record the revision. If it did, the sync after the load
        // would find nothing changed and the new style would stay without slabs.
        QCOMPARE(m_stack->lastRevision(), qint64(-1));
        m_view->finishLoadingStyle();
        m_view->calls.clear();
        m_stack->syncIfChanged();
        QVERIFY(m_stack->isUp());
        // The new style starts with its own layer states, so all four unit layers are hidden
        // again. The camera is fitted again too, although the building is the same.
        QCOMPARE(callsStartingWith("setLayerVisible").size(), 4);
        QCOMPARE(callsStartingWith("setCamera"), QStringList { "setCamera 2.2" });
        QVERIFY(!m_view->sourceFeatures("floorstack").empty());
    }

    /// The reload counts the stack as down; when the scene has dropped it meanwhile, the
    /// stack's tilt and insets still go.
    void aStackGoneDuringAStyleReloadStillLowersTheCamera()
    {
        show(floors(3, 1));
        m_stack->styleWillLoad();
        m_view->setStyleUrl(QUrl::fromLocalFile(QStringLiteral("/style/qvn-style-dark.json")));
        m_view->finishLoadingStyle();
        m_view->calls.clear();
        // This is the first sync since the reload and it already finds a single slab, so the stack
        // never comes up again in the new style.
        show(floors(1, 0));
        QCOMPARE(callsStartingWith("setContentInset"), QStringList { "setContentInset 0 0 0 0" });
        QCOMPARE(callsStartingWith("setCamera"), QStringList { "setCamera 0.6" });
        QCOMPARE(m_view->pitch(), 0.0);
        QVERIFY(!m_stack->pills());
    }

    // The key joins the point count and the first longitude in millionths of a degree by exclusive
    // or: 4 ^ 8500000 is 8500004, and 3 ^ -7250000 is -7249997. A longitude that is no number or
    // too large adds nothing, leaving the bare count of 3. An empty ring gives 0, the key of a
    // stack that is down.
    void footprintKeys_data()
    {
        QTest::addColumn<NavRing>("ring");
        QTest::addColumn<qint64>("key");
        QTest::newRow("four points") << NavRing { { 8.5, 47.3 }, { 8.6, 47.3 }, { 8.6, 47.4 }, { 8.5, 47.4 } }
                                     << (qint64(4) ^ qint64(8500000));
        QTest::newRow("west of Greenwich")
            << NavRing { { -7.25, 50 }, { -7.2, 50 }, { -7.2, 50.1 } } << (qint64(3) ^ qint64(-7250000));
        QTest::newRow("no number") << NavRing { { qQNaN(), 50 }, { -7.2, 50 }, { -7.2, 50.1 } } << qint64(3);
        QTest::newRow("huge") << NavRing { { 1e308, 50 }, { -7.2, 50 }, { -7.2, 50.1 } } << qint64(3);
        QTest::newRow("empty") << NavRing {} << qint64(0);
    }
    void footprintKeys()
    {
        QFETCH(NavRing, ring);
        QFETCH(qint64, key);
        QCOMPARE(MapLibreFloorStack::footprintKeyOf(ring), key);
    }

    void nothingHappensWithoutAView()
    {
        // The recording view stays alive, so its empty call list shows that the stack really let
        // go of it.
        m_stack->setView(nullptr);
        show(floors(3, 1));
        m_stack->regionIsChanging();
        QVERIFY(!m_stack->handleTap({ 1, 1 }));
        QVERIFY(m_view->calls.isEmpty());
        // The revision is not marked as drawn, so a view set later can still receive this stack.
        QCOMPARE(m_stack->lastRevision(), qint64(-1));
    }
};

// The generated moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestMapLibreFloorStack)
#include "tst_maplibrefloorstack.moc"
