// SPDX-License-Identifier: MIT
// The sample campus's map scenes: rooms in the palette, a planned route on the floor, markers.
#include "map/mappalette.h"
#include "tools/mapscenes/samplemapscene.h"

#include <QDir>
#include <QtTest>

using namespace qvn;

class TestSampleMapScene : public QObject
{
    Q_OBJECT

private slots:
    void states()
    {
        const std::optional<SampleMapScene> scene = SampleMapScene::load(
            QDir(qEnvironmentVariable("QVN_BUILD_DIR")).filePath(QStringLiteral("campus")));
        QVERIFY(scene);
        QVERIFY(scene->walk().size() > 2); // planned on the walk graph, not the straight stand-in
        for (const QString &name : SampleMapScene::stateNames()) {
            const MapSceneState s = scene->state(name, false, false);
            QVERIFY2(s.units.size() > 5, qPrintable(name));
            for (const NavUnitShape &u : s.units)
                QCOMPARE(u.fill, MapPalette::unitFill(u.typeKey, false, false));
            QCOMPARE(!s.routeLines.isEmpty(), name == u"route" || name == u"heading-up-follow");
            QCOMPARE(s.follow.has_value(), name == u"heading-up-follow");
        }
        QCOMPARE(scene->state(QStringLiteral("markers"), true, false).markers.size(), 6);
        QVERIFY(!SampleMapScene::wantsBaseMap(QStringLiteral("no-base-map")));
        QVERIFY(!SampleMapScene::load(QStringLiteral("/nonexistent")));
    }
};

QTEST_MAIN(TestSampleMapScene)
#include "tst_samplemapscene.moc"
