// SPDX-License-Identifier: MIT
// The hunt's work per scan window. Budgets: a hot/cold update with its trend and advice over a
// full 20 s of samples ≤ 5 µs; a 200-beacon window into 2,000 pending sightings ≤ 0.2 ms; one
// upload batch out of 5,000 pending (the cut at 500 and its JSON body) ≤ 5 ms.
#include "hunt/engine/beaconhotcold.h"
#include "hunt/engine/pendingsightings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

BeaconSighting sighting(int i, double rssi, double ts)
{
    BeaconSighting s;
    s.key = QStringLiteral("%1:%2").arg(i / 100).arg(i % 100);
    s.rssi = rssi;
    s.ts = ts;
    s.lon = 7.1 + i * 1e-6;
    s.lat = 51.2;
    s.levelId = QStringLiteral("Q.HG.E");
    s.building = QStringLiteral("HG");
    s.spreadM = 3.2;
    return s;
}

PendingSightings pending(int count)
{
    PendingSightings p;
    for (int i = 0; i < count; ++i)
        p.add(sighting(i, -60.0 - (i * 37 % 400) * 0.1, 1000));
    return p;
}

void BM_HotColdWindow(benchmark::State &state)
{
    BeaconHotCold hc;
    double t = 1000;
    qint64 steps = 0;
    for (int i = 0; i < 20; ++i)
        hc.update(-80 + i * 0.3, steps += 2, 90.0, t++);
    for (auto _ : state) {
        hc.update(-75 + std::sin(t) * 3, steps += 2, 90.0 + std::fmod(t, 30), t);
        t += 1;
        benchmark::DoNotOptimize(hc.trend());
        benchmark::DoNotOptimize(hc.advice(95.0));
    }
}
BENCHMARK(BM_HotColdWindow)->Unit(benchmark::kMicrosecond);

void BM_WindowIntoPending(benchmark::State &state)
{
    PendingSightings p = pending(2000);
    QList<BeaconSighting> window;
    for (int i = 0; i < 200; ++i)
        window.append(sighting(i * 13, -55.0 - i * 0.2, 1001));
    double louder = 0;
    for (auto _ : state) {
        // Each window is a little louder, so every beacon of it replaces its pending sighting.
        louder += 1e-6;
        for (BeaconSighting s : std::as_const(window)) {
            s.rssi += louder;
            p.add(s);
        }
        benchmark::DoNotOptimize(p.size());
    }
}
BENCHMARK(BM_WindowIntoPending)->Unit(benchmark::kMicrosecond);

void BM_UploadBatch(benchmark::State &state)
{
    const PendingSightings start = pending(5000);
    for (auto _ : state) {
        state.PauseTiming();
        PendingSightings p = start;
        p.add(sighting(99999, -90, 1000));
        state.ResumeTiming();
        const QList<BeaconSighting> batch = p.takeBatch(500);
        QJsonArray items;
        for (const BeaconSighting &s : batch)
            items.append(s.jsonObject());
        const QByteArray body = QJsonDocument(QJsonObject { { "session_id", "s" }, { "items", items } })
                                    .toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(body.size());
    }
}
BENCHMARK(BM_UploadBatch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
