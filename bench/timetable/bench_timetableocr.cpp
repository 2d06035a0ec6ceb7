// SPDX-License-Identifier: MIT
// Timetable screenshot reading speed targets: `analyze` of 1,000 lines ≤ 20 ms and of 5,000
// ≤ 200 ms (a dense grid, and the worst case for the header and hour-axis searches: every line
// a weekday word or an hour label), and recognising the 1170 × 2532 sample screenshot with
// Tesseract ≤ 5 s on one core. Each reports an error when over its budget.
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "timetable/engine/timetableocr.h"
#include "tools/timetableshots/samples.h"

#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <limits>

using namespace qvn;
using namespace qvn::timetable;

namespace {

const QStringList kCodes { QStringLiteral("HG"), QStringLiteral("NW"), QStringLiteral("FO") };

// Takes the top from the upper edge, but the rectangle's y is measured from the lower one, so the
// box is flipped: top 0.05 with height 0.006 gives y = 0.944. All values are fractions of the
// image.
TimetableOCR::Line line(const QString &text, double left, double top, double width, double height)
{
    return { text, 0.9, QRectF(left, 1 - top - height, width, height) };
}

/// A week grid of `count` lines: header, hour labels, then two-line slots in every cell.
QList<TimetableOCR::Line> denseGrid(int count)
{
    static const char *const days[] = { "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So" };
    QList<TimetableOCR::Line> lines;
    for (int d = 0; d < 7; ++d)
        lines.append(line(QLatin1String(days[d]), 0.1 + d * 0.128, 0.05, 0.03, 0.006));
    for (int h = 0; h < 16; ++h)
        lines.append(line(QStringLiteral("%1:00").arg(7 + h), 0.01, 0.08 + h * 0.057, 0.05, 0.006));
    // The count includes the 7 header and 16 hour lines already added, so a count under 23 still
    // gives 23.
    for (int i = 0; lines.size() < count; ++i) {
        const int d = i % 7;
        // Slots fill row by row, seven to a row. After 80 rows (560 courses) they start again at
        // the top, over the earlier ones, which keeps the boxes inside the image; 5,000 lines
        // wrap, 1,000 do not. i = 9 lands in column 2, row 1.
        const int row = (i / 7) % 80;
        const double top = 0.08 + row * 0.0114;
        lines.append(line(QStringLiteral("Course %1").arg(i), 0.1 + d * 0.128, top, 0.1, 0.005));
        // Checked again so that the list ends at exactly the count: 1,000 - 23 = 977 lines are 488
        // pairs and one course without a room.
        if (lines.size() < count)
            lines.append(line(QStringLiteral("HG E %1").arg(i), 0.1 + d * 0.128, top + 0.0057, 0.1, 0.005));
    }
    return lines;
}

/// Every line a weekday word or an hour label, spread over the image.
QList<TimetableOCR::Line> worstCase(int count)
{
    QList<TimetableOCR::Line> lines;
    for (int i = 0; i < count; ++i) {
        // An even i stays even after % 18, so the hours are 6, 8 and so on up to 22.
        const QString text = i % 2 ? QStringLiteral("Mo") : QString::number(6 + i % 18);
        // 37 shares no factor with 100, nor 61 with 1000, so places repeat only after 1,000 lines.
        // i = 3 gives left 0.11 and top 0.183.
        lines.append(line(text, (i * 37 % 100) / 100.0, (i * 61 % 1000) / 1000.0, 0.03, 0.006));
    }
    return lines;
}

template <typename Fn> double bestMillis(int rounds, Fn fn)
{
    double best = std::numeric_limits<double>::infinity();
    for (int batch = 0; batch < 3; ++batch) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            fn();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6 / rounds);
    }
    return best;
}

// Has to run before the timed loop, which then does no iterations when the budget is exceeded.
void checkBudget(benchmark::State &state, double ms, double budgetMs, const char *what)
{
    state.counters["budget_ms"] = budgetMs;
    state.counters["checked_ms"] = ms;
    if (ms > budgetMs) {
        std::fprintf(stderr, "%s: %.1f ms\n", what, ms);
        state.SkipWithError(what);
    }
}

void BM_Analyze(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool worst = state.range(1) != 0;
    const QList<TimetableOCR::Line> lines = worst ? worstCase(count) : denseGrid(count);
    const QStringList words = TimetableOCR::customWords({}, kCodes);
    // The budget follows the line count alone; the dense grid and the worst case share it.
    const double budget = count <= 1000 ? 20 : 200;
    checkBudget(state, bestMillis(3, [&] { benchmark::DoNotOptimize(TimetableOCR::analyze(lines, words)); }),
        budget, "analyze over budget");
    for (auto _ : state)
        benchmark::DoNotOptimize(TimetableOCR::analyze(lines, words));
}
BENCHMARK(BM_Analyze)
    ->Args({ 1000, 0 })
    ->Args({ 5000, 0 })
    ->Args({ 1000, 1 })
    ->Args({ 5000, 1 })
    ->Unit(benchmark::kMillisecond);

void BM_RecognizeSampleScreenshot(benchmark::State &state)
{
    QFile courses(qEnvironmentVariable("QVN_BUILD_DIR", QStringLiteral("build/release"))
        + QStringLiteral("/campus/timetable/courses.json"));
    if (!courses.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no sample catalogue (build the campus first)");
        return;
    }
    // Fixed slots and a fixed seed give the same week for the same catalogue. Drawing it here
    // keeps the rendering out of the measured time.
    const shots::TimetableShot shot = shots::renderTimetableShot(
        shots::weekFromCatalogue(courses.readAll(), shots::kSampleSlots, shots::kSampleSeed),
        shots::samples().front().options);
    const TesseractTextRecognizer recognizer;
    const TextRecognitionRequest request { 1, TimetableOCR::recognitionLanguages(), kCodes,
        TimetableOCR::kMinimumTextHeight };
    double seconds = 0;
    // Registered with one iteration, so this timing is both the figure reported and the one
    // checked below. With more iterations only the last would be checked.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(recognizer.recognize(shot.image, request));
        seconds = timer.nsecsElapsed() / 1e9;
    }
    state.counters["seconds"] = seconds;
    if (seconds > 5)
        state.SkipWithError("recognising the sample screenshot over 5 s");
}
BENCHMARK(BM_RecognizeSampleScreenshot)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
