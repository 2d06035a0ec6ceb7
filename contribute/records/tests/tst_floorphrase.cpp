// SPDX-License-Identifier: MIT
// A floor named in a sentence: "floor" said once, codes after it, word names before it.
#include "contribute/records/floorphrase.h"

#include <QtTest>

using namespace qvn;

// Checks how a floor's name is worded for use inside a sentence. Names that already say floor or
// level stay as they are, short codes and numbers follow the word "floor", and other words go
// before it with an article. The table feeds one comparison, so a new naming case needs only a new
// row.
class TestFloorPhrase : public QObject
{
    Q_OBJECT

private slots:
    void phrase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("already says floor") << "Floor 1"
                                            << "Floor 1";
        QTest::newRow("says floor at the end") << "Ground floor"
                                               << "Ground floor";
        QTest::newRow("says level") << "Level 2"
                                    << "Level 2";
        QTest::newRow("a number") << "1"
                                  << "floor 1";
        QTest::newRow("a letter") << "E"
                                  << "floor E";
        QTest::newRow("below ground") << "-1"
                                      << "floor -1";
        QTest::newRow("a two-letter code") << "UG"
                                           << "floor UG";
        // A digit makes a name of three characters a code; without one, "Ground" is treated as a
        // word.
        QTest::newRow("a code with a digit") << "OG2"
                                             << "floor OG2";
        QTest::newRow("a word") << "Ground"
                                << "the Ground floor";
        // Only a whole word "floor" counts, so this name still gets the word added.
        QTest::newRow("floor inside a word is no floor") << "Floorball hall"
                                                         << "the Floorball hall floor";
        // Blanks are trimmed before the name is classified, so this reads as the single letter E.
        QTest::newRow("spaces around") << "  E "
                                       << "floor E";
        // An empty name gives a phrase that still fits into a sentence.
        QTest::newRow("no name") << ""
                                 << "a new floor";
    }
    void phrase()
    {
        QFETCH(QString, name);
        QFETCH(QString, phrase);
        QCOMPARE(floorPhrase(name), phrase);
    }
};

QTEST_GUILESS_MAIN(TestFloorPhrase)
#include "tst_floorphrase.moc"
