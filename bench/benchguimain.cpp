// SPDX-License-Identifier: MIT
// The main of the benchmark programs that draw off screen (`qvn_add_bench(... GUI_MAIN)`): a
// QGuiApplication on Qt's offscreen platform unless QT_QPA_PLATFORM names another, the app's
// bundled fonts when the program is built with QVN_BENCH_BUNDLED_FONTS (so text measures as in
// the app), then Google Benchmark's run. An argument the library does not know is refused
// (exit 1) rather than ignored, so a mistyped filter never measures everything.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#if QVN_BENCH_BUNDLED_FONTS
#include "ui/appfonts.h"
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#if QVN_BENCH_BUNDLED_FONTS
    qvn::AppFonts::registerBundledFonts();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
