// SPDX-License-Identifier: MIT
// Timetable speed targets: `timeStates` of a 20-lecture day ≤ 5 µs, `eventsOnDay` with 53
// cached weeks ≤ 20 µs, reading a 2 MB calendar ≤ 200 ms. Each benchmark first times a batch
// and reports an error when the mean is over its target, so `make bench` fails on a regression.
#include "timetable/engine/lecturetimestates.h"
#include "timetable/engine/timetablecalendar.h"
#include "timetable/engine/weekevents.h"
#include "tools/devserver/icscalendarreader.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>

using namespace qvn;
using namespace qvn::timetable;

namespace {

// Midnight at the start of a Monday in the timetable's zone. Days and weeks are counted from it
// with addingDays and addingWeeks; only times within a day are added as seconds.
const QDateTime kMonday = QDate(2025, 3, 24).startOfDay(timetableTimeZone());

ScheduleEventDTO lecture(int index, const QDateTime &start)
{
    ScheduleEventDTO e;
    e.courseNumber = QStringLiteral("252-%1-00L").arg(1000 + index);
    e.title = QStringLiteral("Lecture %1").arg(index);
    e.start = start;
    e.end = start.addSecs(105 * 60);
    return e;
}

/// Mean nanoseconds of `fn` over `rounds` calls, the best of five batches: the budget is about
/// the code, not about other work on a shared machine.
template <typename Fn> double meanNanos(int rounds, Fn fn)
{
    double best = std::numeric_limits<double>::infinity();
    for (int batch = 0; batch < 5; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            fn();
        // Other work can only lengthen a batch, so the smallest mean is kept. Dividing as double
        // keeps fractions of a nanosecond.
        best = std::min(best, double(timer.nsecsElapsed()) / rounds);
    }
    return best;
}

// Call this before the timed loop: after SkipWithError the caller's loop over the state runs no
// iterations. A mean equal to the budget passes.
void checkBudget(benchmark::State &state, double meanNs, double budgetNs, const char *what)
{
    state.counters["budget_ns"] = budgetNs;
    state.counters["checked_ns"] = meanNs;
    if (meanNs > budgetNs) {
        std::fprintf(stderr, "%s: %.0f ns\n", what, meanNs);
        state.SkipWithError(what);
    }
}

void BM_TimeStatesOfADay(benchmark::State &state)
{
    QList<ScheduleEventDTO> day;
    // Starts step by 40 minutes from 07:00 with under ten minutes of scatter, and lectures 10 to
    // 19 go back over the same steps, so the list is unsorted and overlaps. Lecture 13: 09:00 plus
    // 13 * 7919 % 600 = 347 s, so 09:05:47.
    for (int i = 0; i < 20; ++i)
        day.append(lecture(i, kMonday.addSecs(7 * 3600 + qint64(i % 10) * 2400 + (i * 7919) % 600)));
    // At 11:00 the day holds all three cases: lecture 3 ended at 10:50:57, lecture 4 runs until
    // 11:32:56, lecture 6 starts at 11:01:54.
    const QDateTime now = kMonday.addSecs(11 * 3600);
    checkBudget(state, meanNanos(2000, [&] { benchmark::DoNotOptimize(timeStates(day, now)); }), 5'000,
        "timeStates of 20 lectures over 5 us");
    for (auto _ : state)
        benchmark::DoNotOptimize(timeStates(day, now));
}
BENCHMARK(BM_TimeStatesOfADay);

void BM_EventsOnWithAYearCached(benchmark::State &state)
{
    WeekEvents weeks;
    for (int w = 0; w < 53; ++w) {
        const QDateTime start = addingWeeks(w, kMonday);
        QList<ScheduleEventDTO> events;
        // Three lectures on each of five weekdays, at 08:00, 10:00 and 12:00; the integer division
        // i / 5 picks the time. i = 7 is Wednesday at 10:00.
        for (int i = 0; i < 15; ++i)
            events.append(lecture(i, addingDays(i % 5, start).addSecs(8 * 3600 + (i / 5) * 7200)));
        weeks.insert(start, events);
    }
    const QDateTime wednesday = addingDays(2, addingWeeks(30, kMonday));
    checkBudget(state, meanNanos(2000, [&] { benchmark::DoNotOptimize(eventsOnDay(weeks, wednesday)); }),
        20'000, "eventsOn with 53 cached weeks over 20 us");
    for (auto _ : state)
        benchmark::DoNotOptimize(eventsOnDay(weeks, wednesday));
}
BENCHMARK(BM_EventsOnWithAYearCached);

QByteArray twoMegabyteCalendar()
{
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    // One event is about 240 bytes, so stopping 400 short leaves room for the last one and the
    // closing line, and the text stays just under 2 MiB.
    for (int i = 0; ics.size() < 2 * 1024 * 1024 - 400; ++i) {
        ics += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i)
            + "@bench\r\nDTSTART;TZID=Europe/Zurich:20250303T081500\r\nRRULE:FREQ=WEEKLY;COUNT=14\r\n"
              "SUMMARY:252-0027-00L Programming\\, lecture\r\nDESCRIPTION:Room HG E 1\\nBring a laptop\r\n"
              "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

void BM_ReadTwoMegabyteCalendar(benchmark::State &state)
{
    const QByteArray ics = twoMegabyteCalendar();
    // Five batches of 3 rounds read the calendar 15 times before the loop; 200e6 ns is 200 ms.
    checkBudget(state, meanNanos(3, [&] { benchmark::DoNotOptimize(dev::readIcsCalendar(ics)); }), 200e6,
        "reading a 2 MB calendar over 200 ms");
    for (auto _ : state)
        benchmark::DoNotOptimize(dev::readIcsCalendar(ics));
    state.SetBytesProcessed(int64_t(state.iterations()) * ics.size());
}
BENCHMARK(BM_ReadTwoMegabyteCalendar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
