// SPDX-License-Identifier: MIT
// The map view in a real OpenGL window (Xvfb, Mesa): overlays and annotations show where the
// camera says, synthetic touch pan, pinch and rotate move the camera and report their start
// once, without cutting any polygon again; taps reach annotations before the map; animations
// follow the frame ticker; a floor moved as a kept picture looks as it does drawn straight.
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"
#include "platform/map/tests/goldenimage.h"

#include <QDir>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <memory>

using namespace qvn;
using namespace qvn::map;

namespace {

const MapCoordinate centre { 47.3769, 8.5417 };
// At this latitude a degree of longitude is about 0.68 of a degree of latitude on the ground, so
// 0.00015 east is about as long as 0.0001 north and boxes look nearly square.
constexpr double dLat = 0.0001;
constexpr double dLon = 0.00015;

MapCoordinate offset(double north, double east)
{
    return { centre.latitude + north * dLat, centre.longitude + east * dLon };
}

// The corners run from south-west by way of south-east, and the first is not repeated at the end.
// Bounds are in offset units, south before north and west before east.
QList<MapCoordinate> box(double south, double west, double north, double east)
{
    return { offset(south, west), offset(south, east), offset(north, east), offset(north, west) };
}

const MapColor red = MapColor::fromRgb(0xFF0000);
const MapColor blue = MapColor::fromRgb(0x0000FF);

// Compares channel by channel and leaves alpha out. The tolerance takes up small rounding in
// blending and rendering.
bool near(QColor a, QColor b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage disc(int size, QColor fill)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the antialiased rim is
    // blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(fill);
    // The 2 point pen straddles the edge of the ellipse. Setting the ellipse in by 1 keeps the
    // whole white rim inside the image.
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return image;
}

} // namespace

/// Touch events with chosen times (the window's own would carry the wall clock's).
class TouchableMapView : public MapView
{
public:
    using MapView::MapView;
    // Calls the protected handler directly, past the window's delivery, so the timestamp set here
    // is the one the view sees. A fling's speed then depends on the test's numbers and not on how
    // fast the machine runs.
    void touch(QEvent::Type type, QEventPoint::State state, QPointF position, quint64 milliseconds,
        const QPointingDevice *device)
    {
        QTouchEvent event(type, device, Qt::NoModifier, { QEventPoint(1, state, position, position) });
        event.setTimestamp(milliseconds);
        touchEvent(&event);
    }
};

class TestMapView : public QObject
{
    Q_OBJECT
private:
    // Owns the content item, and through it the map made as its child. m_map is a borrowed pointer
    // that is good only while the window lives.
    std::unique_ptr<QQuickWindow> m_window;
    MapView *m_map = nullptr;
    ManualFrameTicker *m_ticker = nullptr;
    // Made once for the whole run and shared by the tests, unlike the window and the map, which
    // are new for each test.
    QPointingDevice *m_touch = nullptr;

    // Renders a new frame on every call, so it shows the camera as it is now. The image is in
    // device pixels, hence the scaling: at a ratio of 2, point (10, 10) is pixel (20, 20).
    QColor pixelAt(QPointF point)
    {
        const QImage image = m_window->grabWindow();
        const qreal dpr = image.devicePixelRatio();
        return image.pixelColor(int(point.x() * dpr), int(point.y() * dpr));
    }
    // Dereferences without a check, so it is meant for coordinates that have a place on screen
    // under the current camera.
    QPointF pointOf(MapCoordinate coordinate) { return *m_map->pointForCoordinate(coordinate); }

