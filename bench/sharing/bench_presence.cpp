// SPDX-License-Identifier: MIT
// Presence speed targets, on the largest log the 60-day retention allows (86,400 samples, one a
// minute) with 20,000 friend sightings:
//  - BM_WeekStats: `PresenceStats::compute` ≤ 10 ms;
//  - BM_SaveLog: encoding the file and writing it atomically ≤ 50 ms;
//  - BM_LoadLog: reading the file and decoding it ≤ 80 ms.
// The counter "target_ms" carries each target beside the measured time.
#include "sharing/presence/presencefile.h"
#include "sharing/presence/presencestats.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

// Measures the statistics, saving and loading of a presence log, all on the same generated data.
// fullLog() builds that log before each timing loop, so generating it is not measured. The time is
// fixed, which keeps the log's timestamps and the statistics' reference time the same on every
// run. The targets are only reported as counters; missing one does not fail the run.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(11, 0), QTimeZone::utc());

PresenceFile::Contents fullLog()
{
    static const char *buildings[] = { "HG", "CAB", "ML", "ETZ", "LEE" };
    PresenceFile::Contents log;
    const double now = double(kNow.toSecsSinceEpoch());
    // 86,400 samples 60 s apart fill the 60 days exactly, so the last one falls one minute before
    // kNow.
    const double start = now - 60 * 86400.0;
    for (int i = 0; i < 86400; ++i) {
        PresenceSample sample;
        sample.ts = start + i * 60.0;
        sample.building = QString::fromLatin1(buildings[i % 5]);
        sample.levelId = *sample.building + QStringLiteral(".E0");
        if (i % 7 == 0)
            sample.roomId = *sample.building + QStringLiteral(".E0.%1").arg(i % 40);
        log.samples.append(sample);
    }
    for (int i = 0; i < 20000; ++i) {
        // A step of 259 s fits 20,000 sightings into the 5,184,000 s of the log; the last falls
        // 4,259 s before kNow. Every third sighting has no building, and each of the 25 friends
        // appears 800 times.
        log.friends.append({ QStringLiteral("u-friend-%1").arg(i % 25), start + i * 259.0,
            i % 3 ? std::optional<QString>(QString::fromLatin1(buildings[i % 5])) : std::nullopt });
    }
    return log;
}

void BM_WeekStats(benchmark::State &state)
{
    const PresenceFile::Contents log = fullLog();
    for (auto _ : state) {
        const PresenceStats stats = PresenceStats::compute(log.samples, log.friends, kNow);
        benchmark::DoNotOptimize(stats.weekHours);
    }
    state.counters["target_ms"] = 10;
}
BENCHMARK(BM_WeekStats)->Unit(benchmark::kMillisecond);

void BM_SaveLog(benchmark::State &state)
{
    const PresenceFile::Contents log = fullLog();
    QTemporaryDir folder;
    const QString path = folder.filePath(PresenceFile::fileName(QStringLiteral("u-ada")));
    for (auto _ : state) {
        // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so
        // without that call the path would keep its earlier content. Encoding happens inside the
        // condition and is timed with the write.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(PresenceFile::encode(log)) < 0 || !file.commit())
            state.SkipWithError("the log was not written");
    }
    state.counters["target_ms"] = 50;
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SaveLog)->Unit(benchmark::kMillisecond);

void BM_LoadLog(benchmark::State &state)
{
    const PresenceFile::Contents log = fullLog();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("presence.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(PresenceFile::encode(log)) < 0)
        state.SkipWithError("the log was not written");
    // Closing flushes what QFile still buffers; otherwise the loop could read a file cut short.
    out.close();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("the log was not read");
        const auto contents = PresenceFile::decode(file.readAll());
        // Guards against timing a partial decode. Only the number of samples is compared, not the
        // sightings.
        if (!contents || contents->samples.size() != log.samples.size())
            state.SkipWithError("the log did not decode whole");
    }
    state.counters["target_ms"] = 80;
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
