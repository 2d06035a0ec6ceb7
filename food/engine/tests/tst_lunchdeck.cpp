// SPDX-License-Identifier: MIT
// The deck's pure rules: eligibility precedence, the quick filters, the progress text, the
// rebuild and the shuffle.
#include "food/engine/lunchdeck.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using namespace qvn;

namespace {

// Tests the deck rules on small hand-built records: open canteens, eligible dishes, the quick
// filters, the progress text, the deck build and the shuffle. The helpers set just the fields a
// case needs, and seeded turns a generator into the random source that the shuffle takes. The
// tables for openness and eligibility write absent values as marks such as "-" and "?", which the
// test slots decode into empty optionals, missing hash entries or a null profile. Fixed seeds make
// the random tests repeatable.
DishDTO dish(const QString &id, std::optional<double> price = std::nullopt, bool vegetarian = false,
    bool vegan = false, QList<QString> allergens = {}, const QString &canteen = QStringLiteral("c-open"))
{
    DishDTO d;
    d.id = id;
    d.canteenId = canteen;
    d.priceStudentChf = price;
    d.vegetarian = vegetarian;
    d.vegan = vegan;
    d.allergens = std::move(allergens);
    return d;
}

// Keeps the order of the dishes, so a comparison of ids also checks the sequence.
QStringList ids(const QList<DishDTO> &dishes)
{
    QStringList out;
    for (const DishDTO &d : dishes)
        out << d.id;
    return out;
}

// Without a second argument the canteen has no open flag of its own, which is different from being
// closed.
CanteenDTO canteen(const QString &id, std::optional<bool> openNow = std::nullopt)
{
    CanteenDTO c;
    c.id = id;
    c.name = id;
    c.openNow = openNow;
    return c;
}

// openNow comes before openToday here, although the table texts name today first; swapped
// arguments would still compile.
FoodCanteenExtra extra(const QString &id, std::optional<bool> openNow, std::optional<bool> openToday)
{
    FoodCanteenExtra e;
    e.id = id;
    e.openNow = openNow;
    e.openToday = openToday;
    return e;
}

// The lambda refers to the generator, which must therefore outlive it, and each draw advances that
// generator. The numbers run from 0 up to but not including bound.
LunchRandom seeded(QRandomGenerator &generator)
{
    return [&generator](quint32 bound) { return generator.bounded(bound); };
}

} // namespace

class TestLunchDeck : public QObject
{
    Q_OBJECT
private slots:
    void canteenOpen_data()
    {
        QTest::addColumn<QString>("opening"); // "today:X now:Y", "-" none; values t, f, ? (absent)
        QTest::addColumn<QString>("ownOpenNow"); // t, f, ?, "-" (canteen not listed)
        QTest::addColumn<bool>("open");
        // Today's true stands against two false flags, so the row passes only if today is asked
        // first.
        QTest::newRow("today wins over now") << "today:t now:f"
                                             << "f" << true;
        QTest::newRow("today closed") << "today:f now:t"
                                      << "t" << false;
        // The opening data's now flag counts here, not the canteen's own true one.
        QTest::newRow("now when no today") << "today:? now:f"
                                           << "t" << false;
        QTest::newRow("neither flag: open, own flag ignored") << "today:? now:?"
                                                              << "f" << true;
        QTest::newRow("no extra: own flag") << "-"
                                            << "f" << false;
        QTest::newRow("no extra, no flag") << "-"
                                           << "?" << true;
        // The id is in neither hash, and a canteen nothing is known about has to count as open.
        QTest::newRow("unknown canteen") << "-"
                                         << "-" << true;
    }
    void canteenOpen()
    {
        QFETCH(QString, opening);
        QFETCH(QString, ownOpenNow);
        QFETCH(bool, open);
        // Both branches give an optional bool, so "?" stays an absent flag and does not turn into
        // false.
        const auto flag = [](QStringView v) { return v == u"?" ? std::nullopt : std::optional(v == u"t"); };
        QHash<QString, CanteenDTO> canteens;
        QHash<QString, FoodCanteenExtra> extras;
        if (ownOpenNow != u"-")
            canteens.insert("c", canteen("c", flag(ownOpenNow)));
        if (opening != u"-") {
            // "today:t now:f" splits into "today:t" and "now:f"; dropping 6 and 4 characters
            // leaves "t" and "f".
            const QStringList parts = opening.split(u' ');
            extras.insert("c", extra("c", flag(parts[1].mid(4)), flag(parts[0].mid(6))));
        }
        const QHash<QString, bool> compatible;
        QCOMPARE(LunchEligibility(canteens, extras, compatible, nullptr).isCanteenOpen("c"), open);
    }

