// SPDX-License-Identifier: MIT
#include "map/shortroomlabel.h"

#include <QTest>

using namespace qvn;

// Pins down when the leading building code is dropped: at least three words, the first a number or
// up to three capitals.
class TestShortRoomLabel : public QObject
{
    Q_OBJECT
private slots:
    void shortens_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("building, floor, room") << "HG E 12"
                                               << "E 12";
        // Three letters is the longest code dropped; the four-letter row below keeps its first
        // word.
        QTest::newRow("three-letter code") << "HGX E 12"
                                           << "E 12";
        QTest::newRow("a number first") << "7 E 12"
                                        << "E 12";
        // Blanks at the ends and between words do not count as words, and the shortened label is
        // rejoined with single ones.
        QTest::newRow("runs of blanks") << "  HG   E  12 "
                                        << "E 12";
        // Dropping the first of two words would leave too little to tell the room by.
        QTest::newRow("two words") << "HG E12"
                                   << "HG E12";
        QTest::newRow("long first word") << "Hall E 12"
                                         << "Hall E 12";
        QTest::newRow("lower case first word") << "hg E 12"
                                               << "hg E 12";
        QTest::newRow("four-letter code") << "HGXY E 12"
                                          << "HGXY E 12";
        QTest::newRow("empty") << ""
                               << "";
        // A label that is not shortened comes back untouched, blanks included.
        QTest::newRow("blanks only") << "   "
                                     << "   ";
    }
    void shortens()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(shortRoomLabel(label), shown);
    }
};

QTEST_GUILESS_MAIN(TestShortRoomLabel)
#include "tst_shortroomlabel.moc"
