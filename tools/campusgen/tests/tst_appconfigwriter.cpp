// SPDX-License-Identifier: MIT
// The sample campus's app-config.ini, read back the way the app reads its config.ini.
#include "core/appconfig.h"
#include "core/types/campusdefaults.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::campus;

class TestAppConfigWriter : public QObject
{
    Q_OBJECT

private slots:
    void keysReadBackAsTheSampleCampus()
    {
        const CampusModel model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("appconfig"));
        QVERIFY(writer);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(writer->write(model, dir.path(), &error), qPrintable(error));
        const auto keys = AppConfig::readConfigKeys(dir.filePath("app-config.ini"), {});
        const AppConfig config = AppConfig::make({}, keys);
        QCOMPARE(config.defaultBuildingCode, QStringLiteral("HG"));
        // The default building's point is one of its entrances, to the digits written.
        QVERIFY(config.defaultBuildingPoint);
        QVERIFY(
            std::any_of(model.entrances().cbegin(), model.entrances().cend(), [&](const CampusEntrance &e) {
                return e.building == u"HG" && std::abs(e.pos.lon - config.defaultBuildingPoint->lon) < 1e-7
                    && std::abs(e.pos.lat - config.defaultBuildingPoint->lat) < 1e-7;
            }));
        // Every building, path and entrance lies in the box, so walks between buildings count
        // as on campus.
        QVERIFY(config.campusBoundingBox());
        const CampusBox box = *config.campusBoundingBox();
        for (const CampusNode &node : model.nodes())
            QVERIFY2(box.contains(node.pos.lon, node.pos.lat), qPrintable(QString::number(node.id)));
        QVERIFY(!box.contains(box.minLon - 0.001, box.minLat));
        QVERIFY(box.maxLon - box.minLon < 0.05 && box.maxLat - box.minLat < 0.05); // a campus, not a city
        // The map opens on the campus's middle, where its buildings and lawns are centred on
        // screen, not on the frame's origin at one side.
        QVERIFY(std::abs(config.campusCentre.lon - (box.minLon + box.maxLon) / 2) < 2e-7);
        QVERIFY(std::abs(config.campusCentre.lat - (box.minLat + box.maxLat) / 2) < 2e-7);
        QCOMPARE(config.campusBuildingCodes, (QStringList { "FO", "HG", "NW" }));
        // The search's example is a room of this campus.
        QCOMPARE(config.sampleRoomCode, QStringLiteral("HG 3.04"));
        QVERIFY(std::any_of(model.rooms().cbegin(), model.rooms().cend(),
            [&](const CampusRoom &room) { return room.code == config.sampleRoomCode; }));
    }

    // Where the app stands before it knows better (the configured default building's entrance,
    // the configured centre, the unconfigured app's centre): every canteen and study place of
    // the demo is a walk away from each, not in another city.
    void everyCanteenAndStudyPlaceIsNearTheDefaultPosition_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("default building point") << QStringLiteral("point");
        QTest::newRow("configured centre") << QStringLiteral("centre");
        QTest::newRow("unconfigured centre") << QStringLiteral("fallback");
    }
    void everyCanteenAndStudyPlaceIsNearTheDefaultPosition()
    {
        QFETCH(QString, reference);
        const CampusModel model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
        QTemporaryDir dir;
        QString error;
        for (const char *name : { "appconfig", "food" }) {
            const CampusWriter *writer = CampusWriterRegistry::find(QLatin1String(name));
            QVERIFY(writer);
            QVERIFY2(writer->write(model, dir.path(), &error), qPrintable(error));
        }
        const AppConfig config
            = AppConfig::make({}, AppConfig::readConfigKeys(dir.filePath("app-config.ini"), {}));
        NavLonLat from;
        if (reference == u"point") {
            QVERIFY(config.defaultBuildingPoint);
            from = *config.defaultBuildingPoint;
        } else if (reference == u"centre") {
            from = config.campusCentre;
        } else {
            from = AppConfig::make({}, {}).campusCentre;
            // The positioning frame's origin is the same point.
            QCOMPARE(from.lon, CampusDefaults::originLon);
            QCOMPARE(from.lat, CampusDefaults::originLat);
        }
        QList<std::pair<QString, NavLonLat>> places;
        QFile canteens(dir.filePath("food/canteens.json"));
        QVERIFY(canteens.open(QIODevice::ReadOnly));
        for (const QJsonValue &value : QJsonDocument::fromJson(canteens.readAll())["canteens"].toArray()) {
            const QJsonObject canteen = value.toObject();
            if (canteen.contains("lon"))
                places.append(
                    { canteen["id"].toString(), { canteen["lon"].toDouble(), canteen["lat"].toDouble() } });
        }
        for (const CampusRoom &room : model.rooms())
            if (room.kind == RoomKind::Study || room.kind == RoomKind::Library)
                places.append({ room.id, room.center });
        QVERIFY(places.size() >= 3);
        for (const auto &[id, at] : std::as_const(places)) {
            const double metres = model.frame().distanceM(from, at);
            QVERIFY2(metres < 2000, qPrintable(QStringLiteral("%1 is %2 m away").arg(id).arg(metres)));
        }
    }
};

QTEST_GUILESS_MAIN(TestAppConfigWriter)
#include "tst_appconfigwriter.moc"
