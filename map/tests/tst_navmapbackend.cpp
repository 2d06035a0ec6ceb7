// SPDX-License-Identifier: MIT
// Which back end a map style gets: the vector map for "olvex" from its built-in maker, the
// system map for "apple", and the system map for "olvex" once the vector maker is removed.
#include "map/navmapbackend.h"

#include <QtTest>

using namespace qvn;

class TestNavMapBackEnd : public QObject
{
    Q_OBJECT

private slots:
    // First, before a row below changes the maker.
    void theVectorMakerIsThereFromTheStart() { QVERIFY(hasVectorMapBackEnd()); }

    void styleChoosesTheBackEnd_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("vectorMaker");
        QTest::addColumn<QString>("kind");
        QTest::newRow("olvex") << int(AppSettings::MapStyle::olvex) << true << "vector";
        QTest::newRow("apple") << int(AppSettings::MapStyle::apple) << true << "system";
        QTest::newRow("olvex without a vector maker")
            << int(AppSettings::MapStyle::olvex) << false << "system";
    }
    void styleChoosesTheBackEnd()
    {
        QFETCH(int, style);
        QFETCH(bool, vectorMaker);
        QFETCH(QString, kind);
        if (!vectorMaker)
            setVectorMapBackEndFactory(nullptr);
        else
            setVectorMapBackEndFactory(makeVectorMapBackEnd);
        QCOMPARE(hasVectorMapBackEnd(), vectorMaker);
        QCOMPARE(navMapBackEndKind(AppSettings::MapStyle(style)), kind);
    }

    void makersNeedSceneClockAndTicker()
    {
        QCOMPARE(makeVectorMapBackEnd({}, nullptr), nullptr);
        QCOMPARE(makeNavMapBackEnd(AppSettings::MapStyle::olvex, {}, nullptr), nullptr);
    }
};

QTEST_MAIN(TestNavMapBackEnd)
#include "tst_navmapbackend.moc"
