// SPDX-License-Identifier: MIT
// Room labels on the sample campus's main building, placed as the vector map places them: at
// every zoom each label stays inside its room, and none lies under the own position, a stairs
// badge or a pin.
#include "map/maplibresources.h"
#include "map/styledocument.h"
#include "map/unitlabel.h"
#include "platform/mapstyle/styledocument.h"
#include "platform/vectormap/vectorlabels.h"

#include <QFile>
#include <QPolygonF>
#include <QtTest>

using namespace qvn;
using namespace qvn::vectormap;

namespace {

// Reads one floor of the built campus under QVN_BUILD_DIR. A file that cannot be opened gives an
// empty list, which the test reports as a campus that was not built.
QList<NavFeature> sampleFloor(const QString &level)
{
    QFile file(qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/venue/buildings/HG/QHV.HG.")
        + level + QStringLiteral(".geojson"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return NavFeature::parseCollection(file.readAll());
}

QList<NavUnitShape> shapesOf(const QList<NavFeature> &features)
{
    QList<NavUnitShape> shapes;
    for (const NavFeature &f : features) {
        // Only units with an outline can hold a room label; other features and units without
        // polygons are passed over.
        if (f.kind == NavFeature::Kind::unit && !f.polygons.isEmpty())
            shapes.append({ f.id, f.polygons, QColor(Qt::white), QColor(Qt::gray), unitLabel(f), f.typeKey });
    }
    return shapes;
}

/// The middle of the floor's rooms, as the camera centre.
map::MapCoordinate middleOf(const QList<NavUnitShape> &shapes)
{
    // The start values lie far outside any longitude or latitude, so the first point replaces them
    // all. The caller has already made sure there is at least one shape.
    double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
    for (const NavUnitShape &s : shapes) {
        for (const NavPolygon &polygon : s.polygons) {
            // Only the outer ring counts, since holes lie within it; value(0) gives an empty ring
            // for a polygon without any.
            for (const NavLonLat &p : polygon.value(0)) {
                minLon = std::min(minLon, p.lon);
                maxLon = std::max(maxLon, p.lon);
                minLat = std::min(minLat, p.lat);
                maxLat = std::max(maxLat, p.lat);
            }
        }
    }
    return { (minLat + maxLat) / 2, (minLon + maxLon) / 2 };
}

// The label's rectangle on screen: its picture centred on the projected coordinate plus the
// offset. The coordinate must project, as the optional is read unchecked.
QRectF boxOf(const VectorPlacedLabel &label, const map::MapCamera &camera)
{
    const QSizeF size = label.picture.deviceIndependentSize();
    const QPointF at = *camera.pointForCoordinate(label.coordinate) + label.centreOffset;
    return { at - QPointF(size.width() / 2, size.height() / 2), size };
}

// Projects the room's ring to the screen and asks that all four corners of the box lie within it.
// The ring need not be closed, as the polygon test joins last point to first.
bool inside(const QRectF &box, const std::vector<map::MapCoordinate> &ring, const map::MapCamera &camera)
{
    QPolygonF screen;
    for (const map::MapCoordinate &c : ring)
        screen.append(*camera.pointForCoordinate(c));
    for (const QPointF &corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() })
        if (!screen.containsPoint(corner, Qt::OddEvenFill))
            return false;
    return true;
}

} // namespace

// Each row runs the chain the map uses: floor features to shapes, shapes to label sources for one
// zoom, sources to placed labels, which are then held against rooms and markers.
class TestRoomLabels : public QObject
{
    Q_OBJECT

private slots:
    void insideTheirRoomsAndOffTheMarkers_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<double>("zoom");
        // False where the rooms may be too small on screen for any label. Such a row still checks
        // whatever is placed, but does not insist on finding some.
        QTest::addColumn<bool>("someShown");
        QTest::newRow("E at 18.5") << "E" << 18.5 << false;
        QTest::newRow("E at 19") << "E" << 19.0 << false;
        QTest::newRow("E at 19.5") << "E" << 19.5 << true;
        QTest::newRow("E at 20") << "E" << 20.0 << true;
        QTest::newRow("E at 21") << "E" << 21.0 << true;
        QTest::newRow("1 at 19.5") << "1" << 19.5 << true;
        QTest::newRow("1 at 20.5") << "1" << 20.5 << true;
    }
    void insideTheirRoomsAndOffTheMarkers()
    {
        QFETCH(QString, level);
        QFETCH(double, zoom);
        QFETCH(bool, someShown);
        const QList<NavUnitShape> shapes = shapesOf(sampleFloor(level));
        QVERIFY2(!shapes.isEmpty(), "the sample campus is built (QVN_BUILD_DIR/campus)");
        // Two classes share this name: the one in qvn builds the style text, the one in mapstyle
        // parses it, so the labels follow the real style.
        const mapstyle::StyleDocument style = mapstyle::StyleDocument::fromJson(
            StyleDocument::document(StyleDocument::Variant::light, QUrl()));
        const mapstyle::StyleLayer *layer = style.layer(u"units-label");
        QVERIFY(layer);
        const std::vector<VectorLabelSource> sources
            = VectorLabels::sources(*layer, MapLibreSources::units(shapes), zoom);
        QVERIFY(!sources.empty());

        map::MapCamera camera;
        camera.centre = middleOf(shapes);
        camera.zoom = zoom;
        camera.viewSize = { 390, 844 };
        // The own dot, a stairs badge and a pin, each right on a room's label point, so each
        // has a label to push away.
        std::vector<QRectF> markers;
        const QList<QSizeF> sizes { { 40, 40 }, { 60, 24 }, { 54, 54 } };
        // Every third source is tried, until three markers stand, so they spread over the floor.
        for (std::size_t i = 0; i < sources.size() && markers.size() < std::size_t(sizes.size()); i += 3) {
            const std::optional<QPointF> p = camera.pointForCoordinate(sources[i].anchor);
            if (!p || !QRectF(QPointF(), camera.viewSize).contains(*p))
                continue;
            // Indexed by the markers placed so far, not by i, so a source off the screen uses up
            // no size.
            const QSizeF size = sizes.at(qsizetype(markers.size()));
            markers.push_back(QRectF(*p - QPointF(size.width() / 2, size.height() / 2), size));
        }

        VectorLabelPictures pictures;
        std::vector<VectorPlacedLabel> yielded;
        // Labels that give way to a marker are collected in yielded, which shows that the markers
        // really were in the way and the later check is not idle.
        const std::vector<VectorPlacedLabel> placed
            = VectorLabels::place({ &sources }, camera, pictures, 1, markers, &yielded);
        if (someShown) {
            QVERIFY(!placed.empty());
            QVERIFY2(!yielded.empty(), "a marker pushed a label away");
        }
        for (const VectorPlacedLabel &label : placed) {
            // A placed label carries its source's anchor unchanged, so exact equality finds the
            // room it belongs to.
            const auto source = std::find_if(sources.begin(), sources.end(),
                [&label](const VectorLabelSource &s) { return s.anchor == label.coordinate; });
            QVERIFY(source != sources.end());
            const QRectF box = boxOf(label, camera);
            QVERIFY2(inside(box, source->area, camera), qPrintable(label.text));
            // Rectangles that merely touch along an edge do not intersect, so a label may sit
            // flush against a marker.
            for (const QRectF &marker : markers)
                QVERIFY2(!marker.intersects(box), qPrintable(label.text));
            // The code always leads; a name shows only below it.
            QVERIFY(source->look.text.startsWith(label.text));
        }
    }
};

// Drawing label pictures needs fonts, hence the full GUI application.
QTEST_MAIN(TestRoomLabels)
#include "tst_roomlabels.moc"
