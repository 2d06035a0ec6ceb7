// SPDX-License-Identifier: MIT
// The sample campus's app-config.ini, read back the way the app reads its config.ini.
#include "core/appconfig.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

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
        QCOMPARE(config.campusCentre.lon, model.info().origin.lon);
        QCOMPARE(config.campusCentre.lat, model.info().origin.lat);
        // Every building, path and entrance lies in the box, so walks between buildings count
        // as on campus.
        QVERIFY(config.campusBoundingBox());
        const CampusBox box = *config.campusBoundingBox();
        for (const CampusNode &node : model.nodes())
            QVERIFY2(box.contains(node.pos.lon, node.pos.lat), qPrintable(QString::number(node.id)));
        QVERIFY(!box.contains(box.minLon - 0.001, box.minLat));
        QVERIFY(box.maxLon - box.minLon < 0.05 && box.maxLat - box.minLat < 0.05); // a campus, not a city
        QCOMPARE(config.campusBuildingCodes, (QStringList { "FO", "HG", "NW" }));
        // The search's example is a room of this campus.
        QCOMPARE(config.sampleRoomCode, QStringLiteral("HG 3.04"));
        QVERIFY(std::any_of(model.rooms().cbegin(), model.rooms().cend(),
            [&](const CampusRoom &room) { return room.code == config.sampleRoomCode; }));
    }
};

QTEST_GUILESS_MAIN(TestAppConfigWriter)
#include "tst_appconfigwriter.moc"
