// SPDX-License-Identifier: MIT
// Look-alike folding: look-alike words against the words they imitate, case handling, clusters
// and idempotence.
#include "venue/search/homoglyphs.h"

#include <QTest>
#include <random>

using namespace qvn;

namespace {

// Tests two look-alike folds: foldHomoglyphs, which also upper-cases, and
// foldHomoglyphsByCharacter, which keeps the case. The table tests get their rows from the
// function with the same name plus _data, and Qt Test calls them once per row. One table compares
// imitations with the genuine words, another pins the exact output of both folds, and a random
// test applies each fold twice.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TestHomoglyphs : public QObject
{
    Q_OBJECT

private slots:
    // A word spelled with look-alike letters folds to the same text as the word it imitates,
    // and that text is plain ASCII; letters that only resemble in small print stay apart.
    void lookAlikeWords_data()
    {
        QTest::addColumn<QString>("spoof");
        QTest::addColumn<QString>("genuine");
        QTest::addColumn<bool>("same");
        // Letters pair up by position and by shape, not by sound: U+041D stands for H and U+0420
        // for P.
        QTest::newRow("Cyrillic capitals")
            << s("\u0410\u0412\u0415\u041A\u041C\u041D\u041E\u0420\u0421\u0422\u0423\u0425") << "ABEKMHOPCTYX"
            << true;
        QTest::newRow("Cyrillic I, J, S") << s("\u0406\u0408\u0405") << "IJS" << true;
        QTest::newRow("Greek capitals")
            << s("\u0391\u0392\u0395\u0396\u0397\u0399\u039A\u039C\u039D\u039F\u03A1\u03A4\u03A5\u03A7")
            << "ABEZHIKMNOPTYX" << true;
        // The genuine word is lower case here, which the by-character check needs in order to show
        // that case survives.
        QTest::newRow("Cyrillic small word") << s("\u0441\u043E\u0440") << "cop" << true;
        QTest::newRow("mixed-script room code") << s("\u041DG \u0415 12") << "HG E 12" << true;
        // Three different dot characters, U+00B7, U+2022 and U+2219, must all end up as a full
        // stop.
        QTest::newRow("dots") << s("3\u00B74\u20225\u22196") << "3.4.5.6" << true;
        QTest::newRow("dashes") << s("1\u20132\u20143") << "1-2-3" << true;
        // From here on the pairs must stay different after folding.
        QTest::newRow("Cyrillic De is no D") << s("\u0414") << "D" << false;
        QTest::newRow("Cyrillic Pe is no N") << s("\u041F") << "N" << false;
        QTest::newRow("Greek Gamma is no r") << s("\u0393") << "r" << false;
        QTest::newRow("Greek Lambda is no A") << s("\u039B") << "A" << false;
    }
    void lookAlikeWords()
    {
        QFETCH(QString, spoof);
        QFETCH(QString, genuine);
        QFETCH(bool, same);
        const QString folded = foldHomoglyphs(spoof);
        // The genuine word is folded too, because folding upper-cases: "cop" has to become "COP"
        // on both sides.
        QCOMPARE(folded == foldHomoglyphs(genuine), same);
        // Rows that must differ stop here, since their letters stay outside ASCII and would fail
        // the next check.
        if (!same)
            return;
        for (const QChar c : folded)
            QVERIFY2(c.unicode() < 0x80, qPrintable(folded));
        // Character by character the case stays: the small word stays small.
        QCOMPARE(foldHomoglyphsByCharacter(spoof) == genuine, true);
    }

    void examples_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::addColumn<QString>("byCharacter");
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("cyrillic capitals") << s("РС-12") << "PC-12"
                                           << "PC-12";
        QTest::newRow("cyrillic small") << s("рс-12") << "PC-12"
                                        << "pc-12";
        QTest::newRow("mixed case word") << s("Ваu") << "BAU"
                                         << "Bau";
        QTest::newRow("gamma stays") << s("Γ") << s("Γ") << s("Γ");
        // No Latin twin exists for this letter, yet foldHomoglyphs still upper-cases it; the
        // by-character fold leaves it alone.
        QTest::newRow("small gamma upper-cased") << s("γ") << s("Γ") << s("γ");
        // Upper-casing may lengthen the text: one character becomes two.
        QTest::newRow("sharp s") << s("ß") << "SS" << s("ß");
        QTest::newRow("middle dot and dashes") << s("3·4–5—6") << "3.4-5-6"
                                               << "3.4-5-6";
        QTest::newRow("bullets") << s("a•b∙c") << "A.B.C"
                                 << "a.b.c";
        QTest::newRow("greek small") << s("αβ") << "AB"
                                     << "ab";
        // A letter carrying a combining mark comes back unchanged from both folds, unlike the bare
        // letters in the rows above.
        QTest::newRow("combining mark") << s("А\u0301") << s("А\u0301") << s("А\u0301");
        QTest::newRow("latin untouched") << "Room 12b"
                                         << "ROOM 12B"
                                         << "Room 12b";
        // The thumb and its skin tone modifier must come through intact beside an ordinary letter.
        QTest::newRow("emoji") << s("👍🏽A") << s("👍🏽A") << s("👍🏽A");
    }
    void examples()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QFETCH(QString, byCharacter);
        QCOMPARE(foldHomoglyphs(text), folded);
        QCOMPARE(foldHomoglyphsByCharacter(text), byCharacter);
    }

    // Folding twice changes nothing more; characters outside the table pass through.
    void idempotent()
    {
        // The fixed seed, used without a distribution object, gives the same strings on every run
        // and platform.
        std::mt19937 rng(42);
        const char32_t pool[] = { U'a', U'Z', U'0', U'-', U'·', U'ß', U'а', U'А', U'р', U'Ω', U'γ', U'\u0301',
            U'日', U'👍', U'\u200F', U'\u00A0', U'İ', U'ﬁ', U'–', U'Ε', U'ε' };
        for (int i = 0; i < 3000; ++i) {
            QString text;
            // Lengths run from 0 to 11, so empty text is covered.
            const int n = int(rng() % 12);
            for (int j = 0; j < n; ++j) {
                const char32_t c = pool[rng() % std::size(pool)];
                // Converts from UCS-4 because the emoji in the pool needs two UTF-16 units.
                text.append(QString::fromUcs4(&c, 1));
            }
            const QString once = foldHomoglyphs(text);
            // Small Greek letters show the risk: upper-casing and look-alike mapping must both
            // finish in the first pass, or the second would change the text again.
            QCOMPARE(foldHomoglyphs(once), once);
            const QString byChar = foldHomoglyphsByCharacter(text);
            QCOMPARE(foldHomoglyphsByCharacter(byChar), byChar);
        }
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(TestHomoglyphs)
#include "tst_homoglyphs.moc"