    void drag(const QList<QPair<QPointF, QPointF>> &fingers, int steps = 12)
    {
        {
            // A touch sequence sends its event when it is destroyed. The block around it makes the
            // press arrive before the first move; without it, the press would go out only at the
            // end of the function.
            auto sequence = QTest::touchEvent(m_window.get(), m_touch);
            for (int i = 0; i < fingers.size(); ++i)
                sequence.press(i, fingers[i].first.toPoint(), m_window.get());
        }
        for (int s = 1; s <= steps; ++s) {
            // One sequence per step puts all fingers into the same event, as a touch screen does.
            // Moving them in separate events would change their distance and angle for a moment.
            auto sequence = QTest::touchEvent(m_window.get(), m_touch);
            for (int i = 0; i < fingers.size(); ++i) {
                // Positions on a straight line, rounded to whole points when sent: from 200 to 300
                // in 12 steps the first move is at 208.
                const QPointF p
                    = fingers[i].first + (fingers[i].second - fingers[i].first) * (double(s) / steps);
                sequence.move(i, p.toPoint(), m_window.get());
            }
        }
        auto sequence = QTest::touchEvent(m_window.get(), m_touch);
        for (int i = 0; i < fingers.size(); ++i)
            sequence.release(i, fingers[i].second.toPoint(), m_window.get());
    }
    void tap(QPointF point)
    {
        // Each statement's temporary sequence sends its event at the semicolon, so press and
        // release arrive as two events in that order.
        QTest::touchEvent(m_window.get(), m_touch).press(0, point.toPoint(), m_window.get());
        QTest::touchEvent(m_window.get(), m_touch).release(0, point.toPoint(), m_window.get());
    }

private slots:
    void initTestCase() { m_touch = QTest::createTouchDevice(); }
    void cleanupTestCase() { delete m_touch; }

