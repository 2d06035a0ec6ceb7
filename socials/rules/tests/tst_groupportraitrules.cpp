// SPDX-License-Identifier: MIT
// A group's picture from its id and name: the hash, the wedge's fractions and the symbol.
#include "socials/rules/groupportraitrules.h"

#include <QtTest>

using namespace qvn;

// Checks that a group's picture follows from its id and name alone. The hash of the id drives both
// the two split fractions and the fallback symbol, so a change to the hash would change the
// picture of existing groups. A symbol is chosen in steps: the special id "solo", then keywords at
// the start of words in the name, then the fallback list indexed by the hash. The functions take
// all they need as arguments, so the tests share no state and may run in any order.
class TestGroupPortraitRules : public QObject
{
    Q_OBJECT
private slots:
    void hashAndSplit_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        // 7·31 + 97 = 314. The fractions fit 0.45 plus hash mod 30 hundredths (14, so 0.59) and
        // 0.55 plus hash / 30 mod 30 hundredths (10, so 0.65).
        QTest::newRow("a") << "a" << 314u << 0.59 << 0.65;
        // With no characters to add, the hash stays at its starting value of 7.
        QTest::newRow("empty") << "" << 7u << 0.52 << 0.55;
        // 7·31 + 0x1F600 (one scalar beyond the 16-bit range, not two halves).
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600") << quint32(7 * 31 + 0x1F600) << 0.74
                               << 0.55;
    }
    void hashAndSplit()
    {
        QFETCH(QString, id);
        QFETCH(quint32, hash);
        QFETCH(double, a);
        QFETCH(double, b);
        QCOMPARE(groupportrait::hash(id), hash);
        // QCOMPARE compares doubles with a small relative tolerance, so rounding in the last
        // digits does not fail a row.
        QCOMPARE(groupportrait::split(id).a, a);
        QCOMPARE(groupportrait::split(id).b, b);
    }

    void aLongIdStaysBelowTwoToThe31()
    {
        // Four of these characters bring the sum to 2023894087, just below 2^31, and the fifth
        // would pass it. Ten thousand therefore show that the value is kept in range along the
        // way.
        const QString id(10000, QChar(0xFFFF));
        QVERIFY(groupportrait::hash(id) < (1u << 31));
        const groupportrait::Split split = groupportrait::split(id);
        // The bounds are the ends of 30 steps of 0.01: 0.45 + 0.29 = 0.74, and 0.55 + 0.29 = 0.84.
        QVERIFY(split.a >= 0.45 && split.a <= 0.74);
        QVERIFY(split.b >= 0.55 && split.b <= 0.84);
    }

    void symbol_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("solo whatever the name") << "solo"
                                                << "Coffee"
                                                << "person.fill";
        // Coffee comes first in the name, yet lunch wins: the order of the keyword groups decides,
        // not the position in the text.
        QTest::newRow("lunch before coffee") << "g1"
                                             << "Coffee & lunch"
                                             << "fork.knife";
        // Keywords begin words: those inside other words pick nothing ("g1" hashes to 9969,
        // fallback entry 1).
        QTest::newRow("no run inside brunch") << "g1"
                                              << "Brunch crew"
                                              << "star.fill";
        QTest::newRow("no eat inside great") << "g1"
                                             << "Great minds"
                                             << "star.fill";
        // A keyword only has to begin the word, so "Lunches" matches as well as "lunch".
        QTest::newRow("plural") << "g1"
                                << "Lunches on Friday"
                                << "fork.knife";
        QTest::newRow("a compound's first part") << "g1"
                                                 << "Mathe-Lerngruppe"
                                                 << "function";
        QTest::newRow("after punctuation") << "g1"
                                           << "(Party) people"
                                           << "party.popper.fill";
        // Here the ü is a plain u followed by a combining diaeresis, so comparing raw characters
        // with a one-character ü would not match.
        QTest::newRow("an accent as its own mark") << "g1"
                                                   << "Znu\u0308ni club"
                                                   << "fork.knife";
        QTest::newRow("upper case") << "g1"
                                    << "MATH 101"
                                    << "function";
        QTest::newRow("cafe with accent") << "g1"
                                          << "Caf\u00C9"
                                          << "cup.and.saucer.fill";
        QTest::newRow("the sports club") << "g1"
                                         << "ASVZ Tuesdays"
                                         << "figure.run";
        QTest::newRow("party") << "g1"
                               << "Friday bar"
                               << "party.popper.fill";
        QTest::newRow("fallback by the id") << "a"
                                            << "Zz"
                                            << "leaf.fill"; // 314 mod 8 = 2
        // The hash is 7, and 7 mod 8 = 7 picks the last of the eight fallback entries.
        QTest::newRow("empty id fallback") << ""
                                           << "Zz"
                                           << "globe.europe.africa.fill";
    }
    void symbol()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QCOMPARE(groupportrait::symbol(id, name, QStringLiteral("ASVZ")), symbol);
    }

    // Every word begins with the empty string, so an unset sports name used as a keyword would
    // match any group. The result has to be the fallback, not the sports symbol.
    void anUnsetSportsNameMatchesNothing()
    {
        QCOMPARE(groupportrait::symbol(QStringLiteral(""), QStringLiteral("Zz"), QString()),
            QStringLiteral("globe.europe.africa.fill"));
    }
};

// Runs without a GUI: the rules return symbol names and numbers, and nothing is drawn.
QTEST_GUILESS_MAIN(TestGroupPortraitRules)
#include "tst_groupportraitrules.moc"
