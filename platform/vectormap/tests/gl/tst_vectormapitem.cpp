// SPDX-License-Identifier: MIT
// The vector map view in a real OpenGL window (Xvfb, Mesa): a style loads from a file later in
// the event loop (or from the document in memory when the file does not read), layers draw in
// style order with extrusions composited at their layer's opacity (straight into the frame or
// through a layer texture), point queries answer front-most first, camera moves ease on the
// frame ticker and region changes carry their reasons.
#include "platform/clock/manualclock.h"
#include "platform/frameticker/manualframeticker.h"
#include "platform/map/mapview.h"
#include "platform/vectormap/vectorcameramath.h"
#include "platform/vectormap/vectorextrusionitem.h"
#include "platform/vectormap/vectormapitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace qvn;
using namespace qvn::vectormap;

namespace {

const MapCoordinate centre { 47.3769, 8.5417 };
constexpr double dLat = 0.0001; // about 11 m
constexpr double dLon = 0.00015; // about 11 m

QJsonArray ring(double south, double west, double north, double east)
{
    auto p = [](double n, double e) {
        return QJsonArray { centre.longitude + e * dLon, centre.latitude + n * dLat };
    };
    return { p(south, west), p(south, east), p(north, east), p(north, west), p(south, west) };
}

// The rings as a list: `QJsonArray { ring }` of one ring would be a copy of it to some compilers.
QJsonObject polygon(const QList<QJsonArray> &rings, QJsonObject properties)
{
    QJsonArray coordinates;
    for (const QJsonArray &ring : rings)
        coordinates.append(ring);
    return { { "type", "Feature" }, { "properties", properties },
        { "geometry", QJsonObject { { "type", "Polygon" }, { "coordinates", coordinates } } } };
}

QByteArray collection(QJsonArray features)
{
    return QJsonDocument(QJsonObject { { "type", "FeatureCollection" }, { "features", features } })
        .toJson(QJsonDocument::Compact);
}

QByteArray style(const char *extraLayerId = nullptr)
{
    const QJsonObject empty { { "type", "geojson" },
        { "data", QJsonObject { { "type", "FeatureCollection" }, { "features", QJsonArray {} } } } };
    QJsonArray layers {
        QJsonObject { { "id", "bg" }, { "type", "background" },
            { "paint", QJsonObject { { "background-color", "#FFFFFF" } } } },
        QJsonObject { { "id", "rooms-fill" }, { "type", "fill" }, { "source", "rooms" },
            { "paint", QJsonObject { { "fill-color", QJsonArray { "get", "fill" } } } } },
        QJsonObject { { "id", "rooms-3d" }, { "type", "fill-extrusion" }, { "source", "rooms" },
            { "layout", QJsonObject { { "visibility", "none" } } },
            { "paint",
                QJsonObject { { "fill-extrusion-color", QJsonArray { "get", "fill" } },
                    { "fill-extrusion-height", QJsonArray { "get", "h" } }, { "fill-extrusion-base", 0 },
                    { "fill-extrusion-opacity", 0.5 } } } },
        QJsonObject { { "id", "marker-3d" }, { "type", "fill-extrusion" }, { "source", "marker" },
            { "layout", QJsonObject { { "visibility", "none" } } },
            { "paint",
                QJsonObject { { "fill-extrusion-color", "#0000FF" }, { "fill-extrusion-height", 1 },
                    { "fill-extrusion-base", 0 } } } },
        QJsonObject { { "id", "path" }, { "type", "line" }, { "source", "path" },
            { "layout", QJsonObject { { "line-cap", "round" } } },
            { "paint", QJsonObject { { "line-color", "#0000FF" }, { "line-width", 8 } } } },
        QJsonObject { { "id", "labels" }, { "type", "symbol" }, { "source", "rooms" },
            { "layout",
                QJsonObject { { "text-field", QJsonArray { "get", "label" } },
                    { "text-font", QJsonArray { "Noto Sans Bold" } }, { "text-size", 14 } } },
            { "paint",
                QJsonObject { { "text-color", "#000000" }, { "text-halo-color", "#FFFFFF" },
                    { "text-halo-width", 1 } } } },
    };
    if (extraLayerId)
        layers.append(QJsonObject { { "id", extraLayerId }, { "type", "background" },
            { "paint", QJsonObject { { "background-color", "#FFFFFF" } } } });
    return QJsonDocument(
        QJsonObject { { "version", 8 }, { "name", "test" },
            { "sources", QJsonObject { { "rooms", empty }, { "path", empty }, { "marker", empty } } },
            { "layers", layers } })
        .toJson(QJsonDocument::Compact);
}

class Recorder : public VectorMapDelegate
{
public:
    QStringList events;
    void didFinishLoadingStyle() override { events << "loaded"; }
    void regionWillChange(std::uint32_t reasons, bool animated) override
    {
        events << QStringLiteral("will %1%2").arg(reasons, 0, 16).arg(animated ? " animated" : "");
    }
    void regionIsChanging() override { events << "changing"; }
    void regionDidChange(bool animated) override { events << (animated ? "did animated" : "did"); }
    void didTap(QPointF) override { events << "tap"; }
    void didSelectAnnotation(map::MapAnnotationId) override { events << "annotation"; }
};

bool near(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

MapCoordinate at(double north, double east)
{
    return { centre.latitude + north * dLat, centre.longitude + east * dLon };
}

} // namespace

class TestVectorMapItem : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QQuickWindow> m_window;
    VectorMapItem *m_map = nullptr;
    ManualFrameTicker *m_ticker = nullptr;
    Recorder m_events;
    QTemporaryDir m_dir;
    QQmlEngine m_engine;