    // Runs before each test and each data row, so camera, overlays and counters start the same and
    // no test relies on another.
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 400);
        m_window->setColor(Qt::white);
        m_map = new MapView(m_window->contentItem());
        m_map->setSize({ 400, 400 });
        m_ticker = new ManualFrameTicker(m_map);
        m_map->setFrameTicker(m_ticker); // animations and flings run only when the test says
        MapCamera camera;
        camera.centre = centre;
        camera.zoom = 17; // one offset unit is about 14 points
        m_map->setCamera(camera);
        m_window->show();
        // A frame can be grabbed and touches delivered reliably only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_map = nullptr;
    }

    void rendersWithOpenGL()
    {
        // Fails when Qt has chosen another backend, in which case the pixel checks in the other
        // tests would say nothing about drawing with OpenGL.
        QCOMPARE(m_window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    }

    void drawsOverlaysAndAnnotationsWhereTheCameraSays()
    {
        // A room with a courtyard; above labels a thick blue line and a dashed one; a green pin.
        m_map->addOverlay(MapOverlay::polygon({ box(-6, -6, 6, 6), box(-2, -2, 2, 2) }, red, MapColor {}, 0),
            MapOverlayLevel::AboveRoads);
        m_map->addOverlay(
            MapOverlay::polyline({ offset(8, -6), offset(8, 6) }, blue, 10), MapOverlayLevel::AboveLabels);
        MapOverlay dashed = MapOverlay::polyline({ offset(-8, -6), offset(-8, 6) }, blue, 4);
        // 2 on and 6 off makes a quarter of the line blue. The thresholds below ask for over 10
        // percent blue and over 40 percent white, which leaves room for blurred dash ends.
        dashed.dashPattern = { 2, 6 };
        m_map->addOverlay(dashed, MapOverlayLevel::AboveLabels);
        QImage pin(20, 20, QImage::Format_ARGB32_Premultiplied);
        pin.fill(Qt::green);
        MapAnnotation annotation;
        annotation.coordinate = offset(-4, 4);
        annotation.image = pin;
        m_map->addAnnotation(annotation);

        const QImage image = m_window->grabWindow();
        // Reads from the one image grabbed above, so these checks describe the same frame and cost
        // no further rendering.
        auto at = [&](MapCoordinate c) {
            const QPointF p = pointOf(c);
            return image.pixelColor(
                int(p.x() * image.devicePixelRatio()), int(p.y() * image.devicePixelRatio()));
        };
        QVERIFY(near(at(offset(-4, -4)), Qt::red));
        QVERIFY(near(at(centre), Qt::white)); // the courtyard
        QVERIFY(near(at(offset(12, 12)), Qt::white));
        QVERIFY(near(at(offset(8, 0)), Qt::blue));
        QVERIFY(near(at(offset(-4, 4)), Qt::green));
        // Along the dashed line: blue dashes with white gaps between them.
        const QPointF from = pointOf(offset(-8, -5)), to = pointOf(offset(-8, 5));
        int dashPixels = 0, gapPixels = 0;
        // With bearing 0 the line runs level across the screen, so walking x at a single y stays
        // on it. Ten units are about 140 points.
        for (int x = int(from.x()); x < int(to.x()); ++x) {
            const QColor c = image.pixelColor(
                int(x * image.devicePixelRatio()), int(from.y() * image.devicePixelRatio()));
            // Blue gets a wide tolerance because a dash is short and its ends are blended with the
            // white behind.
            dashPixels += near(c, Qt::blue, 60) ? 1 : 0;
            gapPixels += near(c, Qt::white, 8) ? 1 : 0;
        }
        QVERIFY2(dashPixels > 0.1 * (to.x() - from.x()) && gapPixels > 0.4 * (to.x() - from.x()),
            qPrintable(QStringLiteral("%1 dash, %2 gap").arg(dashPixels).arg(gapPixels)));

        // Turned half round, the room's corner is on the other side; the pin stays upright.
        MapCamera turned = m_map->camera();
        turned.bearing = 180;
        m_map->setCamera(turned);
        QVERIFY(near(pixelAt(pointOf(offset(-4, -4))), Qt::red));
        // The corner south of the centre began in the lower half of the 400 point view. After half
        // a turn it must be above the middle at 200.
        QVERIFY(pointOf(offset(-4, -4)).y() < 200);
        QVERIFY(near(pixelAt(pointOf(offset(-4, 4))), Qt::green));

        // Tilted, the far side of the room draws smaller than the near side, where the camera says.
        turned.bearing = 0;
        turned.pitch = 50;
        m_map->setCamera(turned);
        QVERIFY(near(pixelAt(pointOf(offset(5, -5))), Qt::red));
        QVERIFY(near(pixelAt(pointOf(offset(-5, 5))), Qt::red));
        QVERIFY(near(pixelAt(pointOf(offset(0, 0))), Qt::white));
        const double far = pointOf(offset(6, 6)).x() - pointOf(offset(6, -6)).x();
        // Both sides are 12 units long on the ground. With pitch the southern one is nearer to the
        // eye, so it must come out at least 5 percent wider than the northern one.
        const double nearSide = pointOf(offset(-6, 6)).x() - pointOf(offset(-6, -6)).x();
        QVERIFY(far < nearSide * 0.95);
    }

    void laterOverlaysOfALevelDrawOverEarlierOnes()
    {
        // All opaque: a blue line over a wider white casing, a red park on grey land below. No
        // annotations: a view without them draws its overlays too.
        const MapColor grey = MapColor::fromRgb(0x808080), white = MapColor::fromRgb(0xffffff);
        // The grey land covers the red park completely, so red shows only if the later overlay of
        // the same call is drawn on top.
        m_map->addOverlays({ MapOverlay::polygon({ box(-10, -10, 10, 10) }, grey, MapColor {}, 0),
                               MapOverlay::polygon({ box(-8, -8, 8, -2) }, red, MapColor {}, 0) },
            MapOverlayLevel::Base);
        m_map->addOverlays({ MapOverlay::polyline({ offset(5, -6), offset(5, 6) }, white, 14),
                               MapOverlay::polyline({ offset(5, -6), offset(5, 6) }, blue, 6) },
            MapOverlayLevel::AboveLabels);
        QVERIFY(near(pixelAt(pointOf(offset(0, -5))), Qt::red));
        // East of the park, where only the land lies. It proves that the red above comes from the
        // park and that the land is drawn too.
        QVERIFY(near(pixelAt(pointOf(offset(0, 5))), QColor(0x808080)));
        QVERIFY(near(pixelAt(pointOf(offset(5, 0))), Qt::blue));
    }

    /// A group replaced in place keeps its ids in order, drops what it no longer has, adds what
    /// is new, refuses an unusable overlay, and cuts only fills whose rings changed.
    void replacingAGroupKeepsItsIdsAndCuts()
    {
        // The boxes are three quarters of one square: south-west, north-east and north-west. They
        // do not overlap, so a pixel in one tells about that overlay alone.
        const QList<MapCoordinate> west = box(-10, -10, 0, 0), east = box(0, 0, 10, 10),
                                   north = box(0, -10, 10, 0);
        const QList<MapOverlayId> ids
            = m_map->addOverlays({ MapOverlay::polygon({ west }, red, MapColor {}, 0),
                                     MapOverlay::polygon({ east }, red, MapColor {}, 0),
                                     MapOverlay::polygon({ north }, red, MapColor {}, 0) },
                MapOverlayLevel::AboveRoads);
        // Taken before any frame is drawn. The later counts hold only if fills are cut when they
        // are added or replaced, and not at the first drawing.
        const long long cuts = m_map->triangulationCount();
        // An unusable overlay takes the first place (id 0); the others restyle the next two.
        const QList<MapOverlayId> two = m_map->replaceOverlays(ids,
            { MapOverlay::polyline({ offset(0, 0) }, blue, 2),
                MapOverlay::polygon({ east }, blue, MapColor {}, 0),
                MapOverlay::polygon({ north }, blue, MapColor {}, 0) },
            MapOverlayLevel::AboveRoads);
        // New overlays take the old ids by position. A line of one point cannot be drawn, so its
        // place returns 0 and the overlay that had ids[0] is removed. The other two keep their
        // ids.
        QCOMPARE(two, (QList<MapOverlayId> { 0, ids[1], ids[2] }));
        QCOMPARE(m_map->overlayCount(), 2);
        // East and north kept their rings and changed only colour, so nothing is cut again.
        QCOMPARE(m_map->triangulationCount(), cuts);
        QVERIFY(near(pixelAt(pointOf(offset(-5, -5))), Qt::white));
        QVERIFY(near(pixelAt(pointOf(offset(5, 5))), Qt::blue));

        const QList<MapOverlayId> three = m_map->replaceOverlays(two,
            { MapOverlay::polygon({ east }, blue, MapColor {}, 0),
                MapOverlay::polygon({ north }, blue, MapColor {}, 0),
                MapOverlay::polygon({ west }, red, MapColor {}, 0) },
            MapOverlayLevel::AboveRoads);
        // The 0 in the old list stands for no overlay and takes no place. East and north therefore
        // get ids[1] and ids[2] although they now come first, and west is the one left over.
        QCOMPARE(three.mid(0, 2), ids.mid(1, 2));
        // A new id is higher than those given before. The removed ids[0] is not handed out again,
        // so an old id still held somewhere cannot come to mean another overlay.
        QVERIFY(three[2] > ids[2]);
        // Only the west ring needs cutting: its earlier cut went away with its overlay.
        QCOMPARE(m_map->triangulationCount(), cuts + 1);
        QVERIFY(near(pixelAt(pointOf(offset(-5, -5))), Qt::red));
        // Replacing with an empty list is how a group is removed.
        QVERIFY(m_map->replaceOverlays(three, {}, MapOverlayLevel::AboveRoads).isEmpty());
        QCOMPARE(m_map->overlayCount(), 0);
    }

    /// While the camera moves the rooms are shown from a kept picture; moved by whole points it
    /// shows what straight drawing shows, and once everything holds still the view draws
    /// straight again.
    void aMovedPictureLooksLikeTheStraightDrawing()
    {
        QList<MapOverlay> rooms; // enough that a picture pays
        for (int row = -20; row < 20; ++row) {
            for (int column = -20; column < 20; ++column) {
                // The remainder can be negative in C++, so the factor runs from -3 to 3. The
                // colours then lie between 0xC8A888 and 0xF8D8B8, and no channel carries into the
                // next.
                const MapColor fill = MapColor::fromRgb(0xE0C0A0 + 0x080808 * ((row * 3 + column) % 4));
                // Rooms 0.8 units wide leave white gaps of about 3 points. A picture shifted by
                // even one point would differ from the straight drawing along a great many edges.
                rooms.append(MapOverlay::polygon(
                    { box(row, column, row + 0.8, column + 0.8) }, fill, MapColor::fromRgb(0x604020), 0.5));
            }
        }
        m_map->addOverlays(rooms, MapOverlayLevel::AboveRoads);
        MapAnnotation dot;
        dot.coordinate = offset(1, 1);
        dot.image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        dot.image.fill(Qt::blue);
        const MapAnnotationId dotId = m_map->addAnnotation(dot);
        (void)m_window->grabWindow();
        QVERIFY(!m_map->showsPicture());
        const MapCamera start = m_map->camera();
        // Measures from the starting camera and not from the last one, so the offsets do not add
        // up. Each call draws one frame, and that is what the view's count of moving frames runs
        // on.
        auto panTo = [&](QPointF by) {
            m_map->setCamera(start.movedSoThat(start.centre, start.focalPoint() + by));
            return m_window->grabWindow();
        };
        (void)panTo({ 0, 7 });
        (void)panTo({ 0, 14 });
        // The first pan is a single jump and starts nothing; the second moving frame in a row
        // brings the picture.
        QVERIFY(m_map->showsPicture());
        const long long pictures = m_map->pictureCount();
        // From (0, 14) to (-23, 35) is a move by whole points, which needs no blending between
        // pixels. A fractional move would soften edges and fail the comparison below.
        const QImage moved = panTo({ -23, 35 });
        QCOMPARE(m_map->pictureCount(), pictures); // the same picture, moved
        // Nothing moves from here on: after the still frames the view draws straight.
        // The frames are counted on this thread. frameSwapped comes from the render thread, and
        // a spy made anew for each frame could be gone while that thread still called into it.
        const auto swapped = std::make_shared<int>(0);
        // With this as context the lambda runs on the test's thread, queued from the render
        // thread. It holds a share of the counter, so a late call still finds it alive.
        const QMetaObject::Connection counting
            = connect(m_window.get(), &QQuickWindow::frameSwapped, this, [swapped] { ++*swapped; });
        // QVERIFY returns from the function when it fails, so the disconnect is tied to the scope
        // to happen on that way out too.
        const auto stopCounting = qScopeGuard([&] { disconnect(counting); });
        // The limit of 20 frames turns a view that never settles into a failure below instead of
        // an endless loop.
        for (int frame = 0; frame < 20 && m_map->showsPicture(); ++frame) {
            const int before = *swapped;
            m_window->update();
            // The wait runs the event loop, which also delivers the queued count. Without it the
            // counter could not change.
            QVERIFY(QTest::qWaitFor([&] { return *swapped > before; }, 5000));
        }
        QVERIFY(!m_map->showsPicture());
        const QImage straight = m_window->grabWindow();
        QCOMPARE(m_map->annotation(dotId)->coordinate, dot.coordinate);
        qint64 off = 0;
        // Both images get the same format without alpha, so the channels can be compared directly.
        const QImage a = moved.convertToFormat(QImage::Format_RGB32);
        const QImage b = straight.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)) })
                    > 8)
                    ++off;
            }
        }
        // Half a percent of the pixels may differ, 800 of 160000 at 400 by 400. That covers
        // blended edges but not a shifted or missing row of rooms.
        QVERIFY2(off <= qint64(a.width()) * a.height() / 200, qPrintable(QString::number(off)));
        // and the picture really showed rooms where the straight drawing has them
        QVERIFY(near(a.pixelColor(pointOf(offset(0.4, 0.4)).toPoint()),
            b.pixelColor(pointOf(offset(0.4, 0.4)).toPoint())));
        // Two blank images would pass the comparisons above. A pixel inside a room that is not
        // white rules that out.
        QVERIFY(!near(b.pixelColor(pointOf(offset(0.4, 0.4)).toPoint()), Qt::white));
    }

    void floorMatchesGoldenImage()
    {
        // Rooms with outlines (one with a courtyard), a white casing under the route line, a
        // dashed dimmed line, two pins and the own dot, turned 20 degrees.
        const MapColor room = MapColor::fromRgb(0xEDE3D1);
        const MapColor outline = MapColor::fromRgb(0x8C7F6B);
        const MapColor accent = MapColor::fromRgb(0x2A6FDB);
        QList<MapOverlay> rooms;
        rooms << MapOverlay::polygon({ box(-9, -9, -1, -1), box(-7, -7, -3, -3) }, room, outline, 0.6);
        rooms << MapOverlay::polygon({ box(-9, 1, -1, 9) }, MapColor::fromRgb(0xD9E8F5), outline, 0.6);
        rooms << MapOverlay::polygon({ box(1, -9, 9, 9) }, room, outline, 0.6);
        MapOverlay building
            = MapOverlay::polygon({ box(-10, -10, 10, 10) }, accent.withAlpha(0.08f), accent, 1.6);
        building.roundJoins = true;
        // Goes in before the rooms on the same level, so its faint fill lies under them and does
        // not tint them.
        m_map->addOverlays({ building }, MapOverlayLevel::AboveRoads);
        m_map->addOverlays(rooms, MapOverlayLevel::AboveRoads);
        const QList<MapCoordinate> route = { offset(-12, -5), offset(0, -5), offset(0, 5), offset(5, 5) };
        MapOverlay dimmed
            = MapOverlay::polyline({ offset(-12, 5), offset(-3, 11) }, accent.withAlpha(0.35f), 4);
        dimmed.dashPattern = { 2, 6 };
        dimmed.roundCaps = dimmed.roundJoins = true;
        MapOverlay casing = MapOverlay::polyline(route, MapColor::fromRgb(0xFFFFFF), 10);
        casing.roundCaps = casing.roundJoins = true;
        MapOverlay line = MapOverlay::polyline(route, accent, 6);
        line.roundCaps = line.roundJoins = true;
        // Order matters within the level: the casing comes before the line. At 10 and 6 wide it
        // leaves a white border of 2 points on each side.
        m_map->addOverlays({ dimmed, casing, line }, MapOverlayLevel::AboveLabels);
        MapAnnotation pin;
        pin.image = disc(28, QColor(0xD9480F));
        pin.centreOffset = { 0, -10 };
        pin.zPriority = 500;
        pin.coordinate = offset(5, 5);
        m_map->addAnnotation(pin);
        pin.coordinate = offset(-5, 5);
        m_map->addAnnotation(pin);
        MapAnnotation dot;
        dot.image = disc(20, QColor(0x1E88E5));
        dot.zPriority = 1000;
        dot.coordinate = offset(-12, -5);
        m_map->addAnnotation(dot);
        MapCamera camera = m_map->camera();
        // A turn off the axes makes the edges slanted, so the image also covers antialiasing,
        // joins and caps that upright lines would hardly show.
        camera.bearing = 20;
        m_map->setCamera(camera);
        testing::compareWithGolden(
            m_window->grabWindow(), QStringLiteral("floor"), QStringLiteral("platform/map/tests/data"));
    }

    void touchGesturesMoveTheCameraAndReportOnce_data()
    {
        QTest::addColumn<QList<QPointF>>("starts");
        QTest::addColumn<QList<QPointF>>("ends");
        QTest::addColumn<MapGesture>("gesture");
        QTest::newRow("pan") << QList<QPointF> { { 200, 200 } } << QList<QPointF> { { 300, 260 } }
                             << MapGesture::Pan;
        QTest::newRow("pinch") << QList<QPointF> { { 150, 200 }, { 250, 200 } }
                               << QList<QPointF> { { 100, 200 }, { 300, 200 } } << MapGesture::Pinch;
        // 30 degrees clockwise about (200, 200) at a radius of 50: the offsets are 43.3 across and
        // 25 down, rounded to whole points because drag() sends whole points.
        QTest::newRow("rotate") << QList<QPointF> { { 150, 200 }, { 250, 200 } }
                                << QList<QPointF> { { 157, 175 }, { 243, 225 } } << MapGesture::Rotate;
    }
    void touchGesturesMoveTheCameraAndReportOnce()
    {
        QFETCH(QList<QPointF>, starts);
        QFETCH(QList<QPointF>, ends);
        QFETCH(MapGesture, gesture);
        // The outline is there to give the stroke counter something to count; the fill does the
        // same for the cuts.
        m_map->addOverlay(MapOverlay::polygon({ box(-6, -6, 6, 6), box(-2, -2, 2, 2) }, red, blue, 1),
            MapOverlayLevel::AboveRoads);
        (void)m_window->grabWindow(); // drawn once
        // Read after a first frame, so work done for that frame is not blamed on the gesture.
        const long long cuts = m_map->triangulationCount();
        const long long strokes = m_map->strokeBuildCount();
        const MapCamera before = m_map->camera();
        QSignalSpy began(m_map, &MapView::gestureBegan);
        QSignalSpy ended(m_map, &MapView::regionChanged);
        QSignalSpy taps(m_map, &MapView::mapTapped);
        QList<QPair<QPointF, QPointF>> fingers;
        for (int i = 0; i < starts.size(); ++i)
            fingers.append({ starts[i], ends[i] });
        drag(fingers);
        (void)m_window->grabWindow();
        QCOMPARE(began.count(), 1);
        QCOMPARE(began.front().front().value<MapGesture>(), gesture);
        // The drag runs on real time, so a pan may end still or go on as a fling. In a fling
        // regionChanged waits until the camera stops, so either outcome is right.
        QVERIFY(ended.count() >= 1 || m_map->isAnimating());
        QCOMPARE(taps.count(), 0);
        const MapCamera after = m_map->camera();
        QCOMPARE(m_map->triangulationCount(), cuts);
        switch (gesture) {
        case MapGesture::Pan:
            QVERIFY(after.centre != before.centre);
            QCOMPARE(after.zoom, before.zoom);
            QCOMPARE(m_map->strokeBuildCount(), strokes); // a pan moves a transform only
            break;
        case MapGesture::Pinch:
            // The tolerance covers touch points rounded to whole points on the way. Going from 100
            // to 200 points apart is one level.
            QVERIFY2(
                std::abs(after.zoom - before.zoom - 1.0) < 0.05, qPrintable(QString::number(after.zoom)));
            break;
        default:
            // The rounded end points turn by about 30.2 degrees, within the 2 allowed. A bearing
            // of 330 and one of -30 both give a remainder near 0.
            QVERIFY2(std::abs(std::remainder(after.bearing + 30.0, 360.0)) < 2.0,
                qPrintable(QString::number(after.bearing)));
            break;
        }
    }

    void tapsReachAnnotationsBeforeTheMap()
    {
        const MapOverlayId room = m_map->addOverlay(
            MapOverlay::polygon({ box(-6, -6, 6, 6) }, red, MapColor {}, 0), MapOverlayLevel::AboveRoads);
        QImage pin(24, 24, QImage::Format_ARGB32_Premultiplied);
        pin.fill(Qt::green);
        MapAnnotation marker;
        marker.coordinate = offset(4, 4);
        marker.image = pin;
        const MapAnnotationId markerId = m_map->addAnnotation(marker);
        marker.coordinate = offset(-4, 4);
        // The same struct is reused for a second marker. The first is already added with its own
        // id and stays enabled.
        marker.enabled = false;
        m_map->addAnnotation(marker);
        QSignalSpy mapTaps(m_map, &MapView::mapTapped);
        QSignalSpy markerTaps(m_map, &MapView::annotationTapped);

        tap(pointOf(offset(4, 4)));
        QCOMPARE(markerTaps.count(), 1);
        QCOMPARE(markerTaps.front().front().value<MapAnnotationId>(), markerId);
        QCOMPARE(mapTaps.count(), 0);

        const QPointF onRoom = pointOf(offset(-4, -4));
        tap(onRoom);
        QCOMPARE(mapTaps.count(), 1);
        const MapCoordinate tapped = mapTaps.front().at(1).value<MapCoordinate>();
        // The tap was rounded to a whole point, so the latitude is only close: a quarter of a unit
        // is about 3.5 points.
        QVERIFY(std::abs(tapped.latitude - offset(-4, -4).latitude) < dLat / 4);
        // The signal's first argument is the tapped point and its second the coordinate. The point
        // can be passed straight to overlaysAt to find the room.
        QCOMPARE(m_map->overlaysAt(mapTaps.front().front().toPointF()), QList<MapOverlayId> { room });

        tap(pointOf(offset(-4, 4))); // the disabled marker lets the tap through to the map
        QCOMPARE(mapTaps.count(), 2);
        QCOMPARE(markerTaps.count(), 1);
    }

    void animationsFollowTheFrameTicker()
    {
        QSignalSpy changed(m_map, &MapView::regionChanged);
        MapCamera target = m_map->camera();
        target.centre = offset(50, 50);
        target.zoom = 16;
        target.bearing = 350;
        m_map->setCamera(target, true);
        QVERIFY(m_map->isAnimating());
        // The ticker runs only while there is something to animate, so a map at rest asks for no
        // frames.
        QVERIFY(m_ticker->isRunning());
        // The first tick sets the animation's start, so the 10 seconds themselves mean nothing.
        // The tick 0.2 s later lands part way, and the one at 0.4 s is at or past the end.
        m_ticker->fire(10.0, 10.016);
        m_ticker->fire(10.2, 10.216);
        QVERIFY(m_map->camera().zoom < 17 && m_map->camera().zoom > 16);
        // The region is reported when the movement is over, not for every frame on the way.
        QCOMPARE(changed.count(), 0);
        m_ticker->fire(10.4, 10.416);
        QVERIFY(!m_map->isAnimating());
        QVERIFY(!m_ticker->isRunning());
        QCOMPARE(changed.count(), 1);
        // The target is normalized first, as the view may hold the same place in its normal form.
        QCOMPARE(m_map->camera().centre, target.normalized().centre);
        QCOMPARE(m_map->camera().bearing, 350.0);
    }

    void aPanLetGoWhileMovingFlingsOn()
    {
        auto *map = new TouchableMapView(m_window->contentItem());
        map->setSize({ 400, 400 });
        // This map gets its own ticker, so firing it moves nothing in the map made by init().
        ManualFrameTicker ticker;
        map->setFrameTicker(&ticker);
        map->setCamera(m_map->camera());
        QSignalSpy ended(map, &MapView::regionChanged);
        map->touch(QEvent::TouchBegin, QEventPoint::Pressed, { 200, 200 }, 1000, m_touch);
        // 10 points every 10 ms is 1000 points per second, clearly a moving finger at the release
        // 5 ms after the last step.
        for (int i = 1; i <= 8; ++i)
            map->touch(
                QEvent::TouchUpdate, QEventPoint::Updated, { 200.0 + 10 * i, 200 }, 1000 + 10 * i, m_touch);
        // Follows one spot of ground through the fling. It is under the finger at x = 280 when the
        // finger lifts.
        const MapCoordinate underFinger = *map->coordinateForPoint({ 280, 200 });
        map->touch(QEvent::TouchEnd, QEventPoint::Released, { 280, 200 }, 1085, m_touch);
        QVERIFY(map->isAnimating());
        QCOMPARE(ended.count(), 0);
        double lastX = 280;
        double t = 5.0;
        // At 60 frames a second, 200 frames are a little over 3 seconds; a fling that never slows
        // down ends the loop and fails below. The ticker's time has no link to the touch
        // timestamps.
        for (int frame = 0; frame < 200 && map->isAnimating(); ++frame, t += 1.0 / 60) {
            ticker.fire(t, t + 1.0 / 60);
            const double x = map->pointForCoordinate(underFinger)->x();
            QVERIFY(x >= lastX - 1e-9); // the ground keeps moving the way the finger did
            lastX = x;
        }
        QVERIFY(!map->isAnimating());
        // The ground must glide on by more than 50 points, so a fling is really seen, and by less
        // than 520, so it does not run away.
        QVERIFY2(lastX > 330 && lastX < 800, qPrintable(QString::number(lastX)));
        QCOMPARE(ended.count(), 1);
        QVERIFY(!ticker.isRunning());
        // Deleted here while the ticker it points to, a local of this function, is still alive.
        delete map;
    }

    void placedItemsFollowTheCamera()
    {
        auto *dot = new QQuickItem(m_map);
        dot->setSize({ 20, 20 });
        m_map->placeItem(dot, offset(2, 2));
        const QPointF p = pointOf(offset(2, 2));
        // An item is placed by its middle: half of its 20 by 20 size is added to its top left
        // corner to reach the coordinate.
        QCOMPARE(dot->position() + QPointF(10, 10), p);
        drag({ { { 200, 200 }, { 260, 200 } } });
        QCOMPARE(dot->position() + QPointF(10, 10), pointOf(offset(2, 2)));
        // The check above would also pass if nothing had moved, so this one asks for the 60 points
        // of the drag. A fling cannot add to them, because the test never fires the ticker.
        QVERIFY(std::abs(dot->x() + 10 - p.x() - 60) < 1.0);
    }

    void badCameraValuesAreIgnored()
    {
        const MapCamera before = m_map->camera();
        MapCamera bad = before;
        bad.zoom = NAN;
        // Has to come before the call that warns. QtTest also fails the test if the expected
        // message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("camera with a value that is not finite"));
        m_map->setCamera(bad);
        m_map->setCamera(bad); // logged once
        // The bad camera is refused as a whole; its good values are not taken over either.
        QCOMPARE(m_map->camera(), before);
    }
};

// Unlike a test without a GUI, this one opens real windows and needs a platform that can show
// them.
QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
