// SPDX-License-Identifier: MIT
// The lunch engine on a busy day: the deck rebuilt and filtered for 500 dishes (budget 0.3 ms)
// and the yes voters of one option over 50 members with 40 yes dishes each (budget 0.05 ms).
#include "food/engine/lunchdeck.h"
#include "food/engine/lunchresultqueries.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>

using namespace qvn;

namespace {

// Times the deck rebuild and the voter lookup on records built in memory, with no JSON involved.
// Each benchmark wraps its work in a lambda and runs it twice: first through meanNanos, whose
// result checkBudget holds against a fixed limit, then in the ordinary benchmark loop. The check
// has to come first, because an error raised before the loop keeps the loop from running. The menu
// and the canteen table both take their ids from this count, so every dish's canteen can be found.
constexpr int kCanteens = 8;

QList<DishDTO> menu(int count)
{
    QList<DishDTO> dishes;
    for (int d = 0; d < count; ++d) {
        DishDTO dish;
        dish.id = QStringLiteral("d-%1").arg(d);
        dish.canteenId = QStringLiteral("c-%1").arg(d % kCanteens);
        dish.name = QStringLiteral("Dish number %1").arg(d);
        dish.priceStudentChf = 6.5 + (d % 4) * 0.75;
        dish.vegetarian = d % 2 == 0;
        dish.vegan = d % 4 == 0;
        dish.allergens = { QStringLiteral("Gluten"), QStringLiteral("milk") };
        dishes.append(dish);
    }
    return dishes;
}

QHash<QString, CanteenDTO> canteens()
{
    QHash<QString, CanteenDTO> byId;
    for (int c = 0; c < kCanteens; ++c) {
        CanteenDTO canteen;
        canteen.id = QStringLiteral("c-%1").arg(c);
        canteen.name = QStringLiteral("Canteen %1").arg(c);
        // Canteen c-7 alone is closed, which covers one dish in eight.
        canteen.openNow = c != 7;
        byId.insert(canteen.id, canteen);
    }
    return byId;
}

/// Mean nanoseconds of `fn` over `rounds` calls, the best of five batches: the budget is about
/// the code, not about other work on a shared machine.
template <typename Fn> double meanNanos(int rounds, Fn fn)
{
    // Starting at infinity lets the first batch always become the best so far.
    double best = std::numeric_limits<double>::infinity();
    for (int batch = 0; batch < 5; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            fn();
        // The clock spans the whole batch: 200 calls in 50 ms give a mean of 250,000 ns.
        best = std::min(best, double(timer.nsecsElapsed()) / rounds);
    }
    return best;
}

void checkBudget(benchmark::State &state, double meanNs, double budgetNs, const char *what)
{
    state.counters["budget_ns"] = budgetNs;
    state.counters["checked_ns"] = meanNs;
    // A mean exactly on the budget still passes. The measured value is printed here because the
    // error text holds only the fixed description.
    if (meanNs > budgetNs) {
        std::fprintf(stderr, "%s: %.0f ns\n", what, meanNs);
        state.SkipWithError(what);
    }
}

void BM_RebuildAndDeck500(benchmark::State &state)
{
    const QList<DishDTO> dishes = menu(500);
    const QHash<QString, CanteenDTO> byId = canteens();
    const QHash<QString, FoodCanteenExtra> extras;
    QHash<QString, bool> compatible;
    // Three cases arise among the dishes: d-10 is marked true, d-15 false, and d-11 has no entry
    // at all.
    for (int d = 0; d < 500; d += 5)
        compatible.insert(QStringLiteral("d-%1").arg(d), d % 10 == 0);
    MeDTO me;
    // These share no name with the menu's Gluten and milk, so no dish has an allergen that this
    // person lists.
    me.allergens = QList<QString> { QStringLiteral("Peanut"), QStringLiteral("Sesame") };
    // Menu prices cycle through 6.5, 7.25, 8.0 and 8.75, so one dish in four lies above the cap
    // and one exactly on it.
    me.priceCapChf = 8.0;
    QList<QString> swiped;
    for (int d = 0; d < 100; ++d)
        swiped.append(QStringLiteral("d-%1").arg(d * 3));
    // The fixed seed repeats the same draws in every run. The generator is shared by reference, so
    // successive calls within a run continue the sequence instead of restarting it.
    QRandomGenerator generator(1);
    const LunchRandom random = [&generator](quint32 bound) { return generator.bounded(bound); };
    const auto once = [&] {
        const LunchEligibility rules(byId, extras, compatible, &me);
        const LunchDeckBuild build = buildLunchDeck(dishes, rules, swiped, random);
        benchmark::DoNotOptimize(filterLunchDeck(build.pending, LunchFilters { true, false, true }));
    };
    checkBudget(state, meanNanos(200, once), 300'000, "rebuild and deck of 500 dishes over 0.3 ms");
    for (auto _ : state)
        once();
}
BENCHMARK(BM_RebuildAndDeck500)->Unit(benchmark::kMicrosecond);

void BM_YesUserIds50x40(benchmark::State &state)
{
    const QList<DishDTO> dishes = menu(200);
    const QHash<QString, CanteenDTO> byId = canteens();
    const QHash<QString, FoodCanteenExtra> extras;
    FoodSessionDTO session;
    session.id = QStringLiteral("s");
    for (int m = 0; m < 50; ++m) {
        FoodSessionMemberDTO member;
        member.userId = QStringLiteral("u-%1").arg(m);
        // Forty steps of 5 go round the 200 dishes exactly once, so no member gets a duplicate.
        // Member 1 starts at d-7, reaches d-197 and wraps to d-2.
        for (int y = 0; y < 40; ++y)
            member.yesDishIds.append(QStringLiteral("d-%1").arg((m * 7 + y * 5) % 200));
        session.members.append(member);
    }
    RecommendationOptionDTO option;
    // Every member has five yes dishes in this canteen; for member 0 they are d-35, d-75, d-115,
    // d-155 and d-195.
    option.canteenId = QStringLiteral("c-3"); // no extras: the members decide
    const LunchResultQueries queries(&session, nullptr, dishes, byId, extras);
    const auto once = [&] { benchmark::DoNotOptimize(queries.yesUserIds(option)); };
    checkBudget(state, meanNanos(500, once), 50'000, "yesUserIds over 50 members x 40 yes over 0.05 ms");
    for (auto _ : state)
        once();
}
BENCHMARK(BM_YesUserIds50x40)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
