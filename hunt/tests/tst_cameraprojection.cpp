// SPDX-License-Identifier: MIT
// A world point's pixel in a frame's image through its camera transform and intrinsics, and an
// image filling a view in proportion.
#include "hunt/cameraprojection.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace qvn;

namespace {

/// A 1920 × 1440 camera at (1, 1.35, 0) turned `yaw` radians (0 looks along −z, positive turns
/// towards −x), focal length `f` pixels.
ArFrame camera(float yaw, float f = 1000)
{
    // The principal point set below is the image's centre, half of 1920 × 1440, so a point
    // straight ahead must land on (960, 720) whatever the yaw or focal length.
    ArFrame frame;
    // The view direction is minus the z column, (-s, 0, -c). Yaw 0 gives -z; yaw -π/2 gives s = -1
    // and looks along +x, which the two turned rows rely on.
    const float c = std::cos(yaw), s = std::sin(yaw);
    // Columns: the camera's x, y and z axes in the world, then its position.
    frame.transform = { c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 1, 1.35f, 0, 1 };
    frame.intrinsics = { f, f, 960, 720 };
    frame.imageSize = { 1920, 1440 };
    frame.tracking = ArTrackingState::Normal;
    return frame;
}

} // namespace

class TestCameraProjection : public QObject
{
    Q_OBJECT

private slots:
    void project_data()
    {
        QTest::addColumn<float>("yaw");
        QTest::addColumn<float>("focal");
        QTest::addColumn<QVector3D>("world");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QPointF>("pixel");
        const float quarter = float(M_PI) / 2;
        QTest::newRow("straight ahead")
            << 0.f << 1000.f << QVector3D(1, 1.35f, -2) << true << QPointF(960, 720);
        // Half a metre to the right at 2 m depth is 1000 · 0.5 / 2 = 250 pixels, so x = 960 + 250
        // = 1210.
        QTest::newRow("right") << 0.f << 1000.f << QVector3D(1.5f, 1.35f, -2) << true << QPointF(1210, 720);
        // Image y grows downwards while world y grows upwards: 0.5 m higher moves the pixel from
        // 720 to 470.
        QTest::newRow("up") << 0.f << 1000.f << QVector3D(1, 1.85f, -2) << true << QPointF(960, 470);
        QTest::newRow("turned to +x")
            << -quarter << 1000.f << QVector3D(3, 1.35f, 0) << true << QPointF(960, 720);
        // Facing +x, the camera's right is +z, so z = -1 lies 1 m to the left at 2 m depth: 960 -
        // 1000 · 1 / 2 = 460.
        QTest::newRow("turned, left of it")
            << -quarter << 1000.f << QVector3D(3, 1.35f, -1) << true << QPointF(460, 720);
        QTest::newRow("behind") << 0.f << 1000.f << QVector3D(1, 1.35f, 2) << false << QPointF();
        // The depth is zero here, so the perspective division has no result and no pixel may come
        // back.
        QTest::newRow("at the camera") << 0.f << 1000.f << QVector3D(1, 1.35f, 0) << false << QPointF();
        // The point itself is in view, 2 m ahead; the unusable focal length alone must withhold
        // the pixel.
        QTest::newRow("zero focal length") << 0.f << 0.f << QVector3D(1.5f, 1.35f, -2) << false << QPointF();
        QTest::newRow("not a number")
            << 0.f << 1000.f << QVector3D(std::numeric_limits<float>::quiet_NaN(), 0, -2) << false
            << QPointF();
    }
    void project()
    {
        QFETCH(float, yaw);
        QFETCH(float, focal);
        QFETCH(QVector3D, world);
        QFETCH(bool, shown);
        QFETCH(QPointF, pixel);
        const std::optional<QPointF> got = projectToImage(camera(yaw, focal), world);
        // Comparing presence first ends the test on a mismatch, so the dereferences below cannot
        // reach an empty optional.
        QCOMPARE(got.has_value(), shown);
        if (shown) {
            // The pose is built from floats, and the cosine of a float quarter turn is not exactly
            // zero, so pixels are compared within a thousandth rather than exactly.
            QVERIFY2(std::abs(got->x() - pixel.x()) < 1e-3 && std::abs(got->y() - pixel.y()) < 1e-3,
                qPrintable(QStringLiteral("%1, %2").arg(got->x()).arg(got->y())));
        }
    }

    void fill_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QRectF>("rect");
        // The larger of the two ratios wins: 390/1920 is about 0.2, 720/1440 is 0.5. At 0.5 the
        // image is 960 × 720, and the extra width is split evenly: (390 - 960) / 2 = -285.
        QTest::newRow("landscape into a phone")
            << QSizeF(1920, 1440) << QSizeF(390, 720) << QRectF(-285, 0, 960, 720);
        QTest::newRow("same proportion") << QSizeF(640, 480) << QSizeF(320, 240) << QRectF(0, 0, 320, 240);
        // Here the width decides: scale 2 gives 200 × 800, and (200 - 800) / 2 = -300 hangs over
        // at the top and as much at the bottom.
        QTest::newRow("taller image") << QSizeF(100, 400) << QSizeF(200, 200) << QRectF(0, -300, 200, 800);
        // A default QSizeF is invalid, with both sides -1; it must give an empty rectangle, not a
        // scale from negative sides.
        QTest::newRow("no image") << QSizeF() << QSizeF(200, 200) << QRectF();
    }
    void fill()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, view);
        QFETCH(QRectF, rect);
        QCOMPARE(aspectFillRect(image, view), rect);
    }
};

QTEST_GUILESS_MAIN(TestCameraProjection)
#include "tst_cameraprojection.moc"