    QUrl writeStyle(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    void loadStyle()
    {
        m_map->setStyleUrl(writeStyle("style.json", style()));
        QCoreApplication::processEvents();
        QVERIFY(m_map->hasStyle());
    }

    /// Rooms: A (red) south of the centre with a courtyard, B (green) north of it, 60 m high.
    void writeRooms()
    {
        QVERIFY(m_map->setSourceGeoJson("rooms",
            collection({ polygon({ ring(-6, -6, 0, 6), ring(-4, -2, -2, 2) },
                             { { "id", "A" }, { "fill", "#FF0000" }, { "h", 3 }, { "label", "Room A" } }),
                polygon({ ring(0, -6, 6, 6) }, { { "id", "B" }, { "fill", "#00FF00" }, { "h", 60 } }) })));
    }

    /// A plain blue square above the map (an opaque item, drawn in the renderer's opaque pass
    /// where it has one).
    QQuickItem *opaqueSquare(const QRectF &rect)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nRectangle { color: \"blue\" }", QUrl());
        auto *square = qobject_cast<QQuickItem *>(component.create());
        if (!square)
            return nullptr;
        square->setParentItem(m_window->contentItem());
        square->setPosition(rect.topLeft());
        square->setSize(rect.size());
        return square;
    }

    QColor pixel(const QImage &image, QPointF p)
    {
        const qreal dpr = image.devicePixelRatio();
        return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    }

public:
    enum class Frame { plain, multisampled, multisampledWithDepth };
    /// A window of 400 × 400 points showing the map: `plain` as the app's window is, without
    /// samples; `multisampled` as the map tools ask (4 samples, no depth buffer for 2-D items);
    /// `multisampledWithDepth` with 4 samples and the renderer's depth-tested 2-D items.
    void showWindow(Frame frame)
    {
        m_window.reset();
        m_window = std::make_unique<QQuickWindow>();
        if (frame == Frame::multisampled) {
            map::MapView::requestMultisampling(m_window.get());
        } else if (frame == Frame::multisampledWithDepth) {
            QSurfaceFormat format = m_window->format();
            format.setSamples(4);
            m_window->setFormat(format);
        }
        m_window->resize(400, 400);
        m_map = new VectorMapItem(m_window->contentItem());
        m_map->setSize({ 400, 400 });
        m_ticker = new ManualFrameTicker(m_map);
        m_map->setFrameTicker(m_ticker);
        m_map->setDelegate(&m_events);
        m_map->setCenterCoordinate(centre, 18, false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
        m_events.events.clear();
    }

private slots:
    void init()
    {
        m_events.events.clear();
        showWindow(Frame::plain);
    }
    void cleanup()
    {
        m_window.reset();
        m_map = nullptr;
        VectorExtrusionItem::setLayerOnly(false);
    }

    void styleLoadIsReportedLater_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("drawn"); // a layer id of the style drawn, or "" for none
        QTest::newRow("file read") << style() << true << "rooms-fill";
        QTest::newRow("not a style, document in memory") << QByteArray("{\"version\": 8") << true << "memory";
        QTest::newRow("missing, document in memory") << QByteArray() << true << "memory";
        QTest::newRow("not a style, nothing in memory") << QByteArray("[]") << false << "";
    }
    void styleLoadIsReportedLater()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, fallback);
        QFETCH(QString, drawn);
        const QUrl url = file.isEmpty() ? QUrl::fromLocalFile(m_dir.filePath("missing.json"))
                                        : writeStyle("style.json", file);
        if (drawn != u"rooms-fill")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read as a style document"));
        m_map->setStyleUrl(url, fallback ? style("memory") : QByteArray());
        QVERIFY(!m_map->hasStyle());
        QVERIFY(m_events.events.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(m_map->hasStyle(), !drawn.isEmpty());
        QCOMPARE(m_events.events.count("loaded"), drawn.isEmpty() ? 0 : 1);
        if (!drawn.isEmpty())
            QVERIFY(m_map->hasLayer(drawn));
    }

    /// A style replaced before it loaded is never reported.
    void aReplacedStyleIsNotReported()
    {
        m_map->setStyleUrl(writeStyle("a.json", style("first")));
        m_map->setStyleUrl(writeStyle("b.json", style("second")));
        QCoreApplication::processEvents();
        QCOMPARE(m_events.events.count("loaded"), 1);
        QVERIFY(m_map->hasLayer("second"));
        QVERIFY(!m_map->hasLayer("first"));
    }

    void drawsLayersInStyleOrder()
    {
        loadStyle();
        writeRooms();
        QVERIFY(m_map->setSourceGeoJson("path",
            collection({ QJsonObject { { "type", "Feature" }, { "properties", QJsonObject {} },
                { "geometry",
                    QJsonObject { { "type", "LineString" },
                        { "coordinates",
                            QJsonArray {
                                QJsonArray { centre.longitude - 5 * dLon, centre.latitude - 1 * dLat },
                                QJsonArray {
                                    centre.longitude + 5 * dLon, centre.latitude - 1 * dLat } } } } } } })));
        const QImage image = m_window->grabWindow();
        QVERIFY(near(pixel(image, *m_map->pointForCoordinate(at(-5, -4))), Qt::red));
        QVERIFY(near(pixel(image, *m_map->pointForCoordinate(at(-3, -1.6))), Qt::white)); // courtyard
        QVERIFY(near(pixel(image, *m_map->pointForCoordinate(at(3, 0))), Qt::green));
        QVERIFY(near(pixel(image, *m_map->pointForCoordinate(at(-1, 0))), Qt::blue)); // path over room
        QVERIFY(!m_map->hasLayer("nope"));
        QVERIFY(!m_map->setSourceGeoJson("nope", "{}"));
    }

    /// A text the reader rejects empties its source, logged once however often it comes.
    void anUnreadableSourceIsEmptyAndLoggedOnce()
    {
        loadStyle();
        writeRooms();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("source \"rooms\" is not GeoJSON"));
        QVERIFY(m_map->setSourceGeoJson("rooms", "not json"));
        QTest::failOnWarning(QRegularExpression("is not GeoJSON"));
        QVERIFY(m_map->setSourceGeoJson("rooms", "{]"));
        const QImage image = m_window->grabWindow();
        QVERIFY(near(pixel(image, *m_map->pointForCoordinate(at(-5, -4))), Qt::white));
        QVERIFY(m_map->visibleFeaturesAtPoint(*m_map->pointForCoordinate(at(-5, -4)), { "rooms-fill" })
                    .isEmpty());
    }

    /// The layer's opacity applies to the layer as a whole: where the near block covers the far
    /// one, the 0.5 opacity is applied once, so the far block does not show through; and an
    /// opaque item above the map still covers the blocks. Drawn straight into a multisampled
    /// frame, front to back with a depth test, or through a layer texture (a frame without
    /// samples, or other graphics set-ups).
    void extrusionsAreCompositedAtTheLayerOpacity_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<bool>("layerOnly");
        QTest::addColumn<bool>("direct");
        QTest::newRow("map tools' window: straight into the frame") << Frame::multisampled << false << true;
        QTest::newRow("depth-tested 2-D items: straight into the frame")
            << Frame::multisampledWithDepth << false << true;
        QTest::newRow("app window: through a layer") << Frame::plain << false << false;
        QTest::newRow("map tools' window, layer asked for") << Frame::multisampled << true << false;
        QTest::newRow("depth-tested 2-D items, layer asked for")
            << Frame::multisampledWithDepth << true << false;
    }
    void extrusionsAreCompositedAtTheLayerOpacity()
    {
        QFETCH(Frame, frame);
        QFETCH(bool, layerOnly);
        QFETCH(bool, direct);
        VectorExtrusionItem::setLayerOnly(layerOnly);
        showWindow(frame);
        loadStyle();
        writeRooms();
        m_map->setLayerVisible("rooms-fill", false);
        m_map->setLayerVisible("rooms-3d", true);
        map::MapCamera camera = m_map->mapCamera();
        camera.zoom = 19;
        camera.pitch = 45;
        m_map->setMapCamera(camera);
        // Just above the shared edge on screen: room A's top covers B's south wall there.
        const QPointF edge = *m_map->pointForCoordinate(at(0, 3));
        // An opaque square over part of the blocks, above the map.
        QQuickItem *square = opaqueSquare(QRectF(edge - QPointF(60, 30), QSizeF(20, 20)));
        QVERIFY(square);
        const QImage image = m_window->grabWindow();
        QList<VectorExtrusionItem *> layers = m_map->findChildren<VectorExtrusionItem *>();
        layers.removeIf([](const VectorExtrusionItem *item) { return !item->isVisible(); }); // marker-3d
        QCOMPARE(layers.size(), 1);
        QCOMPARE(layers[0]->drawsDirectly(), direct);

        const QColor c = pixel(image, edge - QPointF(0, 2));
        QVERIFY2(near(c, QColor(255, 128, 128), 16), qPrintable(c.name()));
        const QColor covered = pixel(image, square->boundingRect().center() + square->position());
        QVERIFY2(near(covered, Qt::blue, 0), qPrintable(covered.name()));
        const QColor beside = pixel(image, square->position() + QPointF(-3, 10)); // a block there
        QVERIFY2(!near(beside, Qt::white, 40) && !near(beside, Qt::blue, 40), qPrintable(beside.name()));
        delete square;
        // Queries go by the projected faces: nearest first.
        const QList<VectorFeature> both = m_map->visibleFeaturesAtPoint(edge - QPointF(0, 2), { "rooms-3d" });
        QCOMPARE(both.size(), 2);
        QCOMPARE(both[0].attribute("id").toString(), QStringLiteral("A"));
        QCOMPARE(both[1].attribute("id").toString(), QStringLiteral("B"));
        // High above B's footprint only its 60 m block is hit; the flat layer is hidden.
        const QPointF above = *m_map->pointForCoordinate(at(6, 0)) - QPointF(0, 40);
        const QList<VectorFeature> tall = m_map->visibleFeaturesAtPoint(above, { "rooms-3d", "rooms-fill" });
        QCOMPARE(tall.size(), 1);
        QCOMPARE(tall[0].attribute("id").toString(), QStringLiteral("B"));
        QCOMPARE(tall[0].attribute("h").toDouble(), 60.0);
        // The layer texture covers the blocks, not the whole map (it is drawn again each frame):
        // seen from further away they fill a small part of it, still drawn where they stand.
        camera.zoom = 17;
        m_map->setMapCamera(camera);
        const QImage far = m_window->grabWindow();
        const QRectF bounds = layers[0]->mapRectToItem(m_map, layers[0]->boundingRect());
        QVERIFY2(bounds.width() * bounds.height() < 0.5 * m_map->width() * m_map->height(),
            qPrintable(QStringLiteral("%1 x %2").arg(bounds.width()).arg(bounds.height())));
        const QPointF farEdge = *m_map->pointForCoordinate(at(0, 3));
        QVERIFY(bounds.contains(farEdge));
        const QColor farColour = pixel(far, farEdge - QPointF(0, 1));
        QVERIFY2(near(farColour, QColor(255, 128, 128), 16), qPrintable(farColour.name()));
    }

    /// Extrusion layers are drawn one over the other in style order, as flat ones are: a block
    /// of a later layer shows even where it stands inside a taller block of an earlier one.
    void aLaterExtrusionLayerDrawsOverAnEarlierOne_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::newRow("map tools' window") << Frame::multisampled;
        QTest::newRow("depth-tested 2-D items") << Frame::multisampledWithDepth;
        QTest::newRow("app window") << Frame::plain;
    }
    void aLaterExtrusionLayerDrawsOverAnEarlierOne()
    {
        QFETCH(Frame, frame);
        showWindow(frame);
        loadStyle();
        writeRooms();
        QVERIFY(m_map->setSourceGeoJson("marker", collection({ polygon({ ring(-6, -5, -3, -2) }, {}) })));
        m_map->setLayerVisible("rooms-fill", false);
        m_map->setLayerVisible("rooms-3d", true);
        m_map->setLayerVisible("marker-3d", true);
        const QImage image = m_window->grabWindow();
        const QColor c = pixel(image, *m_map->pointForCoordinate(at(-4.5, -3.5)));
        QVERIFY2(near(c, Qt::blue), qPrintable(c.name()));
    }

    /// A camera moved by the window's own frames (its animation step, after the frame's polish),
    /// as a camera animation moves it, from where no block shows onto the blocks: once the moves
    /// stop, the blocks of the last camera are drawn, also when the last moves were too small to
    /// resize the layer's item.
    void blocksShowAfterACameraMovedOnTheWindowsFrames_data()
    {
        QTest::addColumn<Frame>("frame");
        QTest::newRow("app window: through a layer") << Frame::plain;
        QTest::newRow("map tools' window: straight into the frame") << Frame::multisampled;
    }
    void blocksShowAfterACameraMovedOnTheWindowsFrames()
    {
        QFETCH(Frame, frame);
        showWindow(frame);
        loadStyle();
        writeRooms();
        m_map->setLayerVisible("rooms-fill", false);
        m_map->setLayerVisible("rooms-3d", true);
        map::MapCamera camera = m_map->mapCamera();
        camera.pitch = 45;
        map::MapCamera away = camera;
        away.centre = at(2000, 0); // the blocks far off the view: the layer's item has no size
        m_map->setMapCamera(away);
        (void)m_window->grabWindow();
        QList<VectorExtrusionItem *> layers = m_map->findChildren<VectorExtrusionItem *>();
        layers.removeIf([](const VectorExtrusionItem *item) { return !item->isVisible(); });
        QCOMPARE(layers.size(), 1);
        // Frame 1 brings the camera to the blocks; frames 2 and 3 move it by a hair.
        int moves = 0;
        int frames = 0;
        connect(m_window.get(), &QQuickWindow::afterAnimating, this, [&] {
            if (moves >= 3)
                return;
            ++moves;
            camera.zoom += moves == 1 ? 0 : 1e-4;
            m_map->setMapCamera(camera);
            m_window->update();
        });
        connect(m_window.get(), &QQuickWindow::frameSwapped, this, [&] {
            ++frames;
            m_window->update();
        });
        m_window->update();
        QVERIFY(QTest::qWaitFor([&] { return moves == 3 && frames >= 6; }, 10000));
        disconnect(m_window.get(), nullptr, this, nullptr);
        QCOMPARE_GT(layers[0]->lastTriangleCount(), 0);
        const QImage image = m_window->grabWindow();
        const QColor c = pixel(image, *m_map->pointForCoordinate(at(3, 0)) - QPointF(0, 2));
        // B's south wall: green, shaded, at the layer's opacity over white.
        QVERIFY2(near(c, QColor(127, 214, 127), 24), qPrintable(c.name()));
    }

    void queriesAnswerFrontMostFirstAndRespectHoles()
    {
        loadStyle();
        writeRooms();
        QVERIFY(
            m_map->visibleFeaturesAtPoint(*m_map->pointForCoordinate(at(-3, 0)), { "rooms-fill" }).isEmpty());
        const QList<VectorFeature> a = m_map->visibleFeaturesAtPoint(
            *m_map->pointForCoordinate(at(-5, -4)), { "rooms-fill", "rooms-3d" });
        QCOMPARE(a.size(), 1); // the extrusion layer is hidden
        QCOMPARE(a[0].layer, QStringLiteral("rooms-fill"));
        QCOMPARE(a[0].attribute("label").toString(), QStringLiteral("Room A"));
    }

    /// `setCamera` eases in and out over its duration on the frame ticker; the delegate hears a
    /// programmatic start, changes, and one animated end.
    void setCameraEasesOverItsDuration()
    {
        map::MapCamera start = m_map->mapCamera();
        const MapCoordinate to = at(10, 10);
        const VectorCamera target { to, VectorCameraMath::altitudeForZoom(16, 55, to.latitude, { 400, 400 }),
            55, 90 };
        m_map->setCamera(target, 2.2);
        QVERIFY(m_ticker->fire(10.0, 10.016));
        QCOMPARE(m_map->zoomLevel(), start.zoom);
        QVERIFY(m_ticker->fire(11.1, 11.116));
        QCOMPARE_LE(std::abs(m_map->zoomLevel() - (start.zoom + 16) / 2), 1e-6);
        QCOMPARE_LE(std::abs(m_map->pitch() - 27.5), 1e-6);
        QVERIFY(m_ticker->fire(12.25, 12.266));
        QCOMPARE_LE(std::abs(m_map->zoomLevel() - 16), 1e-6);
        QCOMPARE(m_map->direction(), 90.0);
        QCoreApplication::processEvents();
        QCOMPARE(m_events.events.first(), QStringLiteral("will 1 animated"));
        QCOMPARE(m_events.events.count("did animated"), 1);
        QCOMPARE(m_events.events.last(), QStringLiteral("did animated"));
        QVERIFY(m_events.events.contains("changing"));
    }

    /// Another user of a shared ticker stops it while the move runs (the own position's glide
    /// settled): the move still ends where it was going.
    void aMoveOnASharedTickerEndsWhenAnotherUserStopsIt()
    {
        const MapCoordinate to = at(10, 10);
        const VectorCamera target { to, VectorCameraMath::altitudeForZoom(16, 55, to.latitude, { 400, 400 }),
            55, 90 };
        m_map->setCamera(target, 2.2);
        QObject other;
        connect(m_ticker, &FrameTicker::tick, &other, [this] { m_ticker->stop(); });
        QVERIFY(m_ticker->fire(10.0, 10.016));
        QVERIFY(!m_ticker->isRunning());
        QCoreApplication::processEvents();
        QVERIFY(m_ticker->fire(11.1, 11.116));
        QCOMPARE_LE(std::abs(m_map->pitch() - 27.5), 1e-6);
        QCoreApplication::processEvents();
        QVERIFY(m_ticker->fire(12.25, 12.266));
        QCOMPARE_LE(std::abs(m_map->pitch() - 55), 1e-6);
        QCOMPARE(m_map->direction(), 90.0);
    }

    void zoomStaysBetween12And21()
    {
        m_map->setCenterCoordinate(centre, 25, false);
        QCOMPARE(m_map->zoomLevel(), 21.0);
        m_map->setCenterCoordinate(centre, 3, false);
        QCOMPARE(m_map->zoomLevel(), 12.0);
    }

    void gesturesCarryTheirReasonBits_data()
    {
        QTest::addColumn<map::MapGesture>("gesture");
        QTest::addColumn<QString>("event");
        QTest::newRow("pan") << map::MapGesture::Pan << "will 4";
        QTest::newRow("pinch") << map::MapGesture::Pinch << "will 8";
        QTest::newRow("rotate") << map::MapGesture::Rotate << "will 10";
        QTest::newRow("tilt") << map::MapGesture::Tilt << "will 100";
    }
    void gesturesCarryTheirReasonBits()
    {
        QFETCH(map::MapGesture, gesture);
        QFETCH(QString, event);
        emit m_map->groundView()->gestureBegan(gesture);
        QVERIFY(m_events.events.isEmpty()); // delivered from the event loop
        QCoreApplication::processEvents();
        QCOMPARE(m_events.events, QStringList { event });
    }

    /// A click is reported once the double-tap time has passed on the injected clock; a
    /// double click zooms in and reports no tap, however long the clock then runs.
    void tapsWaitForTheDoubleTapTime()
    {
        ManualClock clock(100);
        m_map->setClock(&clock);
        m_map->setTapWaitsForDoubleTap(true);
        const QPoint point(120, 150);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, point);
        QCoreApplication::processEvents();
        QVERIFY(!m_events.events.contains("tap"));
        clock.advance(0.29);
        QCoreApplication::processEvents();
        QVERIFY(!m_events.events.contains("tap"));
        clock.advance(0.02);
        QCoreApplication::processEvents();
        QCOMPARE(m_events.events.count("tap"), 1);

        m_events.events.clear();
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, point);
        clock.advance(1);
        QCoreApplication::processEvents();
        // A zoom in by gesture (reason bit 0x20), and no tap.
        QCOMPARE(m_events.events.value(0), "will 20");
        QVERIFY2(!m_events.events.contains("tap"), qPrintable(m_events.events.join(", ")));
    }

    void labelsShowWithoutOverlap()
    {
        loadStyle();
        writeRooms();
        QCOMPARE(m_map->labelsShown(), QStringList { "Room A" });
        m_map->setLayerVisible("labels", false);
        QVERIFY(m_map->labelsShown().isEmpty());
        QVERIFY(m_map->annotationIds().isEmpty()); // labels are no annotations of the owner
    }

    /// A label yields to a picture moved onto it and comes back when the picture moves off,
    /// for the own position (an item placed on the map) as for a marker annotation.
    void labelsYieldToMovingMarkers_data()
    {
        QTest::addColumn<bool>("item");
        QTest::newRow("own position item") << true;
        QTest::newRow("marker annotation") << false;
    }
    void labelsYieldToMovingMarkers()
    {
        QFETCH(bool, item);
        loadStyle();
        writeRooms();
        const MapCoordinate away = at(5, 5), onLabel = at(-3, 0);
        QQuickItem dot;
        dot.setSize({ 70, 70 });
        map::MapAnnotationId id = 0;
        const auto moveTo = [&](MapCoordinate to) {
            if (item) {
                m_map->placeItem(&dot, to);
            } else if (id == 0) {
                map::MapAnnotation a;
                a.coordinate = to;
                a.image = QImage(24, 24, QImage::Format_ARGB32_Premultiplied);
                a.image.fill(Qt::blue);
                id = m_map->addAnnotations({ a }).value(0);
            } else {
                m_map->moveAnnotation(id, to);
            }
        };
        moveTo(away);
        QCOMPARE(m_map->labelsShown(), QStringList { "Room A" });
        moveTo(onLabel);
        QVERIFY(m_map->labelsShown().isEmpty());
        moveTo(away);
        QCOMPARE(m_map->labelsShown(), QStringList { "Room A" });
        if (item)
            m_map->releaseItem(&dot);
    }

    /// An owner's source and layers added to the loaded style: a wide red line below the
    /// style's blue path, discs filtered by "state" over the rooms; a refused layer changes
    /// nothing.
    void addedSourcesAndLayersDrawInTheirPlace()
    {
        loadStyle();
        writeRooms();
        QVERIFY(m_map->addGeoJsonSource("walk"));
        QVERIFY(!m_map->addGeoJsonSource("rooms"));
        QVERIFY(m_map->hasSource("walk") && !m_map->hasSource("nope"));
        QVERIFY(m_map->addLayer(
            QJsonObject { { "id", "walk-line" }, { "type", "line" }, { "source", "walk" },
                { "paint", QJsonObject { { "line-color", "#FF0000" }, { "line-width", 24 } } } },
            "path"));
        QVERIFY(m_map->addLayer(QJsonObject { { "id", "walk-cp" }, { "type", "circle" }, { "source", "walk" },
            { "filter", QJsonArray { "==", QJsonArray { "get", "state" }, "next" } },
            { "paint",
                QJsonObject { { "circle-radius", 10 }, { "circle-color", "#00FFFF" },
                    { "circle-stroke-width", 4 }, { "circle-stroke-color", "#FF00FF" } } } }));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("a layer was not added.*not declared"));
        QVERIFY(!m_map->addLayer(
            QJsonObject { { "id", "stray" }, { "type", "circle" }, { "source", "nowhere" } }));
        QVERIFY(!m_map->hasLayer("stray"));
        auto point = [](MapCoordinate c, const char *state) {
            return QJsonObject { { "type", "Feature" }, { "properties", QJsonObject { { "state", state } } },
                { "geometry",
                    QJsonObject {
                        { "type", "Point" }, { "coordinates", QJsonArray { c.longitude, c.latitude } } } } };
        };
        const MapCoordinate lineStart = at(-1, -5), lineEnd = at(-1, 5);
        QVERIFY(m_map->setSourceGeoJson("walk",
            collection({ QJsonObject { { "type", "Feature" }, { "properties", QJsonObject {} },
                             { "geometry",
                                 QJsonObject { { "type", "LineString" },
                                     { "coordinates",
                                         QJsonArray { QJsonArray { lineStart.longitude, lineStart.latitude },
                                             QJsonArray { lineEnd.longitude, lineEnd.latitude } } } } } },
                point(at(3, 0), "next"), point(at(3, 3), "done") })));
        QVERIFY(m_map->setSourceGeoJson("path",
            collection({ QJsonObject { { "type", "Feature" }, { "properties", QJsonObject {} },
                { "geometry",
                    QJsonObject { { "type", "LineString" },
                        { "coordinates",
                            QJsonArray { QJsonArray { lineStart.longitude, lineStart.latitude },
                                QJsonArray { lineEnd.longitude, lineEnd.latitude } } } } } } })));
        QVERIFY(m_map->annotationIds().isEmpty()); // the discs are no annotations of the owner
        const QImage image = m_window->grabWindow();
        const QPointF onLine = *m_map->pointForCoordinate(at(-1, 0));
        const QPointF disc = *m_map->pointForCoordinate(at(3, 0));
        QVERIFY(near(pixel(image, onLine), Qt::blue)); // the style's path over the added line
        QVERIFY(near(pixel(image, onLine + QPointF(0, 9)), Qt::red));
        QVERIFY(near(pixel(image, disc), Qt::cyan));
        QVERIFY(near(pixel(image, disc + QPointF(12, 0)), Qt::magenta)); // the stroke outside the radius
        QVERIFY(near(pixel(image, disc + QPointF(17, 0)), Qt::green)); // the room under it
        QVERIFY(near(pixel(image, *m_map->pointForCoordinate(at(3, 3))), Qt::green)); // filtered out
    }
};

QTEST_MAIN(TestVectorMapItem)
#include "tst_vectormapitem.moc"
