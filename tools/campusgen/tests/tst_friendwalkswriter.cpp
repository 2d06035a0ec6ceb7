// SPDX-License-Identifier: MIT
// The demo friends' walks, read back with the fix-trace reader the demo friend source uses.
#include "guidance/fixtrace.h"
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::campus;

class TestFriendWalksWriter : public QObject
{
    Q_OBJECT

private slots:
    // Each walk leaves one building, crosses the campus outdoors and ends in another; a fix a
    // second at walking pace, so a marker playing it never jumps.
    void threeWalksAcrossTheCampus()
    {
        const CampusModel model = CampusGenerator::generate({ .seed = 1, .scale = 1 });
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("friendwalks"));
        QVERIFY(writer);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(writer->write(model, dir.path(), &error), qPrintable(error));
        QSet<QString> starts;
        for (int n = 1; n <= 3; ++n) {
            QFile file(dir.filePath(QStringLiteral("traces/friend-%1.ndjson").arg(n)));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const auto fixes = FixTrace::parse(file.readAll(), &error);
            QVERIFY2(fixes && fixes->size() > 60, qPrintable(error));
            const QString first = fixes->first().level.value_or(QString());
            const QString last = fixes->last().level.value_or(QString());
            QVERIFY2(model.level(first) && model.level(last), qPrintable(first + u' ' + last));
            QVERIFY(model.level(first)->building != model.level(last)->building);
            starts.insert(model.level(first)->building);
            bool outdoors = false;
            for (qsizetype k = 1; k < fixes->size(); ++k) {
                const TraceFix &a = fixes->at(k - 1);
                const TraceFix &b = fixes->at(k);
                QCOMPARE(b.t - a.t, 1.0);
                const NavLonLat pa { a.lon, a.lat }, pb { b.lon, b.lat };
                const CampusXY xa = model.frame().toXY(pa), xb = model.frame().toXY(pb);
                QVERIFY2(std::hypot(xb.x - xa.x, xb.y - xa.y) < 2.0, qPrintable(QString::number(k)));
                outdoors = outdoors || !b.level;
            }
            QVERIFY(outdoors);
        }
        QCOMPARE(starts.size(), 3); // the friends start in three different buildings
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("traces/friend-4.ndjson"))));
    }
};

QTEST_GUILESS_MAIN(TestFriendWalksWriter)
#include "tst_friendwalkswriter.moc"
