// SPDX-License-Identifier: MIT
// The socials list's group cards. Budget: the cards of 50 groups of 12 members each, with 200
// friends sharing positions and a last lunch per group, ≤ 1 ms.
#include "socials/rules/groupcardrules.h"

#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

// Times building the cards for a whole list of groups in one call. Users, positions, lunches and
// groups are filled in before the loop, so only groupCards() is measured. The clock is a fixed
// value handed in with the inputs.
const QDateTime kNow(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);

void BM_GroupCards(benchmark::State &state)
{
    GroupCardInputs in;
    in.meId = QStringLiteral("u-0");
    QHash<QString, FriendLocation> locations;
    for (int i = 0; i < 200; ++i) {
        UserDTO user;
        user.id = QStringLiteral("u-%1").arg(i);
        user.username = user.id;
        user.displayName = QStringLiteral("Friend %1").arg(i);
        in.users.insert(user.id, user);
        FriendLocation fix;
        fix.userId = user.id;
        fix.lon = 8.51 + (i % 17) * 1e-4;
        // Latitude 47.40 lies outside the box set below, which ends at 47.38, so the input mixes
        // friends inside and outside it.
        fix.lat = i % 4 == 0 ? 47.40 : 47.375; // every fourth at home
        fix.timestamp = kNow.addSecs(-(i % 1200));
        locations.insert(fix.userId, fix);
    }
    // Only the address is stored, so the hash must outlive every groupCards() call.
    in.locations = &locations;
    in.now = kNow;
    in.box = CampusBox { 8.50, 47.37, 8.52, 47.38 };
    QList<GroupDTO> groups;
    for (int g = 0; g < 50; ++g) {
        GroupDTO group;
        group.id = QStringLiteral("g-%1").arg(g);
        group.name = QStringLiteral("Group %1").arg(g);
        group.memberIds.append(in.meId);
        // Steps of 13 spread the members and let groups overlap: group 1 gets u-20, u-33 and so on
        // up to u-150.
        for (int m = 1; m < 12; ++m)
            group.memberIds.append(QStringLiteral("u-%1").arg((g * 7 + m * 13) % 200));
        in.lastLunches.insert(group.id, QStringLiteral("Last: Mensa Forum, yesterday"));
        groups.append(group);
    }
    for (auto _ : state) {
        const QList<GroupCardValues> cards = groupCards(groups, in);
        benchmark::DoNotOptimize(cards);
    }
}
BENCHMARK(BM_GroupCards)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
