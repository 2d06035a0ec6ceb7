// SPDX-License-Identifier: MIT
// Symbol placement over measured boxes: shown boxes never overlap, every hidden box overlaps one
// shown before it, the grid index answers exactly as testing every pair, and the sort key,
// avoid-edges, allow-overlap, ignore-placement and optional rules.
#include "platform/mapstyle/symbolplacement.h"

#include <QtTest>
#include <cmath>
#include <numeric>
#include <random>

using namespace qvn::mapstyle;

namespace {

// Runs SymbolPlacement::place on labels inside one fixed view and reads back, per input index,
// whether the text and the icon were shown. The large tests draw labels from a seeded generator
// and compare the answer with a second way of computing it: a greedy pass written out in the test,
// or the pairwise index. The rule tests build one to three candidates by hand with box and text,
// laid out so that a single rule decides the result. Each test makes its own labels, so no state
// passes from one to another.
const QRectF kView(0, 0, 1000, 800);

// With the default size, box(100, 100) covers x 100 to 140 and y 100 to 112; several tests count
// on these extents for their overlaps. Padding and flags keep the defaults of SymbolBox.
SymbolBox box(double x, double y, double w = 40, double h = 12)
{
    return SymbolBox { QRectF(x, y, w, h) };
}

// Sets the text part and the sort key only, so the candidate has no icon unless a test adds one.
SymbolCandidate text(const SymbolBox &b, double sortKey = 0)
{
    SymbolCandidate c;
    c.text = b;
    c.sortKey = sortKey;
    return c;
}

// Grows the box by its padding on all four sides: a 40 by 12 box at (10, 10) with padding 2
// becomes 44 by 16 at (8, 8). Overlaps are judged on this larger rectangle.
QRectF padded(const SymbolBox &b)
{
    return b.rect.adjusted(-b.padding, -b.padding, b.padding, b.padding);
}

// How the sort keys of random labels are drawn.
enum class Keys {
    few, ///< a handful of values, many labels each
    spread, ///< all different, over a wide range
    extreme, ///< infinities, NaN, the ends of the double range, signed zeros, tiny values
};

// With Keys::few, half the draws are 0 and the rest round to a whole number from -5 to 5, so more
// than half of the labels tie on 0 and input order matters. Keys::extreme mixes the special values
// half and half with ordinary wide ones, so both kinds meet in one sort.
double randomKey(std::mt19937 &rng, Keys keys)
{
    std::uniform_real_distribution<double> small(-5, 5), wide(-2e4, -1e2);
    std::bernoulli_distribution half(0.5);
    switch (keys) {
    case Keys::few:
        return half(rng) ? std::round(small(rng)) : 0;
    case Keys::spread:
        return wide(rng);
    case Keys::extreme: {
        // 1.0 and 1.0 + 1e-15 are different doubles but the same float, and 5e-324 becomes zero as
        // a float, so these keys need comparing in full double precision.
        static const double values[]
            = { qInf(), -qInf(), qQNaN(), 1.7e308, -1.7e308, 0.0, -0.0, 5e-324, -5e-324, 1.0, 1.0 + 1e-15 };
        const std::size_t count = std::size(values);
        return half(rng) ? values[std::uniform_int_distribution<std::size_t>(0, count - 1)(rng)] : wide(rng);
    }
    }
    // Reached only when keys holds none of the enumerators.
    return 0;
}

// Positions run 50 beyond the view on each side, so some boxes cross an edge or lie wholly
// outside. Without withFlags the labels differ only in rectangle, padding and sort key, which the
// greedy check in shownBoxesNeverOverlap relies on.
std::vector<SymbolCandidate> randomLabels(std::mt19937 &rng, int count, bool withFlags, Keys keys = Keys::few)
{
    std::uniform_real_distribution<double> x(-50, 1050), y(-50, 850), w(10, 120), h(8, 24), pad(0, 6);
    std::bernoulli_distribution rare(0.1), half(0.5);
    std::vector<SymbolCandidate> labels;
    for (int i = 0; i < count; ++i) {
        SymbolCandidate c;
        SymbolBox t { QRectF(x(rng), y(rng), w(rng), h(rng)), pad(rng) };
        c.sortKey = randomKey(rng, keys);
        c.avoidEdges = withFlags && rare(rng);
        if (withFlags) {
            t.allowOverlap = rare(rng);
            t.ignorePlacement = rare(rng);
            t.optional = rare(rng);
            if (half(rng)) {
                // The icon ends 2 to the left of the text and has padding 2, so its padded box
                // reaches the text's left edge and overlaps the text's own padding. Placement thus
                // also meets labels whose two parts overlap each other.
                SymbolBox icon { QRectF(t.rect.left() - 16, t.rect.top(), 14, 14), 2, rare(rng), rare(rng),
                    rare(rng) };
                c.icon = icon;
            }
        }
        c.text = t;
        labels.push_back(c);
    }
    return labels;
}

} // namespace

