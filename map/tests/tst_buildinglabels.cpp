// SPDX-License-Identifier: MIT
// Building names placed as the vector map places them: a name stays inside its building's
// outline on screen; where it does not fit, the building's code does, or nothing.
#include "map/maplibresources.h"
#include "map/styledocument.h"
#include "platform/mapstyle/styledocument.h"
#include "platform/vectormap/vectorlabels.h"

#include <QPolygonF>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;
using namespace qvn::vectormap;

namespace {

const NavLonLat kCentre { 7.4384, 46.9511 };

/// A point `east` and `north` metres from the centre.
NavLonLat offset(double east, double north)
{
    return { kCentre.lon + east / (111320.0 * std::cos(kCentre.lat * std::numbers::pi / 180)),
        kCentre.lat + north / 111132.0 };
}

/// A building `width` × `depth` metres round the point `east`, `north` metres from the centre.
NavBuildingShape building(
    const QString &code, const QString &name, double east, double north, double width, double depth)
{
    const double w = width / 2, d = depth / 2;
    NavBuildingShape b;
    b.code = code;
    b.name = name;
    b.polygons = { NavPolygon { NavRing { offset(east - w, north - d), offset(east + w, north - d),
        offset(east + w, north + d), offset(east - w, north + d), offset(east - w, north - d) } } };
    b.labelAt = offset(east, north);
    b.areaM2 = width * depth;
    return b;
}

QRectF buildingLabelBox(const VectorPlacedLabel &label, const map::MapCamera &camera)
{
    const QSizeF size = label.picture.deviceIndependentSize();
    const QPointF at = *camera.pointForCoordinate(label.coordinate) + label.centreOffset;
    return { at - QPointF(size.width() / 2, size.height() / 2), size };
}

bool insideRing(const QRectF &box, const NavRing &ring, const map::MapCamera &camera)
{
    QPolygonF screen;
    for (const NavLonLat &p : ring)
        screen.append(*camera.pointForCoordinate({ p.lat, p.lon }));
    for (const QPointF &corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() })
        if (!screen.containsPoint(corner, Qt::OddEvenFill))
            return false;
    return true;
}

} // namespace

class TestBuildingLabels : public QObject
{
    Q_OBJECT

private slots:
    /// At the browse zoom a small building's long name does not fit its outline and its code
    /// shows instead, where before the name spilled over the walls; a large building keeps its
    /// name inside. Parchment's larger italic type fits neither name at the browse zoom: the
    /// large building shows its code, the small one nothing.
    void namesStayInsideTheirOutlines_data()
    {
        QTest::addColumn<StyleDocument::Variant>("look");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("browse") << StyleDocument::Variant::light << 16.8
                                << QStringList { "Main Building", "NW" };
        QTest::newRow("closer") << StyleDocument::Variant::light << 18.2
                                << QStringList { "Main Building", "Science Centre" };
        QTest::newRow("parchment browse")
            << StyleDocument::Variant::parchment << 16.8 << QStringList { "HG" };
    }
    void namesStayInsideTheirOutlines()
    {
        QFETCH(StyleDocument::Variant, look);
        QFETCH(double, zoom);
        QFETCH(QStringList, shown);
        const QList<NavBuildingShape> buildings { building("HG", "Main Building", -40, 0, 100, 60),
            building("NW", "Science Centre", 30, 0, 32, 22) };
        const mapstyle::StyleDocument style
            = mapstyle::StyleDocument::fromJson(StyleDocument::document(look, QUrl()));
        const MapLibreSources::Features features = MapLibreSources::buildings(buildings);
        std::vector<std::vector<VectorLabelSource>> layers;
        for (const char *id : { "building-names", "building-codes" }) { // top-most first
            const mapstyle::StyleLayer *layer = style.layer(QString::fromLatin1(id));
            QVERIFY(layer);
            layers.push_back(VectorLabels::sources(*layer, features, zoom));
            QCOMPARE(layers.back().size(), std::size_t(2));
        }

        map::MapCamera camera;
        camera.centre = { kCentre.lat, kCentre.lon };
        camera.zoom = zoom;
        camera.viewSize = { 390, 844 };
        VectorLabelPictures pictures;
        const std::vector<VectorPlacedLabel> placed
            = VectorLabels::place({ &layers[0], &layers[1] }, camera, pictures, 1);
        QStringList names;
        for (const VectorPlacedLabel &label : placed) {
            const QString name = QString(label.text).replace(u'\n', u' ');
            names.append(name);
            const auto b = std::find_if(buildings.begin(), buildings.end(),
                [&](const NavBuildingShape &s) { return s.name == name || s.code == name; });
            QVERIFY2(b != buildings.end(), qPrintable(name));
            QVERIFY2(
                insideRing(buildingLabelBox(label, camera), b->polygons[0][0], camera), qPrintable(name));
        }
        names.sort();
        QCOMPARE(names, shown);
    }
};

QTEST_MAIN(TestBuildingLabels)
#include "tst_buildinglabels.moc"
