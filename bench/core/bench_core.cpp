// SPDX-License-Identifier: MIT
// Decoding and encoding large REST answers: a long friend list, a long route, server dates.
#include "core/types/itemsorarray.h"
#include "core/types/profilerecords.h"
#include "core/types/routerecords.h"
#include "core/types/serverdate.h"

#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

// Each benchmark here builds its input once, before its timed loop, so only the decoder, encoder
// or date parser is measured, and DoNotOptimize keeps the unused result from being dropped. The
// friend list is written directly as JSON, while the route body comes from encoding longRoute, so
// BM_DecodeRoute also relies on the encoder. Inputs depend only on the Arg sizes and hold no
// random data, which keeps runs comparable.
QByteArray friendsAnswer(int count)
{
    QJsonArray friends;
    for (int i = 0; i < count; ++i) {
        friends.append(QJsonObject { { "id", QStringLiteral("u-%1").arg(i) },
            { "username", QStringLiteral("user%1").arg(i) },
            { "display_name", QStringLiteral("User Number %1").arg(i) },
            { "photo_url", QStringLiteral("/media/u-%1.jpg").arg(i) },
            { "avatar", QJsonObject { { "kind", "preset" }, { "preset_id", "owl" } } } });
    }
    return QJsonDocument(QJsonObject { { "friends", friends } }).toJson(QJsonDocument::Compact);
}

RouteDTO longRoute(int legs, int pointsPerLeg)
{
    RouteDTO route;
    for (int l = 0; l < legs; ++l) {
        RouteLegDTO leg;
        // Level ids repeat after five legs: legs 0 and 5 are both on HPH.0.
        leg.levelId = QStringLiteral("HPH.%1").arg(l % 5);
        leg.kind = QStringLiteral("path");
        leg.verified = true;
        QList<std::optional<QString>> edges;
        for (int p = 0; p < pointsPerLeg; ++p) {
            // The first value moves with the point, the second with the leg: point 3 of leg 2 is
            // 8.50003, 47.40002.
            leg.coords.append({ 8.5 + p * 1e-5, 47.4 + l * 1e-5 });
            edges.append(QStringLiteral("tavrin:%1~%2").arg(p).arg(p + 1));
        }
        leg.edgeIds = edges;
        route.legs.append(leg);
        // The last value is the 12.0 of each earlier step added up: step 3 carries 36.0, and ten
        // legs give a distanceM of 120.
        route.steps.append(RouteStepDTO {
            QStringLiteral("Go straight"), leg.levelId, 12.0, QStringLiteral("straight"), l * 12.0 });
    }
    route.distanceM = legs * 12.0;
    route.durationS = legs * 9.0;
    return route;
}

void BM_DecodeFriendList(benchmark::State &state)
{
    const QByteArray body = friendsAnswer(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJsonBytes<ItemsOrArray<UserDTO>>(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeFriendList)->Arg(100)->Arg(1000);

void BM_DecodeRoute(benchmark::State &state)
{
    // With 50 points per leg, Arg 100 means a body of 5000 points.
    const QByteArray body = encodeJsonBytes(longRoute(int(state.range(0)), 50));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJsonBytes<RouteDTO>(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeRoute)->Arg(10)->Arg(100);

void BM_EncodeRoute(benchmark::State &state)
{
    const RouteDTO route = longRoute(int(state.range(0)), 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeJsonBytes(route));
}
BENCHMARK(BM_EncodeRoute)->Arg(100);

void BM_ParseServerDate(benchmark::State &state)
{
    // Four shapes: no offset, milliseconds with an offset, a space as separator, and a bare date.
    const QString texts[]
        = { QStringLiteral("2024-10-27T02:30:00"), QStringLiteral("2024-01-15T10:00:00.123+02:00"),
              QStringLiteral("2024-03-31 02:30:00"), QStringLiteral("2024-07-01") };
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(parseServerDate(text));
    }
    // One iteration parses the whole array, so this factor must match the number of texts.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ParseServerDate);

} // namespace

BENCHMARK_MAIN();