// Qt Test calls a slot once for each row that its _data partner adds, and QFETCH reads the row's
// values by column name, so names and types must match in both.
class TestSymbolPlacement : public QObject
{
    Q_OBJECT
private slots:
    void shownBoxesNeverOverlap_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<Keys>("keys");
        for (unsigned seed : { 1u, 2u, 3u })
            QTest::addRow("seed %u, few keys", seed) << seed << Keys::few;
        for (unsigned seed : { 4u, 5u })
            QTest::addRow("seed %u, spread keys", seed) << seed << Keys::spread;
        for (unsigned seed : { 6u, 7u })
            QTest::addRow("seed %u, extreme keys", seed) << seed << Keys::extreme;
    }

    // Works out the expected result by brute force: walk the labels in placement order and compare
    // each with the ones already shown, about 320,000 pairs for 800 labels. The labels carry no
    // flags, because allow-overlap or avoid-edges would break the plain rule that a label is shown
    // exactly when nothing blocks it.
    void shownBoxesNeverOverlap()
    {
        QFETCH(unsigned, seed);
        QFETCH(Keys, keys);
        std::mt19937 rng(seed);
        const std::vector<SymbolCandidate> labels = randomLabels(rng, 800, false, keys);
        const auto results = SymbolPlacement::place(labels, { kView });
        // Placement order: ascending sort key (NaN as +infinity), ties as given.
        const auto key
            = [&labels](std::size_t i) { return std::isnan(labels[i].sortKey) ? qInf() : labels[i].sortKey; };
        std::vector<std::size_t> order(labels.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        // The sort must be stable so that equal keys keep their input order. The key function
        // replaces NaN because NaN compares false with everything, which would break the strict
        // weak ordering that std::stable_sort requires.
        std::stable_sort(
            order.begin(), order.end(), [&key](std::size_t a, std::size_t b) { return key(a) < key(b); });
        int shown = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t i = order[k];
            const QRectF mine = padded(*labels[i].text);
            bool blocked = false;
            // Only earlier labels that were shown can block; a hidden label takes up no space.
            for (std::size_t m = 0; m < k; ++m) {
                const std::size_t j = order[m];
                if (!results[j].text)
                    continue;
                // QRectF::intersects is false for rectangles that merely share an edge, so labels
                // that touch exactly count as clear of each other.
                const bool overlap = mine.intersects(padded(*labels[j].text));
                QVERIFY2(!(results[i].text && overlap), "two shown labels overlap");
                blocked = blocked || overlap;
            }
            // Nothing is hidden without a reason: a hidden label overlaps one shown before it.
            QCOMPARE(results[i].text, !blocked);
            shown += results[i].text ? 1 : 0;
        }
        QVERIFY(shown > 50 && shown < 800); // the case is dense enough to mean something
    }

    // Cell 8 is narrower than any random label, which is at least 10 wide, so boxes span several
    // cells. Cell 1000 is as wide as the view, so many labels crowd into the same cell.
    void gridEqualsPairwise_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("cellSize");
        for (unsigned seed : { 11u, 12u, 13u })
            for (double cell : { 8.0, 64.0, 1000.0 })
                QTest::addRow("seed %u cell %g", seed, cell) << seed << cell;
    }

    // Both calls get the same labels and options except for the index, so a difference can come
    // only from how candidates for overlap are looked up. All flags are in play here, unlike in
    // shownBoxesNeverOverlap.
    void gridEqualsPairwise()
    {
        QFETCH(unsigned, seed);
        QFETCH(double, cellSize);
        std::mt19937 rng(seed);
        const std::vector<SymbolCandidate> labels = randomLabels(rng, 1500, true);
        const auto grid = SymbolPlacement::place(labels, { kView, cellSize, SymbolPlacement::Index::grid });
        const auto pairwise
            = SymbolPlacement::place(labels, { kView, cellSize, SymbolPlacement::Index::pairwise });
        QVERIFY(grid == pairwise);
    }

    void sortKeyDecides_data()
    {
        QTest::addColumn<double>("firstKey");
        QTest::addColumn<double>("secondKey");
        QTest::addColumn<bool>("firstShown");
        QTest::newRow("smaller key first in input") << -500.0 << -100.0 << true;
        QTest::newRow("smaller key second in input") << -100.0 << -500.0 << false;
        QTest::newRow("equal keys: input order") << 0.0 << 0.0 << true;
        QTest::newRow("minus and plus zero: input order") << -0.0 << 0.0 << true;
        // Keys that differ by less than a float can tell apart still order exactly.
        QTest::newRow("keys a hair apart, smaller second") << 1.0 + 1e-12 << 1.0 << false;
        QTest::newRow("keys a hair apart, smaller first") << -1e-300 << 1e-300 << true;
        QTest::newRow("not a number goes last") << qQNaN() << 1e300 << false;
        // NaN counts as infinity, so this is a tie and input order decides; with NaN given first,
        // its label would be the one shown.
        QTest::newRow("infinity before not a number") << qInf() << qQNaN() << true;
        // As floats both keys would become infinity and tie, which would show the first label. The
        // expected false therefore needs a comparison in double.
        QTest::newRow("beyond float range") << 1e300 << 1e299 << false;
    }

    // The boxes span x 100 to 140 and 110 to 150, y 100 to 112 and 104 to 116. They share an area
    // of 30 by 8, so exactly one of them can be shown.
    void sortKeyDecides()
    {
        QFETCH(double, firstKey);
        QFETCH(double, secondKey);
        QFETCH(bool, firstShown);
        // Two building names on the same spot; the larger building (smaller key) wins.
        const auto results = SymbolPlacement::place(
            { text(box(100, 100), firstKey), text(box(110, 104), secondKey) }, { kView });
        QCOMPARE(results[0].text, firstShown);
        QCOMPARE(results[1].text, !firstShown);
    }

    void avoidEdges_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("padding");
        QTest::addColumn<bool>("avoidEdges");
        QTest::addColumn<bool>("shown");
        QTest::newRow("inside") << QRectF(10, 10, 40, 12) << 2.0 << true << true;
        // The right side lies at 980 + 40 = 1020, past the view's 1000.
        QTest::newRow("crossing the right edge") << QRectF(980, 10, 40, 12) << 0.0 << true << false;
        QTest::newRow("crossing, edges not avoided") << QRectF(980, 10, 40, 12) << 0.0 << false << true;
        // The box itself starts at x 1, but padding 2 moves its left side to -1.
        QTest::newRow("only the padding crosses") << QRectF(1, 10, 40, 12) << 2.0 << true << false;
        // 960 + 40 = 1000 and 788 + 12 = 800: a box that ends exactly on the edges still counts as
        // inside.
        QTest::newRow("touching the edge from inside") << QRectF(960, 788, 40, 12) << 0.0 << true << true;
    }

    // Places a single candidate, so only the edge rule can hide it.
    void avoidEdges()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, padding);
        QFETCH(bool, avoidEdges);
        QFETCH(bool, shown);
        SymbolCandidate c = text(SymbolBox { rect, padding });
        c.avoidEdges = avoidEdges;
        QCOMPARE(SymbolPlacement::place({ c }, { kView }).front().text, shown);
    }

    // A first symbol, then a second one overlapping it, under the per-part settings.
    void overlapRules_data()
    {
        QTest::addColumn<bool>("firstIgnores");
        QTest::addColumn<bool>("textAllows");
        QTest::addColumn<bool>("withIcon"); // the second symbol has an icon clear of the first
        QTest::addColumn<bool>("textOptional");
        QTest::addColumn<bool>("iconOptional");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("icon");

        QTest::newRow("text collides") << false << false << false << false << false << false << false;
        QTest::newRow("allow-overlap") << false << true << false << false << false << true << false;
        QTest::newRow("first ignores placement") << true << false << false << false << false << true << false;
        // The icon is free, yet it is hidden with the colliding text because that text is not
        // optional.
        QTest::newRow("icon and text go together")
            << false << false << true << false << false << false << false;
        QTest::newRow("optional text: icon alone")
            << false << false << true << true << false << false << true;
        // What counts is whether the part that collides is optional. Here the text collides and is
        // required, so both parts go.
        QTest::newRow("optional icon does not save the text")
            << false << false << true << false << true << false << false;
        QTest::newRow("allow-overlap with icon") << false << true << true << false << false << true << true;
    }

    void overlapRules()
    {
        QFETCH(bool, firstIgnores);
        QFETCH(bool, textAllows);
        QFETCH(bool, withIcon);
        QFETCH(bool, textOptional);
        QFETCH(bool, iconOptional);
        // This local hides the helper of the same name, which is why the call below is written
        // ::text.
        QFETCH(bool, text);
        QFETCH(bool, icon);
        SymbolBox blocker = box(100, 100, 80, 20);
        blocker.ignorePlacement = firstIgnores;
        SymbolCandidate second;
        // Covers x 150 to 230 and y 110 to 130, overlapping the blocker (100 to 180, 100 to 120)
        // by 30 by 10.
        second.text = box(150, 110, 80, 20);
        second.text->allowOverlap = textAllows;
        second.text->optional = textOptional;
        if (withIcon) {
            second.icon = box(300, 300, 16, 16);
            second.icon->optional = iconOptional;
        }
        const auto results = SymbolPlacement::place({ ::text(blocker), second }, { kView });
        // Both sort keys are equal, so the blocker is placed first and nothing can be in its way.
        QVERIFY(results[0].text);
        QCOMPARE(results[1].text, text);
        QCOMPARE(results[1].icon, icon);
    }

    // A shown part that ignores placement does not block, one that does not ignore it blocks,
    // even when it was itself shown by allow-overlap.
    void allowOverlapStillBlocks()
    {
        SymbolCandidate a = text(box(100, 100));
        SymbolCandidate b = text(box(110, 100));
        b.text->allowOverlap = true;
        // Starts at x 140, just where a ends, while b reaches 150 and overlaps it by 10.
        SymbolCandidate c = text(box(140, 100));
        const auto results = SymbolPlacement::place({ a, b, c }, { kView });
        QVERIFY(results[0].text && results[1].text);
        QVERIFY(!results[2].text); // clear of a, but b is in its way
    }

    void brokenBoxesAreNotShown_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("empty") << QRectF(10, 10, 0, 12);
        QTest::newRow("negative") << QRectF(10, 10, -40, 12);
        QTest::newRow("not a number") << QRectF(qQNaN(), 10, 40, 12);
        QTest::newRow("infinite") << QRectF(10, 10, qInf(), 12);
        // Spans -1e308 to 7e307 on both axes: all values stay finite, and the box covers the whole
        // view.
        QTest::newRow("huge") << QRectF(-1e308, -1e308, 1.7e308, 1.7e308);
    }

    // The second label, at (500, 500), shows whether the first box took up space: a broken box
    // must leave it visible, while the huge one covers and hides it.
    void brokenBoxesAreNotShown()
    {
        QFETCH(QRectF, rect);
        SymbolCandidate broken = text(SymbolBox { rect });
        const auto results = SymbolPlacement::place({ broken, text(box(500, 500)) }, { kView });
        const bool huge = qIsFinite(rect.width()) && rect.width() > 1e300;
        QCOMPARE(results[0].text, huge); // a finite huge box is a box, the rest are not
        QCOMPARE(results[1].text, !huge);
    }
};

// QRectF belongs to QtCore, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestSymbolPlacement)
#include "tst_symbolplacement.moc"
