// SPDX-License-Identifier: MIT
#include "platform/vectormap/recordingvectormapview.h"

#include <QtTest>

using namespace qvn::vectormap;

namespace {

// Counts finished style loads and ignores the other callbacks, which have empty bodies, so a test
// can check that the view reports to its delegate.
class CountingDelegate : public VectorMapDelegate
{
public:
    int loads = 0;
    void didFinishLoadingStyle() override { ++loads; }
    void regionWillChange(std::uint32_t, bool) override { }
    void regionIsChanging() override { }
    void regionDidChange(bool) override { }
    void didTap(QPointF) override { }
    void didSelectAnnotation(qvn::map::MapAnnotationId) override { }
};

} // namespace

class TestRecordingVectorMapView : public QObject
{
    Q_OBJECT

private slots:
    /// Sources and layers exist only once the style the test loads is reported; a new style URL
    /// takes them away again.
    void sourcesWaitForTheStyle()
    {
        RecordingVectorMapView view;
        CountingDelegate delegate;
        view.setDelegate(&delegate);
        view.setStyleUrl(QUrl::fromLocalFile("/tmp/qvn-style-light-v4.json"));
        // No style is in place until finishLoadingStyle() is called below, so the source is
        // refused and the layer has no visibility at all, which is distinct from being hidden.
        QVERIFY(!view.setSourceGeoJson("units", "{}"));
        QVERIFY(!view.isLayerVisible("units-3d").has_value());
        view.finishLoadingStyle();
        QCOMPARE(delegate.loads, 1);
        QVERIFY(view.setSourceGeoJson("units", "{}"));
        // A loaded style is not enough: a source id it doesn't know is still refused.
        QVERIFY(!view.setSourceGeoJson("nope", "{}"));
        QCOMPARE(view.isLayerVisible("units-3d"), std::optional<bool>(false));
        view.setLayerVisible("units-3d", true);
        QCOMPARE(view.isLayerVisible("units-3d"), std::optional<bool>(true));
        view.setStyleUrl(QUrl::fromLocalFile("/tmp/qvn-style-dark-v4.json"));
        QVERIFY(!view.hasStyle());
        // The log keeps just the file name of the URL, and setDelegate() above left no entry
        // before it.
        QCOMPARE(view.calls.first(), QStringLiteral("setStyleUrl qvn-style-light-v4.json"));
        QCOMPARE(view.calls.last(), QStringLiteral("setStyleUrl qvn-style-dark-v4.json"));
    }

    /// The camera keeps its zoom inside the limits and its altitude follows the zoom.
    void cameraStaysInItsLimits()
    {
        RecordingVectorMapView view;
        // The requested zoom of 25 is cut to the upper limit, 21; the 3 requested next is raised
        // to the lower one, 12.
        view.setCenterCoordinate({ 47.37, 8.54 }, 25, false);
        QCOMPARE(view.zoomLevel(), 21.0);
        view.setCenterCoordinate({ 47.37, 8.54 }, 3, 90, true);
        QCOMPARE(view.zoomLevel(), 12.0);
        QCOMPARE(view.direction(), 90.0);
        // The log holds the zoom as requested, 3, not the 12 it was limited to.
        QCOMPARE(view.calls.last(), QStringLiteral("setCenterCoordinate 3 direction 90 animated"));
        VectorCamera camera = view.camera();
        camera.pitch = 55;
        camera.altitude /= 8; // three zoom levels closer
        view.setCamera(camera, 2.2);
        // Zoom 12 plus log2(8) = 3 gives 15. Tilting at a fixed altitude lengthens the eye's
        // distance to the centre by 1 / cos(pitch), so log2(cos 55°), about -0.80, leaves roughly
        // 14.20.
        QCOMPARE_LE(std::abs(view.zoomLevel() - 15.0 - std::log2(std::cos(55 * M_PI / 180))), 1e-9);
        QCOMPARE(view.pitch(), 55.0);
    }
};

QTEST_GUILESS_MAIN(TestRecordingVectorMapView)
#include "tst_recordingvectormapview.moc"
