// SPDX-License-Identifier: MIT
// The stand-in map view of the back end's unit tests: it records calls in order and keeps what
// a view would hold, so a test can check both what was asked and what shows.
#include "platform/map/recordingsystemmapview.h"

#include <QTest>

using namespace qvn::map;

// Walks one recording view through adding, moving, region, camera and removal calls, then checks
// the call log and the state left behind. The ids returned by the add calls feed the later move
// and remove calls, so the order matters. Removal comes last so that the final checks can expect
// empty lists.
class TestRecordingSystemMapView : public QObject
{
    Q_OBJECT
private slots:
    void recordsCallsAndKeepsState()
    {
        RecordingSystemMapView view;
        const MapCoordinate c { 47.3769, 8.5417 };
        const MapCoordinate north { 47.3779, 8.5417 };
        const MapCoordinate east { 47.3769, 8.5427 };
        // The one-point polyline draws no line: it gets id 0 and is not kept, so one overlay shows
        // although two were asked for.
        const QList<MapOverlayId> ids = view.addOverlays(
            { MapOverlay::polygon({ { c, north, east } }, MapColor::fromRgb(0xFF0000), MapColor {}, 0),
                MapOverlay::polyline({ c }, MapColor::fromRgb(0xFF0000), 4) },
            MapOverlayLevel::AboveRoads);
        QCOMPARE(ids.size(), 2);
        QCOMPARE(ids.at(1), MapOverlayId(0));
        QCOMPARE(view.overlays(MapOverlayLevel::AboveRoads).size(), 1);
        QVERIFY(view.overlays(MapOverlayLevel::AboveLabels).isEmpty());
        MapAnnotation a;
        a.coordinate = c;
        a.image = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
        const MapAnnotationId id = view.addAnnotation(a);
        view.moveAnnotation(id, north);
        QCOMPARE(view.annotation(id)->coordinate, north);
        view.setRegion(c, 600, 600, false);
        view.setCamera(view.camera(), true);
        view.removeOverlays({ ids.front() });
        view.removeAnnotation(id);
        // The log counts what was asked, hence 2 overlays added, one of them refused.
        QCOMPARE(view.calls,
            QStringList({ "addOverlays AboveRoads 2", QStringLiteral("addAnnotation %1").arg(id),
                QStringLiteral("moveAnnotation %1").arg(id), "setRegion", "setCamera animated",
                "removeOverlays 1", QStringLiteral("removeAnnotation %1").arg(id) }));
        QVERIFY(view.overlays(MapOverlayLevel::AboveRoads).isEmpty());
        QVERIFY(view.annotationIds().isEmpty());
        // The 600 m region spans 390 points, about 1.54 m each; handing the camera back unchanged
        // must keep that scale.
        QVERIFY(std::abs(view.camera().metresPerPoint() * 390 - 600) < 1e-6);
        QVERIFY(std::abs(view.coordinateForPoint(*view.pointForCoordinate(east))->longitude - east.longitude)
            < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestRecordingSystemMapView)
#include "tst_recordingsystemmapview.moc"
