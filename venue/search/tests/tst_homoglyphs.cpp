// SPDX-License-Identifier: MIT
// Look-alike folding: the table in both forms, case handling, clusters and idempotence.
#include "venue/search/homoglyphs.h"

#include <QTest>
#include <random>

using namespace qvn;

namespace {

struct Pair
{
    char16_t key;
    char16_t replacement;
};

constexpr Pair kTable[] = {
    { 0x0410, u'A' },
    { 0x0412, u'B' },
    { 0x0415, u'E' },
    { 0x041A, u'K' },
    { 0x041C, u'M' },
    { 0x041D, u'H' },
    { 0x041E, u'O' },
    { 0x0420, u'P' },
    { 0x0421, u'C' },
    { 0x0422, u'T' },
    { 0x0423, u'Y' },
    { 0x0425, u'X' },
    { 0x0406, u'I' },
    { 0x0408, u'J' },
    { 0x0405, u'S' },
    { 0x0391, u'A' },
    { 0x0392, u'B' },
    { 0x0395, u'E' },
    { 0x0396, u'Z' },
    { 0x0397, u'H' },
    { 0x0399, u'I' },
    { 0x039A, u'K' },
    { 0x039C, u'M' },
    { 0x039D, u'N' },
    { 0x039F, u'O' },
    { 0x03A1, u'P' },
    { 0x03A4, u'T' },
    { 0x03A5, u'Y' },
    { 0x03A7, u'X' },
    { 0x00B7, u'.' },
    { 0x2022, u'.' },
    { 0x2219, u'.' },
    { 0x2013, u'-' },
    { 0x2014, u'-' },
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class TestHomoglyphs : public QObject
{
    Q_OBJECT

private slots:
    void tablePairs_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("replacement");
        for (const Pair &p : kTable)
            QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(int(p.key), 4, 16, QLatin1Char('0'))))
                << QString(QChar(p.key)) << QString(QChar(p.replacement));
    }
    void tablePairs()
    {
        QFETCH(QString, key);
        QFETCH(QString, replacement);
        QCOMPARE(foldHomoglyphs(key), replacement);
        QCOMPARE(foldHomoglyphsByCharacter(key), replacement);
        QCOMPARE(foldHomoglyphs(u'1' + key + u'2'), u'1' + replacement + u'2');
    }
    void tableSize() { QCOMPARE(std::size(kTable), size_t(34)); }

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
        QTest::newRow("small gamma upper-cased") << s("γ") << s("Γ") << s("γ");
        QTest::newRow("sharp s") << s("ß") << "SS" << s("ß");
        QTest::newRow("middle dot and dashes") << s("3·4–5—6") << "3.4-5-6"
                                               << "3.4-5-6";
        QTest::newRow("bullets") << s("a•b∙c") << "A.B.C"
                                 << "a.b.c";
        QTest::newRow("greek small") << s("αβ") << "AB"
                                     << "ab";
        QTest::newRow("combining mark") << s("А\u0301") << s("А\u0301") << s("А\u0301");
        QTest::newRow("latin untouched") << "Room 12b"
                                         << "ROOM 12B"
                                         << "Room 12b";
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
        std::mt19937 rng(42);
        const char32_t pool[] = { U'a', U'Z', U'0', U'-', U'·', U'ß', U'а', U'А', U'р', U'Ω', U'γ', U'\u0301',
            U'日', U'👍', U'\u200F', U'\u00A0', U'İ', U'ﬁ', U'–', U'Ε', U'ε' };
        for (int i = 0; i < 3000; ++i) {
            QString text;
            const int n = int(rng() % 12);
            for (int j = 0; j < n; ++j) {
                const char32_t c = pool[rng() % std::size(pool)];
                text.append(QString::fromUcs4(&c, 1));
            }
            const QString once = foldHomoglyphs(text);
            QCOMPARE(foldHomoglyphs(once), once);
            const QString byChar = foldHomoglyphsByCharacter(text);
            QCOMPARE(foldHomoglyphsByCharacter(byChar), byChar);
        }
    }
};

QTEST_GUILESS_MAIN(TestHomoglyphs)
#include "tst_homoglyphs.moc"
