// SPDX-License-Identifier: MIT
// Room codes in recognised text: floor and room grammar, separators, code order and the hint.
#include "venue/search/plateocr.h"

#include <QTest>

using namespace qvn;

// Checks the two parsing steps of PlateOCR through tables of recognised text. floorAndRoom reads
// the part of a plate after the building, and roomCode takes a whole plate, finds the building
// from the caller's codes or the hint, and returns a normalised code with spaces. Both return an
// empty result for text that does not fit, and the tables mark this with an empty expected value.
class TestPlateOcr : public QObject
{
    Q_OBJECT

private slots:
    // The accepted form is one ASCII letter, optionally followed by the letter O, then a number
    // that may contain single dots between digits. Text that breaks the form is rejected as a
    // whole, not read in part.
    void floorAndRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("floor"); // empty: no floor and room
        QTest::addColumn<QString>("room");
        QTest::newRow("one letter") << "E12"
                                    << "E"
                                    << "12";
        // The O belongs to the floor and is not taken for a zero: the result is floor EO and room
        // 3, not floor E and room 03.
        QTest::newRow("O floor") << "EO3"
                                 << "EO"
                                 << "3";
        QTest::newRow("inner dot") << "G3.1"
                                   << "G"
                                   << "3.1";
        QTest::newRow("two inner dots") << "G3.1.2"
                                        << "G"
                                        << "3.1.2";
        // This row and the next two fix where a dot may stand: it needs a digit on both sides, so
        // a double, final or leading dot fails.
        QTest::newRow("dots in a row") << "G3..1"
                                       << ""
                                       << "";
        QTest::newRow("final dot") << "G31."
                                   << ""
                                   << "";
        QTest::newRow("starts with dot") << "G.31"
                                         << ""
                                         << "";
        QTest::newRow("second letter not O") << "EF12"
                                             << ""
                                             << "";
        QTest::newRow("third letter") << "EOX12"
                                      << ""
                                      << "";
        QTest::newRow("no number") << "E"
                                   << ""
                                   << "";
        QTest::newRow("no letter") << "12"
                                   << ""
                                   << "";
        QTest::newRow("letter inside number") << "E1A2"
                                              << ""
                                              << "";
        // Being a letter is not enough; only A to Z can name a floor.
        QTest::newRow("non-ASCII letter") << QString::fromUtf8("Ä12") << ""
                                          << "";
    }
    void floorAndRoom()
    {
        QFETCH(QString, text);
        QFETCH(QString, floor);
        QFETCH(QString, room);
        const auto result = PlateOCR::floorAndRoom(text);
        if (floor.isEmpty()) {
            QVERIFY(!result);
        } else {
            // Stops the test on an empty result, before the lines below dereference it.
            QVERIFY(result);
            QCOMPARE(result->floor, floor);
            QCOMPARE(result->room, room);
        }
    }

    void roomCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("code"); // empty: no room code
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("floor");
        // The order of this list matters, because codes are tried in the order given; the rows
        // with HGE below pass lists of their own for that reason.
        const QStringList kx { "KX", "HG" };
        QTest::newRow("compact") << "KXE12" << kx << ""
                                 << "KX E 12"
                                 << "KX"
                                 << "E";
        QTest::newRow("spaces") << "KX E 12" << kx << ""
                                << "KX E 12"
                                << "KX"
                                << "E";
        // Case and separators do not affect the result: "kx-e/12" gives the same "KX E 12" as the
        // compact and the spaced text.
        QTest::newRow("hyphens and slash") << "kx-e/12" << kx << ""
                                           << "KX E 12"
                                           << "KX"
                                           << "E";
        QTest::newRow("underscore, O floor") << "HG_EO_3.1" << kx << ""
                                             << "HG EO 3.1"
                                             << "HG"
                                             << "EO";
        // These three letters look like K, X and E but are different characters. Text recognition
        // can confuse them, so they are read as their Latin twins.
        QTest::newRow("Cyrillic look-alikes") << QString::fromUtf8("КХ Е 12") << kx << ""
                                              << "KX E 12"
                                              << "KX"
                                              << "E";
        QTest::newRow("no building") << "E 12" << kx << ""
                                     << ""
                                     << ""
                                     << "";
        // Once the building code is taken off nothing is left, so there is no floor to read.
        QTest::newRow("only the code") << "KX" << kx << ""
                                       << ""
                                       << ""
                                       << "";
        // The floor rules still apply after the building: EOX12 has a third letter and fails, as
        // it does in the table above.
        QTest::newRow("third letter") << "KX EOX 12" << kx << ""
                                      << ""
                                      << ""
                                      << "";
        // With no known code at the start, the hint supplies the building. It is put in upper case
        // and need not be in the list, as NW shows.
        QTest::newRow("hint for a bare plate") << "E 12" << kx << "nw"
                                               << "NW E 12"
                                               << "NW"
                                               << "E";
        // A building read from the plate itself wins, so the hint cannot move the room to NW.
        QTest::newRow("code before hint") << "KX E 12" << kx << "NW"
                                          << "KX E 12"
                                          << "KX"
                                          << "E";
        // "HGE 1" reads with "HG" first (floor E) and with "HGE" first (floor missing → fails).
        QTest::newRow("caller's order, first that reads") << "HGE E1" << QStringList { "HGE", "HG" } << ""
                                                          << "HGE E 1"
                                                          << "HGE"
                                                          << "E";
        // Taking HG off HGE1 leaves E1, which reads as floor E and room 1. Taking HGE off would
        // leave only 1, which has no floor letter.
        QTest::newRow("shorter code first") << "HGE1" << QStringList { "HG", "HGE" } << ""
                                            << "HG E 1"
                                            << "HG"
                                            << "E";
        // Text made of separators alone counts as empty, and the hint does not turn it into a
        // room.
        QTest::newRow("empty text") << " - " << kx << "NW"
                                    << ""
                                    << ""
                                    << "";
    }
    void roomCode()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QFETCH(QString, hint);
        QFETCH(QString, code);
        QFETCH(QString, building);
        QFETCH(QString, floor);
        const auto result = PlateOCR::roomCode(text, codes, hint);
        // An empty expected code means that the text must be refused, and a partial result would
        // fail as well.
        if (code.isEmpty()) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            // The room number has no column of its own; it is checked as the last part of the
            // code.
            QCOMPARE(result->code, code);
            QCOMPARE(result->building, building);
            QCOMPARE(result->floor, floor);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlateOcr)
#include "tst_plateocr.moc"
