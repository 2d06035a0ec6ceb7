// SPDX-License-Identifier: MIT
// Reading large group lunch answers: a session of 50 members over 200 dishes (both readings,
// parsing included) and a dishes answer of 500 dishes with their flags. Budget: 3 ms each.
#include "core/types/lunchrecords.h"

#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

// Builds synthetic lunch answers as compact JSON and times how long they take to read. The session
// and dishes bodies share the same canteen and dish builders, and both are made before the timed
// loops, so building them costs no measured time. Parsing does sit inside the loops:
// BM_DecodeSnapshot parses and decodes, while BM_ParseSnapshotOnly only parses a body of the same
// size and content, so the difference between the two is roughly the cost of decoding.
QJsonObject canteen(int c)
{
    return { { "id", QStringLiteral("c-%1").arg(c) }, { "name", QStringLiteral("Canteen %1").arg(c) },
        { "building", "FO" }, { "lon", 8.548 + c * 1e-4 }, { "lat", 47.376 }, { "level", "0" },
        { "level_id", "FO-0" }, { "open_now", true }, { "open_today", true },
        { "today_hours", QJsonArray { QJsonArray { "11:00", "14:00" }, QJsonArray { "17:30", "19:30" } } } };
}

// The remainders mix the flags while keeping them consistent: a vegan dish (multiple of 4) is also
// vegetarian (multiple of 2). Dish 6 with 8 canteens belongs to c-6, costs 7.5, is vegetarian but
// not vegan, and is not compatible because 6 divides by 3. The canteen count is a divisor, so it
// must not be zero.
QJsonObject dish(int d, int canteens)
{
    return { { "id", QStringLiteral("d-%1").arg(d) },
        { "canteen_id", QStringLiteral("c-%1").arg(d % canteens) },
        { "name", QStringLiteral("Dish number %1").arg(d) }, { "description", "With a side salad" },
        { "price_student_chf", 6.5 + (d % 4) * 0.5 },
        { "image_url", QStringLiteral("/media/d-%1.png").arg(d) }, { "vegetarian", d % 2 == 0 },
        { "vegan", d % 4 == 0 }, { "allergens", QJsonArray { "Gluten", "milk" } },
        { "compatible", d % 3 != 0 } };
}

QByteArray sessionAnswer(int members, int dishes)
{
    constexpr int kCanteens = 8;
    QJsonArray memberList;
    for (int m = 0; m < members; ++m) {
        QJsonArray yes;
        // A member likes the dishes of their own parity: with 200 dishes, member 3 gets d-1, d-3
        // up to d-199, which is 100 ids and equals the swiped value of dishes / 2.
        for (int d = m % 2; d < dishes; d += 2)
            yes.append(QStringLiteral("d-%1").arg(d));
        memberList.append(QJsonObject { { "user_id", QStringLiteral("u-%1").arg(m) },
            { "username", QStringLiteral("user%1").arg(m) },
            { "display_name", QStringLiteral("User %1").arg(m) }, { "done", m % 3 == 0 },
            { "swiped", dishes / 2 }, { "total", dishes }, { "yes_dish_ids", yes } });
    }
    QJsonArray liked;
    for (int d = 0; d < dishes; ++d) {
        QJsonArray yes;
        // This mirrors the member loop, so both views of the votes agree: with 50 members, dish 5
        // is liked by u-1, u-3 up to u-49, giving a yes count of 25. Change one parity rule and
        // the other must follow.
        for (int m = d % 2; m < members; m += 2)
            yes.append(QStringLiteral("u-%1").arg(m));
        liked.append(QJsonObject { { "dish", dish(d, kCanteens) }, { "canteen", canteen(d % kCanteens) },
            { "yes_user_ids", yes }, { "super_user_ids", QJsonArray {} }, { "yes", yes.size() },
            { "of", members }, { "leader", d == 0 }, { "walk_min", 3.5 } });
    }
    // Each option lists every member as a yes voter, whatever the parity rule above says. Passing
    // c as the dish number too keeps dish and canteen matched, since c % 8 is c for the options 0
    // to 4 used here.
    const auto option = [&](int c) {
        QJsonArray yes;
        for (int m = 0; m < members; ++m)
            yes.append(QStringLiteral("u-%1").arg(m));
        return QJsonObject { { "canteen", canteen(c) }, { "canteen_id", QStringLiteral("c-%1").arg(c) },
            { "dish", dish(c, kCanteens) }, { "score", 0.8 }, { "kind", "compromise" },
            { "distance_m", 240.0 }, { "duration_s", 185.0 }, { "walk_min", 3.1 }, { "yes_user_ids", yes } };
    };
    QJsonArray runnerUps;
    // Starts at 1 because option 0 is already the top recommendation.
    for (int c = 1; c <= 4; ++c)
        runnerUps.append(option(c));
    const QJsonObject session { { "id", "ls-1" }, { "group_id", "g-1" }, { "status", "open" },
        { "created_by", "u-0" }, { "members", memberList },
        { "me",
            QJsonObject { { "user_id", "u-0" }, { "done", false }, { "swiped_dish_ids", QJsonArray {} },
                { "liked_dish_ids", QJsonArray {} } } },
        { "liked_together", liked },
        { "recommendation", QJsonObject { { "top", option(0) }, { "runner_ups", runnerUps } } } };
    return QJsonDocument(session).toJson(QJsonDocument::Compact);
}

QByteArray dishesAnswer(int count)
{
    QJsonArray dishes;
    for (int d = 0; d < count; ++d)
        dishes.append(dish(d, 8));
    return QJsonDocument(QJsonObject { { "dishes", dishes } }).toJson(QJsonDocument::Compact);
}

void BM_DecodeSnapshot(benchmark::State &state)
{
    const QByteArray body = sessionAnswer(50, 200);
    for (auto _ : state) {
        const FoodSessionSnapshot snapshot = decodeFoodSessionSnapshot(parseJsonBytes(body));
        benchmark::DoNotOptimize(snapshot.extras.likedTogether->size());
    }
    // Reported next to the time, so that a change in the payload can be told from a change in
    // speed.
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);

void BM_ParseSnapshotOnly(benchmark::State &state)
{
    const QByteArray body = sessionAnswer(50, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJsonBytes(body));
}
BENCHMARK(BM_ParseSnapshotOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeDishes(benchmark::State &state)
{
    const QByteArray body = dishesAnswer(500);
    for (auto _ : state) {
        const FoodDishesAnswer answer = decodeFoodDishes(parseJsonBytes(body));
        benchmark::DoNotOptimize(answer.compatible.size());
    }
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_DecodeDishes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
