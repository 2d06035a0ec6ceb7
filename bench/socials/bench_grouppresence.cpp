// SPDX-License-Identifier: MIT
// The group page's figures. Budgets: who of 200 members is where among 500 shared positions
// ≤ 0.2 ms; the crew's verdict over 1,000 past lunches ≤ 0.1 ms.
#include "socials/rules/grouppresence.h"

#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

// Times two independent calculations for a group: its presence from shared positions, and a
// verdict from its past lunches. Each benchmark prepares its input before the loop, so only the
// calculation is measured. The presence input carries its own fixed time, so the ages of the
// positions do not change between runs.
const QDateTime kNow(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);

GroupPresence::Inputs crowd(int members, int positions)
{
    GroupPresence::Inputs inputs;
    for (int i = 0; i < members; ++i)
        inputs.memberIds.append(QStringLiteral("u-%1").arg(i));
    // Positions use the same ids as members, so with 200 members and 500 positions, u-200 to u-499
    // belong to nobody in the group.
    for (int i = 0; i < positions; ++i) {
        FriendLocation fix;
        fix.userId = QStringLiteral("u-%1").arg(i);
        fix.lon = 8.51 + (i % 17) * 1e-4;
        fix.lat = 47.375 + (i % 13) * 1e-4;
        // Every third position has coordinates but no building.
        if (i % 3 != 0)
            fix.building = QStringLiteral("B%1").arg(i % 9);
        fix.timestamp = kNow.addSecs(-(i % 1200));
        inputs.positions.insert(fix.userId, fix);
    }
    inputs.myId = QStringLiteral("u-0");
    // Answers for any id, so the case of an unknown user is not exercised.
    inputs.lookup = [](const QString &id) {
        UserDTO user;
        user.id = id;
        user.username = id;
        user.displayName = QStringLiteral("Name ") + id;
        return std::optional(user);
    };
    inputs.now = kNow;
    inputs.box = CampusBox { 8.50, 47.37, 8.52, 47.38 };
    return inputs;
}

void BM_GroupPresenceCompute(benchmark::State &state)
{
    const GroupPresence::Inputs inputs = crowd(200, 500);
    for (auto _ : state) {
        const std::optional<GroupPresence> presence = GroupPresence::compute(inputs);
        benchmark::DoNotOptimize(presence);
    }
}
BENCHMARK(BM_GroupPresenceCompute)->Unit(benchmark::kMicrosecond);

void BM_LunchVerdict(benchmark::State &state)
{
    QList<FoodLunchDTO> lunches;
    // The lunches rotate through seven canteens, which ends almost level: c-0 to c-5 get 143 each
    // and c-6 gets 142.
    for (int i = 0; i < 1000; ++i) {
        FoodLunchDTO lunch;
        lunch.id = QString::number(i);
        FoodLunchDTO::Result result;
        result.canteenId = QStringLiteral("c-%1").arg(i % 7);
        result.canteenName = QStringLiteral("Canteen %1").arg(i % 7);
        lunch.result = result;
        lunches.append(lunch);
    }
    for (auto _ : state) {
        const std::optional<QString> verdict = GroupPresence::lunchVerdict(lunches);
        benchmark::DoNotOptimize(verdict);
    }
}
BENCHMARK(BM_LunchVerdict)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
