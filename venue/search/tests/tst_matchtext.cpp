// SPDX-License-Identifier: MIT
// Text matching of the place search: bounded edit distance, the gram index, normal forms,
// tokens and the two match scores.
#include "venue/search/editdistance.h"
#include "venue/search/fuzzytermindex.h"
#include "venue/search/matchscore.h"
#include "venue/search/searchtext.h"

#include <QTest>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace qvn;

namespace {

// Full-matrix optimal string alignment distance, the reference for the bounded version.
int osaReference(const std::string &a, const std::string &b)
{
    // Cell d[i][j] holds the distance between the first i characters of a and the first j
    // characters of b, so the last cell is the answer.
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    // Against an empty string, a prefix of length i costs i deletions; the top row does the same
    // with insertions.
    for (size_t i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (size_t j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            // Takes the cheapest of deleting from a, inserting from b, and substituting, which is
            // free when the characters are equal.
            d[i][j] = std::min(
                { d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1) });
            // Two crossed neighbours count as one edit: for "ab" and "ba" the cell becomes d[0][0]
            // + 1 = 1 instead of 2. The bounds on i and j keep the -2 indexes inside the matrix. A
            // swapped pair cannot be edited again, so "ca" to "abc" costs 3.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// Both ends of the length range are included, so empty words occur. A small alphabet makes chance
// matches and repeated letters frequent.
std::string randomWord(std::mt19937 &rng, int alphabet, int maxLength)
{
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    std::string s(size_t(length(rng)), 'a');
    for (char &c : s)
        c = char('a' + letter(rng));
    return s;
}

// One random edit of the four kinds the distance counts.
std::string randomEdit(std::mt19937 &rng, std::string s, int alphabet)
{
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    // Replacing needs one character and swapping needs two, so words shorter than two draw just
    // from the first two kinds.
    const int k = s.size() < 2 ? int(std::uniform_int_distribution<int>(0, 1)(rng)) : kind(rng);
    // For an empty word, size() - 1 would wrap around to a huge value, hence the separate upper
    // bound of 0.
    std::uniform_int_distribution<size_t> pos(0, s.empty() ? 0 : s.size() - 1);
    switch (k) {
    case 0: // insertion
        s.insert(s.begin() + ptrdiff_t(std::uniform_int_distribution<size_t>(0, s.size())(rng)),
            char('a' + letter(rng)));
        break;
    case 1: // deletion or substitution
        // An empty word has nothing to erase and stays as it is.
        if (!s.empty())
            s.erase(s.begin() + ptrdiff_t(pos(rng)));
        break;
    case 2:
        // The drawn letter may equal the old one, so an edit moves the word by at most one, not by
        // exactly one.
        s[pos(rng)] = char('a' + letter(rng));
        break;
    default: {
        // Stops at size() - 2 so that i + 1 is still a valid index.
        const size_t i = std::uniform_int_distribution<size_t>(0, s.size() - 2)(rng);
        std::swap(s[i], s[i + 1]);
    }
    }
    return s;
}

} // namespace

// Table tests read their rows from the matching _data function. The random tests compare the
// search code with osaReference or with a second route to the same result, and use fixed seeds so
// that a failing case can be repeated.
class TestMatchText : public QObject
{
    Q_OBJECT

private slots:
    // Here k is the edit budget. A distance above it is reported as k + 1, not as its true value.
    void editDistanceCases_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("expected");
        QTest::newRow("swap") << "ab"
                              << "ba" << 1 << 1;
        // Three insertions are needed, one more than the budget, so the result is 2 + 1 = 3.
        QTest::newRow("length gap") << "abc"
                                    << "abcdef" << 2 << 3;
        QTest::newRow("equal") << "library"
                               << "library" << 2 << 0;
        QTest::newRow("empty") << ""
                               << "ab" << 2 << 2;
        QTest::newRow("both empty") << ""
                                    << "" << 0 << 0;
        // The true distance is 4, but a budget of 1 caps the answer at 2.
        QTest::newRow("row exceeds") << "aaaa"
                                     << "bbbb" << 1 << 2;
        // With no budget the function still tells equal from unequal: 0 or 1.
        QTest::newRow("budget 0 unequal") << "ab12"
                                          << "ab13" << 0 << 1;
    }
    void editDistanceCases()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, k);
        QFETCH(int, expected);
        QCOMPARE(boundedEditDistance(a.toStdString(), b.toStdString(), k), expected);
    }

    // The bounded distance equals min(OSA, k + 1) on random short words over small alphabets
    // (small alphabets force swaps and repeated letters).
    void editDistanceMatchesReference()
    {
        std::mt19937 rng(20261212);
        int checked = 0;
        for (int alphabet = 2; alphabet <= 4; ++alphabet) {
            // Three alphabets times 40000 rounds make 120000 comparisons, above the floor checked
            // at the end.
            for (int i = 0; i < 40000; ++i) {
                const std::string a = randomWord(rng, alphabet, 9);
                // Odd rounds take two independent words; even rounds change a by up to two edits,
                // which yields close pairs that stay within many of the budgets.
                const std::string b = (i % 2) ? randomWord(rng, alphabet, 9)
                                              : randomEdit(rng, randomEdit(rng, a, alphabet), alphabet);
                // Budgets run from 0 to 4.
                const int k = int(rng() % 5);
                const int expected = std::min(osaReference(a, b), k + 1);
                const int got = boundedEditDistance(a, b, k);
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 / %2 k=%3: %4 != %5")
                                         .arg(QString::fromStdString(a), QString::fromStdString(b))
                                         .arg(k)
                                         .arg(got)
                                         .arg(expected)));
                ++checked;
            }
        }
        // Long strings take the heap path.
        const std::string longA(100, 'x');
        std::string longB = longA;
        // One substitution in the middle of 100 equal characters must give exactly 1.
        longB[50] = 'y';
        QCOMPARE(boundedEditDistance(longA, longB, 2), 1);
        // Guards against loops that were shortened until they prove little.
        QVERIFY(checked >= 100000);
    }

    // Every term within k edits is found whenever the gram bound can admit it.
    void gramIndexHasNoFalseNegatives()
    {
        std::mt19937 rng(7);
        for (int round = 0; round < 300; ++round) {
            // The alphabet size cycles through 3, 4 and 5.
            const int alphabet = 3 + round % 3;
            std::vector<std::string> terms;
            // Words may repeat or be empty, so the checks below identify terms by index, not by
            // text.
            for (int i = 0; i < 60; ++i)
                terms.push_back(randomWord(rng, alphabet, 10));
            const FuzzyTermIndex index = FuzzyTermIndex::build(terms);
            for (int j = 0; j < 20; ++j) {
                std::string query = terms[rng() % terms.size()];
                // Applies none, one or two edits to a known term, so that queries have near
                // matches in the list.
                for (int e = int(rng() % 3); e > 0; --e)
                    query = randomEdit(rng, query, alphabet);
                const int k = 1 + int(rng() % 2);
                // A swap of two neighbours touches up to four three-character grams, the most a
                // single edit can damage. Sharing a gram is therefore certain only with more than
                // 4k of them: at least 5 for k = 1 and 9 for k = 2. Shorter queries are skipped.
                if (int(FuzzyTermIndex::grams(query).size()) - 4 * k < 1)
                    continue;
                // The limit is far above the 60 terms, so no match can be cut from the list.
                const auto found = index.search(query, k, 1 << 30);
                for (size_t t = 0; t < terms.size(); ++t) {
                    const int d = osaReference(query, terms[t]);
                    const bool listed = std::any_of(
                        found.begin(), found.end(), [&](const auto &m) { return m.term == int(t); });
                    // Fails in both directions: a near term that is not listed, and a listed term
                    // that is too far away.
                    if ((d <= k) != listed)
                        QFAIL(qPrintable(
                            QStringLiteral("query %1 term %2 d=%3 k=%4 listed=%5")
                                .arg(QString::fromStdString(query), QString::fromStdString(terms[t]))
                                .arg(d)
                                .arg(k)
                                .arg(listed)));
                    if (listed) {
                        const auto m = std::find_if(
                            found.begin(), found.end(), [&](const auto &m) { return m.term == int(t); });
                        // The reported distance must be the exact one, not just some value within
                        // the budget.
                        QCOMPARE(m->distance, d);
                    }
                }
            }
        }
    }

    void gramIndexEdges()
    {
        // Positions matter below: AB13 is term 0, AB12 is term 1 and XY99 is term 2.
        const FuzzyTermIndex index = FuzzyTermIndex::build({ "AB13", "AB12", "XY99" });
        // A budget of 0 yields nothing, even for a term that is in the index.
        QVERIFY(index.search("AB12", 0, 10).empty());
        QVERIFY(index.search("A", 2, 10).empty()); // one scalar: no grams
        QCOMPARE(FuzzyTermIndex::grams("A").size(), size_t(0));
        // The "#" marks the start of the word, which gives a two-character word its single gram.
        QCOMPARE(FuzzyTermIndex::grams("AB"), (std::set<std::string> { "#AB" }));
        // Grams count characters, not bytes; "é" takes two bytes in UTF-8 but fills one place.
        QCOMPARE(FuzzyTermIndex::grams("é1"), (std::set<std::string> { "#é1" }));
        // "AB11" shares #AB, AB1 with both AB13 and AB12: equal counts, lower term index first.
        const auto one = index.search("AB11", 1, 1);
        // A limit of 1 cuts the list after the first of two equally good terms.
        QCOMPARE(one.size(), size_t(1));
        QCOMPARE(one[0].term, 0);
        const auto both = index.search("AB11", 1, 10);
        QCOMPARE(both.size(), size_t(2));
        QCOMPARE(both[1].term, 1);
        // Walk order is by shared grams, not by distance: "AB12" itself comes first.
        const auto exact = index.search("AB12", 1, 10);
        // The query shares #AB, AB1 and B12 with term 1 but just two grams with term 0, so term 1
        // leads despite its higher index. The pair is term index, then distance.
        QCOMPARE(exact.front(), (FuzzyTermIndex::Match { 1, 0 }));
    }

    void normalizeCodeTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Dropping the spaces gives ABF007. Both zeros come after F with a digit behind them, so
        // both go.
        QTest::newRow("spaces and zeros") << "ab f 007"
                                          << "ABF7";
        // The byte before the zero is a dot, not a letter, so the zero stays.
        QTest::newRow("dots keep zero") << "ab.f.07"
                                        << "AB.F.07";
        // The start of the code counts like a letter, so leading zeros are padding here too.
        QTest::newRow("only zeros before") << "007"
                                           << "7";
        // Both zeros follow a 1, which makes them part of the number.
        QTest::newRow("trailing zeros") << "100"
                                        << "100";
        QTest::newRow("dash") << "ab-f 12"
                              << "ABF12";
        QTest::newRow("zero after digit") << "a105"
                                          << "A105";
        QTest::newRow("lone zero") << "F0"
                                   << "F0";
        // The first zero has a digit after it and is dropped; the second has none and stays.
        QTest::newRow("zeros then zero") << "A00"
                                         << "A0";
        QTest::newRow("accents") << "Café 1"
                                 << "CAFE1";
        // Compatibility decomposition maps full-width letters and digits to ASCII before the
        // filter runs.
        QTest::newRow("full width") << QString::fromUtf8("ＡＢ１２") << "AB12";
        QTest::newRow("sharp s") << QString::fromUtf8("Straße") << "STRASSE";
        // The two letters are Cyrillic. This normal form does not map look-alikes, so they are
        // dropped and just the digits remain.
        QTest::newRow("cyrillic dropped") << QString::fromUtf8("АВ12") << "12";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizeCodeTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(normalizeCode(text)), expected);
    }

    void looksLikeRoomCodeTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("ab12") << "ab12" << true;
        QTest::newRow("digits only") << "1234" << false;
        QTest::newRow("too short") << "ab" << false;
        QTest::newRow("letters only") << "abc" << false;
        // Thirteen letters and one digit sit exactly on the upper limit; the next row goes one
        // over.
        QTest::newRow("14 bytes") << "ABCDEFGHIJKLM1" << true;
        QTest::newRow("15 bytes") << "ABCDEFGHIJKLMN1" << false;
        // Without its dot the code is A1, two bytes long and below the minimum of 3.
        QTest::newRow("dots do not count") << "a.1" << false;
        // Twenty bytes with dots, but 14 without them, so it still passes.
        QTest::newRow("dots do not count long") << "AB.CD.EF.GH.IJ.KL.M1" << true;
        QTest::newRow("spaced") << "km f 33" << true;
    }
    void looksLikeRoomCodeTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(looksLikeRoomCode(text), expected);
    }

    void searchTokensTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sharp s") << QString::fromUtf8("Straße 12b") << QStringList { "strasse", "12b" };
        QTest::newRow("accent dash") << QString::fromUtf8("Café-Nord") << QStringList { "cafe", "nord" };
        QTest::newRow("ligature") << QString::fromUtf8("ﬁle") << QStringList { "file" };
        // The non-Latin characters vanish from the output but still split the text, so the result
        // is not "abcd".
        QTest::newRow("non-latin separates") << QString::fromUtf8("ab日本cd") << QStringList { "ab", "cd" };
        // Separators alone give an empty list, not a list with an empty token.
        QTest::newRow("empty") << "  " << QStringList {};
    }
    void searchTokensTable()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const auto &t : searchTokens(text))
            got.append(QString::fromStdString(t));
        QCOMPARE(got, expected);
    }

    void tokenMatchCostTable_data()
    {
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("d");
        QTest::addColumn<int>("expected"); // -1: no match
        QTest::newRow("prefix") << "lib"
                                << "library" << 0;
        QTest::newRow("typo") << "libary"
                              << "library" << 1;
        QTest::newRow("two bytes prefix") << "li"
                                          << "library" << 0;
        // Two-byte queries match by prefix alone: "lx" is one edit from the prefix "li" and still
        // fails.
        QTest::newRow("two bytes no prefix") << "lx"
                                             << "library" << -1;
        // At three bytes a typo is compared with the whole word. "lbr" is one edit from the prefix
        // "libr", yet it does not match.
        QTest::newRow("three bytes whole word only") << "lbr"
                                                     << "library" << -1;
        QTest::newRow("three bytes one edit") << "cat"
                                              << "cut" << 1;
        // A longer query may have a typo inside a prefix: "libr4" is one substitution away from
        // "libra".
        QTest::newRow("cut prefix window") << "libr4"
                                           << "library" << 1;
        // Swapping the neighbours "ni" costs one edit, not two.
        QTest::newRow("budget 2") << "buildnig"
                                  << "building" << 1;
        // Two separate swaps, "iu" and "ni", add up to 2.
        QTest::newRow("two edits long") << "biuldnig"
                                        << "building" << 2;
        QTest::newRow("far") << "zzzzzz"
                             << "library" << -1;
    }
    void tokenMatchCostTable()
    {
        QFETCH(QString, q);
        QFETCH(QString, d);
        QFETCH(int, expected);
        const auto cost = tokenMatchCost(q.toStdString(), d.toStdString());
        // An empty optional means no match and is mapped to -1, a value that no cost in the table
        // has.
        QCOMPARE(cost.value_or(-1), expected);
    }

    void splitCompound()
    {
        QVERIFY(isSplitCompound("mainbuilding", { "main", "building" }));
        // The last word may be cut short, so a compound matches while it is still being typed.
        QVERIFY(isSplitCompound("mainbu", { "main", "building" }));
        // The words must appear in the same order as in the compound.
        QVERIFY(!isSplitCompound("mainbuilding", { "building", "main" }));
        QVERIFY(!isSplitCompound("main", { "ma", "in" })); // 4 characters or fewer
        // A single word is not a compound, even when it equals the query.
        QVERIFY(!isSplitCompound("mainbuilding", { "mainbuilding" }));
    }

    // The expected scores fit 20 for a clean match, less 4 for each point of token cost.
    void textMatchScoreTable_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("prefixes") << "main lib"
                                  << "Main Library" << 20;
        // A compound written as one word scores like a match with one typo.
        QTest::newRow("split compound") << "mainbuilding"
                                        << "Main Building" << 16;
        // One query word without a partner brings the score to 0, however well the others match.
        QTest::newRow("unmatched word") << "main xyz"
                                        << "Main Library" << 0;
        QTest::newRow("one typo") << "libary"
                                  << "Main Library" << 16;
        // Costs of 2 and 1 add up to 3, giving 20 - 12 = 8. The words stand in the opposite order
        // in the text, which costs nothing.
        QTest::newRow("cost 3") << "biuldnig libary"
                                << "Library Building" << 8;
        // The costs are 2, 1 and 1, so 20 - 16 leaves 4.
        QTest::newRow("floor at 4") << "biuldnig libary mian"
                                    << "Main Library Building" << 4;
        // The query has no tokens, which counts as no match rather than a perfect one.
        QTest::newRow("empty query") << "--"
                                     << "Main Library" << 0;
        QTest::newRow("accents") << QString::fromUtf8("cafe nörd") << QString::fromUtf8("Café Nord") << 20;
    }
    void textMatchScoreTable()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(textMatchScore(query, text), expected);
    }

    void codeMatchScoreTable_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<int>("expected");
        // The best candidate decides, not the first: the form without dots is worth 90, but the
        // exact one behind it gives 100.
        QTest::newRow("exact after a 90") << "ab.f.12" << QStringList { "ABF12", "AB.F.12" } << 100;
        QTest::newRow("dots ignored") << "ab.f.12" << QStringList { "ABF12" } << 90;
        // Both sides are normalised first, so "AB 13" is compared as AB13, one substitution away.
        QTest::newRow("one edit") << "AB12" << QStringList { "AB 13" } << 22;
        // Swapping 2 and 3 and adding X makes two edits.
        QTest::newRow("two edits") << "ABF123" << QStringList { "ABF132X" } << 14;
        QTest::newRow("three edits") << "ABF123" << QStringList { "XYF321" } << 0;
        // The query has no digit, so an identical candidate still scores 0.
        QTest::newRow("not a code") << "library" << QStringList { "library" } << 0;
        // The first two candidates normalise to nothing and must not stop the search before "ab
        // 12" is reached.
        QTest::newRow("empty candidate skipped") << "AB12" << QStringList { "", "--", "ab 12" } << 100;
        // The padding zero after F disappears from the query, which makes the codes equal.
        QTest::newRow("zero padding") << "km f 033" << QStringList { "KMF33" } << 100;
    }
    void codeMatchScoreTable()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, candidates);
        QFETCH(int, expected);
        QCOMPARE(codeMatchScore(query, candidates), expected);
    }

    // The ASCII shortcuts give what ICU gives: one character per byte except CR LF.
    void asciiShortcuts()
    {
        std::mt19937 rng(3);
        // Both CR and LF are in the pool so that the two-unit cluster turns up by chance. The draw
        // below leaves out the terminating zero byte.
        const char pool[] = "aZ09 .-\r\n\t%_";
        for (int i = 0; i < 2000; ++i) {
            QString text;
            for (int n = int(rng() % 10); n > 0; --n)
                text.append(QLatin1Char(pool[rng() % (sizeof(pool) - 1)]));
            // graphemes has no ASCII shortcut, so this sets the quick count against the break
            // iterator.
            QCOMPARE(graphemeCount(text), qsizetype(graphemes(text).size()));
            QCOMPARE(searchFold(text), text.toLower());
            QCOMPARE(upperCaseFull(text), text.toUpper());
        }
        QCOMPARE(graphemeCount("a\r\nb"), 3);
    }

    void folds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("caseDiacritic");
        QTest::newRow("accent") << QString::fromUtf8("Café") << "cafe"
                                << "cafe";
        // Text that arrives already decomposed must give the same result as the precomposed
        // spelling above.
        QTest::newRow("combining") << QString::fromUtf8("Cafe\u0301") << "cafe"
                                   << "cafe";
        // Just searchFold expands "ß"; the other fold keeps it as a letter of its own.
        QTest::newRow("sharp s") << QString::fromUtf8("Maß") << "mass" << QString::fromUtf8("maß");
        // The ligature has a compatibility decomposition but no canonical one, so NFKD splits it
        // and NFD does not.
        QTest::newRow("ligature") << QString::fromUtf8("ﬁ") << "fi" << QString::fromUtf8("ﬁ");
        // The stroke is part of the letter, not a combining mark, so both folds change just the
        // case.
        QTest::newRow("o stroke") << QString::fromUtf8("Ø") << QString::fromUtf8("ø")
                                  << QString::fromUtf8("ø");
        // Full lower-casing gives "i" plus a combining dot above, and dropping marks then removes
        // the dot.
        QTest::newRow("dotted I") << QString::fromUtf8("İ") << "i"
                                  << "i";
    }
    void folds()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, caseDiacritic);
        QCOMPARE(searchFold(text), search);
        QCOMPARE(caseDiacriticFold(text), caseDiacritic);
    }
};

QTEST_GUILESS_MAIN(TestMatchText)
#include "tst_matchtext.moc"
