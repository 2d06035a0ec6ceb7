// SPDX-License-Identifier: MIT
// The room code the empty search suggests, as the sample campus configures it, is a room the
// campus's search database finds first.
#include "core/appconfig.h"
#include "venue/search/navsearchdb.h"

#include <QtTest>

using namespace qvn;

class TestSampleRoomCode : public QObject
{
    Q_OBJECT

private slots:
    void sampleCampusFindsItsExample()
    {
        const QString campus = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus");
        const auto keys = AppConfig::readConfigKeys(campus + QStringLiteral("/app-config.ini"), {});
        QVERIFY(keys.contains(QLatin1String(AppConfig::kSampleRoomCodeKey)));
        const QString code = AppConfig::make({}, keys).sampleRoomCode;
        QVERIFY(!code.isEmpty());

        NavSearchDB db;
        QVERIFY(db.open(QUrl::fromLocalFile(campus + QStringLiteral("/venue/search.sqlite"))));
        const QList<SearchHitDTO> hits = db.search(code, std::nullopt, 5);
        QVERIFY(!hits.isEmpty());
        QCOMPARE(hits.first().title, code);
        QCOMPARE(hits.first().type, QStringLiteral("room"));
    }
    void builtInExampleIsTheSampleCampusOne()
    {
        // Without a configuration the app suggests the same room.
        QCOMPARE(AppConfig::make({}, {}).sampleRoomCode, QLatin1String(AppConfig::kDefaultSampleRoomCode));
    }
};

QTEST_GUILESS_MAIN(TestSampleRoomCode)
#include "tst_sampleroomcode.moc"