    void eligibility_data()
    {
        QTest::addColumn<DishDTO>("candidate");
        QTest::addColumn<QString>("verdict"); // the server's: t, f, "-" none
        QTest::addColumn<QString>("profile"); // vegan, vegetarian, gluten, cap, "-" none
        QTest::addColumn<bool>("eligible");
        QTest::newRow("closed canteen beats a true verdict")
            << dish("d", 5, true, true, {}, "c-closed") << "t"
            << "-" << false;
        // The dish contains what the profile avoids, yet the server's verdict makes it eligible.
        QTest::newRow("true verdict beats the allergen") << dish("d", 5, true, true, { "gluten" }) << "t"
                                                         << "gluten" << true;
        // No profile is passed for this row, so the false verdict alone has to refuse the dish.
        QTest::newRow("false verdict beats the profile") << dish("d", 5, true, true) << "f"
                                                         << "-" << false;
        QTest::newRow("vegan profile, vegetarian dish") << dish("d", 5, true, false) << "-"
                                                        << "vegan" << false;
        QTest::newRow("vegan profile, vegan dish") << dish("d", 5, false, true) << "-"
                                                   << "vegan" << true;
        QTest::newRow("vegetarian profile, meat") << dish("d", 5) << "-"
                                                  << "vegetarian" << false;
        // The dish is flagged vegan but not vegetarian, and vegan has to satisfy a vegetarian all
        // the same.
        QTest::newRow("vegetarian profile, vegan dish") << dish("d", 5, false, true) << "-"
                                                        << "vegetarian" << true;
        // The dish says "gluten" and the profile below says "Gluten", so the match must ignore
        // case.
        QTest::newRow("allergen of other case") << dish("d", 5, false, false, { "gluten" }) << "-"
                                                << "gluten" << false;
        // The cap is 7.5 and inclusive; the next row is only 0.05 above it.
        QTest::newRow("price at the cap") << dish("d", 7.5) << "-"
                                          << "cap" << true;
        QTest::newRow("price above the cap") << dish("d", 7.55) << "-"
                                             << "cap" << false;
        // A missing price does not count as above the profile's cap.
        QTest::newRow("no price under a cap") << dish("d") << "-"
                                              << "cap" << true;
        QTest::newRow("no profile") << dish("d", 99, false, false, { "gluten" }) << "-"
                                    << "-" << true;
        QTest::newRow("unlisted canteen") << dish("d", 5, false, false, {}, "c-unknown") << "-"
                                          << "-" << true;
    }
    void eligibility()
    {
        QFETCH(DishDTO, candidate);
        QFETCH(QString, verdict);
        QFETCH(QString, profile);
        QFETCH(bool, eligible);
        QHash<QString, CanteenDTO> canteens { { "c-open", canteen("c-open") },
            { "c-closed", canteen("c-closed") } };
        // The canteen is open now but not today, so it is closed only because today has priority.
        QHash<QString, FoodCanteenExtra> extras { { "c-closed", extra("c-closed", true, false) } };
        QHash<QString, bool> compatible;
        // Without a verdict the hash gets no entry, which leaves the decision to the profile; an
        // entry with false would refuse the dish.
        if (verdict != u"-")
            compatible.insert(candidate.id, verdict == u"t");
        MeDTO me;
        // At most one diet flag is set; the gluten and cap profiles leave both false, so these
        // rows test one rule at a time.
        me.diet = DietDTO { profile == u"vegetarian", profile == u"vegan" };
        if (profile == u"gluten")
            me.allergens = QList<QString> { "Gluten" };
        if (profile == u"cap")
            me.priceCapChf = 7.5;
        // A null pointer means no profile at all, in which case neither diet, allergens nor price
        // restrict the dish.
        const LunchEligibility rules(canteens, extras, compatible, profile == u"-" ? nullptr : &me);
        QCOMPARE(rules.isEligible(candidate), eligible);
    }

    void filters_data()
    {
        QTest::addColumn<LunchFilters>("filters");
        QTest::addColumn<QStringList>("kept");
        // meat 8.00, vegetarian 8.05, vegan (not flagged vegetarian) 6.5, vegetarian without price
        QTest::newRow("none") << LunchFilters {} << QStringList { "meat", "veggie", "vegan", "noprice" };
        // The third flag is the price cap: 8.00 stays and 8.05 goes. The dish without a price goes
        // too, unlike under the profile's cap above.
        QTest::newRow("price cap") << LunchFilters { false, false, true } << QStringList { "meat", "vegan" };
        QTest::newRow("vegetarian keeps vegan")
            << LunchFilters { true, false, false } << QStringList { "veggie", "vegan", "noprice" };
        // The filters add up, so a dish that is vegetarian but not vegan drops out.
        QTest::newRow("both diets: vegan only")
            << LunchFilters { true, true, false } << QStringList { "vegan" };
        // veggie fails the cap at 8.05, noprice has no price to pass it with, and meat fails the
        // diet.
        QTest::newRow("vegetarian and cap") << LunchFilters { true, false, true } << QStringList { "vegan" };
    }
    void filters()
    {
        QFETCH(LunchFilters, filters);
        QFETCH(QStringList, kept);
        const QList<DishDTO> pending { dish("meat", 8.00), dish("veggie", 8.05, true),
            dish("vegan", 6.5, false, true), dish("noprice", std::nullopt, true) };
        // The comparison includes the order, so filtering must not rearrange the pending dishes.
        QCOMPARE(ids(filterLunchDeck(pending, filters)), kept);
    }

