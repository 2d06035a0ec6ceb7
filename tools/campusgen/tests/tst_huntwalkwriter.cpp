// SPDX-License-Identifier: MIT
// The hunt walk and the hunt's beacons: the walk heads for a beacon the server has not placed,
// turns the wrong way first, ends under it, and counts steps only while walking.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/scenariotrace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::campus;

class TestHuntWalkWriter : public QObject
{
    Q_OBJECT

private slots:
    void aWalkToAnUnplacedBeacon()
    {
        const CampusModel model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
        QTemporaryDir dir;
        QString error;
        for (const char *name : { "beacons", "huntwalk" }) {
            const CampusWriter *writer = CampusWriterRegistry::find(QLatin1String(name));
            QVERIFY(writer);
            QVERIFY2(writer->write(model, dir.path(), &error), qPrintable(error));
        }
        QFile walkFile(dir.filePath(QStringLiteral("traces/hunt-HG.ndjson")));
        QFile huntFile(dir.filePath(QStringLiteral("beacons/hunt.json")));
        QVERIFY(walkFile.open(QIODevice::ReadOnly) && huntFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = walkFile.readAll();
        const auto walk = ScenarioTrace::fromNdjson(bytes, &error);
        QVERIFY2(walk, qPrintable(error));

        const QJsonObject target
            = QJsonDocument::fromJson(bytes.left(bytes.indexOf('\n'))).object().value("target").toObject();
        const QString key = target.value("key").toString();
        QJsonObject seeded;
        for (const QJsonValue &b :
            QJsonDocument::fromJson(huntFile.readAll()).object().value("beacons").toArray()) {
            if (b["key"].toString() == key)
                seeded = b.toObject();
        }
        QVERIFY2(
            QStringList({ "heard", "unknown" }).contains(seeded.value("status").toString()), qPrintable(key));
        QCOMPARE(seeded.value("lon").toDouble(), target.value("lon").toDouble());

        // Distance to the target per window: down, up by several metres (the wrong turn), then
        // within a metre for the last 10 s, where the target is heard loudest.
        const CampusXY goal
            = model.frame().toXY({ target.value("lon").toDouble(), target.value("lat").toDouble() });
        QList<double> distance;
        for (const auto &w : walk->beacons.windows)
            distance.append(std::hypot(w.truth.x - goal.x, w.truth.y - goal.y));
        const qsizetype nearest
            = std::min_element(distance.begin(), distance.begin() + 25) - distance.begin();
        QVERIFY(*std::max_element(distance.begin() + nearest, distance.end()) > distance[nearest] + 5);
        for (qsizetype k = distance.size() - 10; k < distance.size(); ++k)
            QVERIFY2(distance[k] < 1.0, qPrintable(QString::number(distance[k])));
        const auto rssiOf = [&](qsizetype k) {
            for (const auto &r : walk->beacons.windows[k].readings) {
                if (r.key == key)
                    return r.rssi;
            }
            return -200.0;
        };
        // A phone misses a beacon now and then even close by, so the loudest of each stand counts.
        const auto loudestOf = [&](qsizetype from, qsizetype to) {
            double loudest = -200;
            for (qsizetype k = from; k < to; ++k)
                loudest = std::max(loudest, rssiOf(k));
            return loudest;
        };
        const double atStart = loudestOf(0, 5),
                     underTarget = loudestOf(distance.size() - 10, distance.size());
        QVERIFY2(underTarget > atStart + 10,
            qPrintable(QStringLiteral("%1 dBm under the target, %2 dBm at the start")
                           .arg(underTarget)
                           .arg(atStart)));

        // Steps grow while walking and stop while standing.
        QList<qint64> steps;
        for (const QByteArray &line : bytes.split('\n')) {
            const QJsonObject record = QJsonDocument::fromJson(line).object();
            if (record.value("type") == "pedometer")
                steps.append(record.value("steps").toInteger());
        }
        QCOMPARE(steps.size(), walk->beacons.windows.size());
        QCOMPARE(steps.first(), 0);
        QVERIFY(steps.last() > 50);
        QCOMPARE(steps[steps.size() - 9], steps.last());
    }
};

QTEST_GUILESS_MAIN(TestHuntWalkWriter)
#include "tst_huntwalkwriter.moc"
