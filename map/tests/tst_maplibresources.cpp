// SPDX-License-Identifier: MIT
#include "map/maplibresources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;

namespace {

QJsonArray features(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object().value("features").toArray();
}

NavPolygon square(double lon, double lat)
{
    return { { { lon, lat }, { lon + 0.0001, lat }, { lon + 0.0001, lat + 0.0001 }, { lon, lat + 0.0001 },
        { lon, lat } } };
}

} // namespace

class TestMapLibreSources : public QObject
{
    Q_OBJECT

private slots:
    void unitProperties_data()
    {
        QTest::addColumn<QString>("typeKey");
        QTest::addColumn<bool>("ghost");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("room") << "office" << false << 3.0 << true;
        QTest::newRow("corridor: low, never labelled") << "corridor" << false << 0.3 << false;
        QTest::newRow("ghost: flat") << "office" << true << 0.0 << true;
    }
    void unitProperties()
    {
        QFETCH(QString, typeKey);
        QFETCH(bool, ghost);
        QFETCH(double, h);
        QFETCH(bool, labelled);
        NavUnitShape unit { "r1", { square(8.5, 47.3) }, QColor(0x12, 0xAB, 0xEF), QColor(Qt::black),
            QStringLiteral("1.04"), typeKey, ghost };
        const QJsonObject p
            = features(MapLibreSources::units({ unit })).at(0).toObject().value("properties").toObject();
        QCOMPARE(p.value("id").toString(), QStringLiteral("r1"));
        QCOMPARE(p.value("fill").toString(), QStringLiteral("#12ABEF"));
        QCOMPARE(p.value("stroke").toString(), QStringLiteral("#000000"));
        QCOMPARE(p.value("type_key").toString(), typeKey);
        QVERIFY(p.value("ghost").isBool());
        QCOMPARE(p.value("ghost").toBool(), ghost);
        QCOMPARE(p.value("h").toDouble(), h);
        QCOMPARE(p.value("b").toDouble(), 0.0);
        QCOMPARE(p.contains("label"), labelled);
    }

    void routeLeavesOutLinesOfOnePoint()
    {
        const QList<NavLine> lines { { { 8.5, 47.3 } }, { { 8.5, 47.3 }, { 8.6, 47.3 } } };
        const QJsonArray f = features(MapLibreSources::route(lines));
        QCOMPARE(f.size(), 1);
        QCOMPARE(f.at(0).toObject().value("properties").toObject(), QJsonObject {});
    }

    void buildingsGetANamePointEvenWithoutPolygons()
    {
        NavBuildingShape shaped { "HG", QStringLiteral("Hauptgebäude"), { square(8.5, 47.3) }, {},
            { 8.50005, 47.30005 }, 1200 };
        NavBuildingShape bare { "NW", std::nullopt, {}, {}, { 8.6, 47.3 }, 0 };
        const QJsonArray f = features(MapLibreSources::buildings({ shaped, bare }));
        QCOMPARE(f.size(), 3);
        QCOMPARE(f.at(0).toObject().value("geometry").toObject().value("type").toString(),
            QStringLiteral("Polygon"));
        QCOMPARE(f.at(1).toObject().value("geometry").toObject().value("type").toString(),
            QStringLiteral("Point"));
        QCOMPARE(f.at(1).toObject().value("properties").toObject().value("sort").toDouble(), -1200.0);
        const QJsonObject bareProperties = f.at(2).toObject().value("properties").toObject();
        QCOMPARE(bareProperties.value("code").toString(), QStringLiteral("NW"));
        QVERIFY(!bareProperties.contains("name"));
    }

