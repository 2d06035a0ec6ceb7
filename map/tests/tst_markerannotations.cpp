// SPDX-License-Identifier: MIT
// Which annotation shows which marker, and when annotations move in place instead of being
// made anew.
#include "map/markerannotations.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks the record of which map annotation shows which marker. The central call compares a new
// list of markers with those shown and returns either the moves that are needed, possibly none, or
// no value when the annotations have to be made anew. The other tests look up markers by
// annotation id and drop or take the recorded ids. The default title and symbol let a row change
// one property and leave the rest equal.
NavMarker pin(const QString &id, double lon, const QString &title = QStringLiteral("Room"),
    const QString &symbol = QStringLiteral("mappin"))
{
    return NavMarker { id, NavMarker::Pin { symbol }, NavLonLat { lon, 46.95 }, title };
}

/// Two pins, "a" and "b", shown as annotations 11 and 12.
MarkerAnnotations twoShown()
{
    MarkerAnnotations shown;
    shown.add(11, pin("a", 7.43));
    shown.add(12, pin("b", 7.44));
    return shown;
}

} // namespace

class TestMarkerAnnotations : public QObject
{
    Q_OBJECT

private slots:
    void movesInPlace_data()
    {
        QTest::addColumn<QList<NavMarker>>("markers");
        QTest::addColumn<bool>("rebuild");
        QTest::addColumn<int>("moves"); // -1: made anew
        QTest::newRow("unchanged") << QList { pin("a", 7.43), pin("b", 7.44) } << false << 0;
        // Markers are matched by id, not by place in the list, so a new order costs no move.
        QTest::newRow("other order") << QList { pin("b", 7.44), pin("a", 7.43) } << false << 0;
        QTest::newRow("one moved") << QList { pin("a", 7.43), pin("b", 7.45) } << false << 1;
        // The markers are the same as those shown; the rebuild flag alone rules out moving in
        // place.
        QTest::newRow("a change of look") << QList { pin("a", 7.43), pin("b", 7.44) } << true << -1;
        QTest::newRow("one more") << QList { pin("a", 7.43), pin("b", 7.44), pin("c", 7.45) } << false << -1;
        QTest::newRow("one fewer") << QList { pin("a", 7.43) } << false << -1;
        QTest::newRow("another id") << QList { pin("a", 7.43), pin("c", 7.44) } << false << -1;
        QTest::newRow("new title") << QList { pin("a", 7.43), pin("b", 7.44, "Lab") } << false << -1;
        QTest::newRow("new kind") << QList { pin("a", 7.43), pin("b", 7.44, "Room", "fork.knife") } << false
                                  << -1;
    }
    void movesInPlace()
    {
        QFETCH(QList<NavMarker>, markers);
        QFETCH(bool, rebuild);
        QFETCH(int, moves);
        MarkerAnnotations shown = twoShown();
        const auto result = shown.movesInPlace(markers, rebuild);
        // Turns "no value" into -1, which keeps it apart from an empty list of moves (0).
        QCOMPARE(result ? int(result->size()) : -1, moves);
        if (result && moves == 1) {
            // Marker "b" is annotation 12, and its longitude goes from 7.44 to 7.45.
            QCOMPARE(result->first().id, map::MapAnnotationId(12));
            QCOMPARE(result->first().to.lon, 7.45);
            // Recorded: the same markers again move nothing.
            QCOMPARE(shown.movesInPlace(markers, false)->size(), 0);
        }
    }

    void selectionNamesTheMarker()
    {
        MarkerAnnotations shown = twoShown();
        QCOMPARE(shown.markerIdOf(12), QStringLiteral("b"));
        QCOMPARE(shown.markerIdOf(13), std::nullopt);
        shown.add(0, pin("refused", 7.46)); // the view made no annotation
        QCOMPARE(shown.ids(), (QList<map::MapAnnotationId> { 11, 12 }));
    }

    void onlyWhatTheViewHoldsCounts()
    {
        MarkerAnnotations shown = twoShown();
        shown.keepOnly({ 12 });
        QCOMPARE(shown.ids(), QList<map::MapAnnotationId> { 12 });
        QCOMPARE(shown.markerIdOf(11), std::nullopt);
        // Hands over the remaining ids and clears the record in one call.
        QCOMPARE(shown.takeAll(), QList<map::MapAnnotationId> { 12 });
        QVERIFY(shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMarkerAnnotations)
#include "tst_markerannotations.moc"
