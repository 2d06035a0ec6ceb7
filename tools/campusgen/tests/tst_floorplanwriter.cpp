// SPDX-License-Identifier: MIT
// The sample campus's floor plans as the map labels them: a room's name when it has its own,
// else its code, so no floor shows one word on room after room.
#include "core/geo/metresperdegree.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"
#include "venue/store/navfeature.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>
#include <cmath>

using namespace qvn;
using namespace qvn::campus;

// Generates the sample campus in memory, lets the "floorplans" writer save it to a temporary
// folder, and compares the GeoJSON it reads back with the model. The first test goes through the
// floor files as plain JSON and counts the labels on each floor. The second parses a single floor
// into NavFeature objects and measures its door lines against the model's doors. Each test builds
// its own model and folder, so neither depends on the other having run.
class TestFloorPlanWriter : public QObject
{
    Q_OBJECT

private slots:
    void everyFloorLabelsItsRoomsApart()
    {
        const CampusModel model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("floorplans"));
        QVERIFY(writer);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(writer->write(model, dir.path(), &error), qPrintable(error));
        // Counts over all floors, so the final check fails if no room anywhere is labelled by its
        // code and the branch below never ran.
        int coded = 0;
        for (const CampusBuilding &building : model.buildings()) {
            for (const CampusLevel *level : model.levelsOf(building.code)) {
                QFile file(dir.filePath(
                    QStringLiteral("venue/buildings/%1/%2.geojson").arg(building.code, level->id)));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                // Made afresh for each file: two floors may share a label, but one floor may not
                // carry it twice.
                QHash<QString, int> labels;
                for (const QJsonValue &value :
                    QJsonDocument::fromJson(file.readAll())["features"].toArray()) {
                    const QJsonObject p = value.toObject()["properties"].toObject();
                    if (p["type_key"].toString() == u"corridor" || p["type_key"].toString() == u"wc")
                        continue;
                    // The presence of the key decides, not its text. A name that is present but
                    // empty gives an empty label, which is skipped and does not fall back to the
                    // code.
                    const QString label = p.contains("name") ? p["name"].toString() : p["code"].toString();
                    if (label.isEmpty())
                        continue;
                    ++labels[label];
                    if (p.contains("code") && !p.contains("name")) {
                        ++coded;
                        // A code-labelled room carries no name that would only repeat its use.
                        QVERIFY(p["code"].toString().startsWith(building.code + u' '));
                    }
                }
                for (auto it = labels.cbegin(); it != labels.cend(); ++it)
                    QVERIFY2(it.value() == 1, qPrintable(level->id + u' ' + it.key()));
            }
        }
        QVERIFY(coded > 0); // plain rooms show their codes
    }

    // Every doorway of a floor is a door line of its width on its wall, centred on the door.
    void everyDoorIsALineAlongItsWall()
    {
        const CampusModel model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
        QTemporaryDir dir;
        QString error;
        QVERIFY2(CampusWriterRegistry::find(QStringLiteral("floorplans"))->write(model, dir.path(), &error),
            qPrintable(error));
        const CampusLevel &level = model.levels().first();
        QFile file(
            dir.filePath(QStringLiteral("venue/buildings/%1/%2.geojson").arg(level.building, level.id)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Keyed by feature id, because the writer gives a door's line the id of the door; the
        // lookups below rest on that.
        QHash<QString, NavFeature> lines;
        for (const NavFeature &feature : NavFeature::parseCollection(file.readAll())) {
            if (feature.kind == NavFeature::Kind::line)
                lines.insert(feature.id, feature);
        }
        int doors = 0;
        for (const CampusDoor &door : model.doors()) {
            if (door.levelId != level.id)
                continue;
            ++doors;
            QVERIFY2(lines.contains(door.id), qPrintable(door.id));
            const NavFeature &line = lines[door.id];
            QCOMPARE(line.lineKind, QStringLiteral("door"));
            QCOMPARE(line.line.size(), 2);
            const NavLonLat a = line.line[0], b = line.line[1];
            // 2e-7 degrees of latitude is about 2 cm on the ground, so the midpoint may differ by
            // little more than coordinate rounding.
            QVERIFY(std::abs((a.lon + b.lon) / 2 - door.pos.lon) < 2e-7);
            QVERIFY(std::abs((a.lat + b.lat) / 2 - door.pos.lat) < 2e-7);
            // A degree of longitude gets shorter away from the equator, so the east scale needs
            // the door's latitude.
            const double east = geo::MetresPerDegree::east(b.lon - a.lon, door.pos.lat);
            const double north = geo::kMeanScale.north(b.lat - a.lat);
            QVERIFY2(std::abs(std::hypot(east, north) - door.widthM) < 0.02, qPrintable(door.id));
            // Taken modulo 180 so that it does not matter which end of the line comes first: a
            // line running at 90 gives 450 mod 180 = 90, and the same line reversed, at -90, gives
            // 270 mod 180 = 90.
            const double bearing = std::fmod(qRadiansToDegrees(std::atan2(east, north)) + 360, 180);
            QVERIFY2(std::abs(bearing - door.wallBearingDeg) < 0.5, qPrintable(door.id));
        }
        QVERIFY(doors > 0);
        // Each door has found its line above, so equal counts leave no line on this floor that
        // belongs to no door.
        QCOMPARE(lines.size(), doors);
    }
};

QTEST_GUILESS_MAIN(TestFloorPlanWriter)
#include "tst_floorplanwriter.moc"