    /// The current slab's glows, the target column over the footprint's box centre without a
    /// target room, and no "room" feature then.
    void floorStackFeatures()
    {
        MapLibreSources::FloorStack stack;
        stack.footprint = { { 8.5, 47.3 }, { 8.5004, 47.3 }, { 8.5004, 47.3002 }, { 8.5, 47.3002 } };
        stack.slabs
            = { { "L0", "E", 0, 0.5, false }, { "L1", "1", 0.5, 3, true }, { "L2", "2", 9, 12, false } };
        stack.glowColor = QColor(0xFF, 0x80, 0x00);
        stack.slabColor = QColor(0x80, 0x80, 0x80);
        const QJsonArray f = features(MapLibreSources::floorStack(stack));
        QStringList kinds;
        for (const QJsonValue &v : f)
            kinds << v.toObject().value("properties").toObject().value("kind").toString();
        // Slab 1 (base 0.5) has no glow below: 0.5 - 0.6 is not above 0.1.
        QCOMPARE(kinds, (QStringList { "slab", "current", "glow", "current", "slab" }));
        const QJsonObject current = f.at(1).toObject().value("properties").toObject();
        QCOMPARE(current.value("level_id").toString(), QStringLiteral("L1"));
        QCOMPARE(current.value("color").toString(), QStringLiteral("#FF8000"));
        const QJsonObject above = f.at(2).toObject().value("properties").toObject();
        QCOMPARE(above.value("base").toDouble(), 3.6);
        QCOMPARE(above.value("top").toDouble(), 4.8);
        const QJsonObject column = f.at(3).toObject();
        QCOMPARE(column.value("properties").toObject().value("top").toDouble(), 21.0);
        const QJsonArray square
            = column.value("geometry").toObject().value("coordinates").toArray().at(0).toArray();
        double lon = 0, lat = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            lon += square.at(i).toArray().at(0).toDouble() / 4;
            lat += square.at(i).toArray().at(1).toDouble() / 4;
        }
        QCOMPARE_LE(std::abs(lon - 8.5002), 1e-9);
        QCOMPARE_LE(std::abs(lat - 47.3001), 1e-9);
        // The footprint outline comes closed.
        const QJsonArray foot = features(MapLibreSources::floorStackFoot(stack));
        QCOMPARE(foot.at(0)
                     .toObject()
                     .value("geometry")
                     .toObject()
                     .value("coordinates")
                     .toArray()
                     .at(0)
                     .toArray()
                     .size(),
            5);
    }

    /// The column stands over the target room's first ring's centroid; a target whose first
    /// ring has no points falls back to the footprint's box centre (not to 0°, 0°).
    void theTargetColumnStandsOverTheRoom_data()
    {
        QTest::addColumn<QList<NavPolygon>>("target");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("lat");
        QTest::newRow("a room") << QList<NavPolygon> { square(8.5001, 47.3001) } << 8.50015 << 47.30015;
        QTest::newRow("a first ring without points")
            << QList<NavPolygon> { NavPolygon { NavRing {} } } << 8.5002 << 47.3001;
    }
    void theTargetColumnStandsOverTheRoom()
    {
        QFETCH(QList<NavPolygon>, target);
        QFETCH(double, lon);
        QFETCH(double, lat);
        MapLibreSources::FloorStack stack;
        stack.footprint = { { 8.5, 47.3 }, { 8.5004, 47.3 }, { 8.5004, 47.3002 }, { 8.5, 47.3002 } };
        stack.slabs = { { "L0", "E", 0, 3, true }, { "L1", "1", 6, 9, false } };
        stack.target = target;
        const QJsonArray f = features(MapLibreSources::floorStack(stack));
        // slab, glow above, column, room, slab
        const QJsonArray ring
            = f.at(2).toObject().value("geometry").toObject().value("coordinates").toArray().at(0).toArray();
        double cLon = 0, cLat = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            cLon += ring.at(i).toArray().at(0).toDouble() / 4;
            cLat += ring.at(i).toArray().at(1).toDouble() / 4;
        }
        QCOMPARE_LE(std::abs(cLon - lon), 1e-9);
        QCOMPARE_LE(std::abs(cLat - lat), 1e-9);
        QCOMPARE(f.at(3).toObject().value("properties").toObject().value("kind").toString(),
            QStringLiteral("room"));
    }

    void anOffStackWritesEmptySources_data()
    {
        QTest::addColumn<int>("slabs");
        QTest::addColumn<int>("points");
        QTest::newRow("one slab") << 1 << 4;
        QTest::newRow("footprint of two points") << 3 << 2;
    }
    void anOffStackWritesEmptySources()
    {
        QFETCH(int, slabs);
        QFETCH(int, points);
        MapLibreSources::FloorStack stack;
        for (int i = 0; i < slabs; ++i)
            stack.slabs.append({ QString::number(i), QString::number(i), i * 3.0, i * 3.0 + 3, i == 0 });
        const NavRing ring { { 8.5, 47.3 }, { 8.5004, 47.3 }, { 8.5004, 47.3002 }, { 8.5, 47.3002 } };
        stack.footprint = ring.mid(0, points);
        QVERIFY(features(MapLibreSources::floorStack(stack)).isEmpty());
        QVERIFY(features(MapLibreSources::floorStackFoot(stack)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMapLibreSources)
#include "tst_maplibresources.moc"
