// SPDX-License-Identifier: MIT
// The sample campus's floor plans as the map labels them: a room's name when it has its own,
// else its code, so no floor shows one word on room after room.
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
        int coded = 0;
        for (const CampusBuilding &building : model.buildings()) {
            for (const CampusLevel *level : model.levelsOf(building.code)) {
                QFile file(dir.filePath(
                    QStringLiteral("venue/buildings/%1/%2.geojson").arg(building.code, level->id)));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                QHash<QString, int> labels;
                for (const QJsonValue &value :
                    QJsonDocument::fromJson(file.readAll())["features"].toArray()) {
                    const QJsonObject p = value.toObject()["properties"].toObject();
                    if (p["type_key"].toString() == u"corridor" || p["type_key"].toString() == u"wc")
                        continue;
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
};

QTEST_GUILESS_MAIN(TestFloorPlanWriter)
#include "tst_floorplanwriter.moc"
