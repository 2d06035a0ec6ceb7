// SPDX-License-Identifier: MIT
// The main of the benchmark programs that need a Qt event loop's application but draw nothing
// (`qvn_add_bench(... CORE_MAIN)`): a QCoreApplication, then Google Benchmark's run. An
// argument the library does not know is refused (exit 1) rather than ignored, so a mistyped
// filter never measures everything.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