    void progress_data()
    {
        QTest::addColumn<int>("deck");
        QTest::addColumn<int>("swiped");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << 0 << "";
        // The total is the cards left plus the cards swiped, and the position is one past the
        // swiped ones: 5 + 0 gives 1 / 5.
        QTest::newRow("before the first of five") << 5 << 0 << "1 / 5";
        QTest::newRow("last card") << 1 << 4 << "5 / 5";
        // One card left and two swiped make 3 / 3; hidden cards are not part of the total.
        QTest::newRow("filter hid two of three, two swiped") << 1 << 2 << "3 / 3";
        // With no card left the position stops at the total, 4, instead of moving on to 5.
        QTest::newRow("all swiped") << 0 << 4 << "4 / 4";
    }
    void progress()
    {
        QFETCH(int, deck);
        QFETCH(int, swiped);
        QFETCH(QString, text);
        QCOMPARE(lunchProgressText(deck, swiped), text);
    }

    void rebuild()
    {
        const QList<DishDTO> dishes { dish("a", 5), dish("b", 5, false, false, {}, "c-closed"), dish("c", 5),
            dish("d", 5), dish("e", 5) };
        const QHash<QString, CanteenDTO> canteens { { "c-closed", canteen("c-closed") } };
        const QHash<QString, FoodCanteenExtra> extras { { "c-closed",
            extra("c-closed", std::nullopt, false) } };
        const QHash<QString, bool> compatible;
        const LunchEligibility rules(canteens, extras, compatible, nullptr);
        QRandomGenerator generator(7);
        // Of the swiped ids, c is eligible, b belongs to the closed canteen and zz matches no
        // dish. That leaves four eligible dishes, one of them swiped, and a, d and e pending.
        const LunchDeckBuild build = buildLunchDeck(dishes, rules, { "c", "b", "zz" }, seeded(generator));
        QCOMPARE(build.eligibleCount, 4);
        QCOMPARE(build.swipedVisible, 1);
        QStringList pending = ids(build.pending);
        // The pending dishes come in random order, so they are sorted before the comparison.
        pending.sort();
        QCOMPARE(pending, (QStringList { "a", "d", "e" }));
    }

    void shuffleFixedForASeed()
    {
        const QList<DishDTO> dishes { dish("a"), dish("b"), dish("c"), dish("d"), dish("e"), dish("f") };
        // Two generators with equal seeds draw the same numbers, so both shuffles must agree step
        // by step.
        QRandomGenerator first(42);
        QRandomGenerator second(42);
        QList<DishDTO> one = dishes;
        QList<DishDTO> two = dishes;
        shuffleLunchDishes(one, seeded(first));
        shuffleLunchDishes(two, seeded(second));
        QCOMPARE(ids(one), ids(two));
        QVERIFY(ids(one) != ids(dishes)); // for this seed the order changes
    }

    void shuffleIsUniform()
    {
        // 10^5 shuffles of 5: each of the 120 orders expected 833.3 times. The chi-square
        // statistic (119 degrees of freedom) stays below 180 (p ≈ 0.0003) for a fair shuffle;
        // a Sattolo or off-by-one shuffle leaves orders out and lands in the thousands.
        const QList<DishDTO> dishes { dish("a"), dish("b"), dish("c"), dish("d"), dish("e") };
        // One generator serves all runs; a new one with this seed per run would repeat a single
        // order 100 000 times.
        QRandomGenerator generator(2026);
        const LunchRandom random = seeded(generator);
        QHash<QString, int> counts;
        constexpr int kRuns = 100'000;
        for (int run = 0; run < kRuns; ++run) {
            // Each run starts from the same order, so the counts describe one shuffle and not a
            // chain of them.
            QList<DishDTO> deck = dishes;
            shuffleLunchDishes(deck, random);
            // The joined ids, such as "cabde", name the order, and operator[] starts a new key at
            // 0.
            ++counts[ids(deck).join(QString())];
        }
        const double expected = kRuns / 120.0;
        double chiSquare = 0;
        for (int count : std::as_const(counts))
            chiSquare += (count - expected) * (count - expected) / expected;
        // An order with count 0 adds (0 − expected)² / expected, which is expected itself. Such
        // orders have no key in counts, so the loop above misses them.
        chiSquare += (120 - counts.size()) * expected; // orders never drawn
        QVERIFY2(chiSquare < 180, qPrintable(QString::number(chiSquare)));
    }
};

QTEST_GUILESS_MAIN(TestLunchDeck)
#include "tst_lunchdeck.moc"
