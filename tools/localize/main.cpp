// SPDX-License-Identifier: MIT
// qvn-localize --bundle DIR --trace FILE [--prefer-full] [--summary-only]
// Prints one JSON line per beacon window (estimate, truth, error) and a final summary line
// {"summary":{…}} with the median and 90th-percentile error in metres and the share of
// windows placed on the right level. Exit status 1 on unreadable input.
#include "tools/localize/traceevaluation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

using namespace qvn;

// Replays a recorded beacon trace through a localizer bundle and prints how far the estimates fall
// from the truth. The bundle is loaded first, then the trace; TraceEvaluation::run turns the two
// into one result per window, and summarise reduces those to the last line. Results go to stdout
// as JSON lines and messages to stderr, so the output can be piped. A missing option gives status
// 2, an input that does not load gives 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the fingerprint localizer over a beacon trace."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("bundle"), QStringLiteral("Localizer bundle directory."), QStringLiteral("DIR") });
    parser.addOption(
        { QStringLiteral("trace"), QStringLiteral("Beacon trace (NDJSON)."), QStringLiteral("FILE") });
    parser.addOption(
        { QStringLiteral("prefer-full"), QStringLiteral("Load full tables even when a LUT is present.") });
    parser.addOption({ QStringLiteral("summary-only"), QStringLiteral("Print only the summary line.") });
    parser.process(app);
    if (!parser.isSet(QStringLiteral("bundle")) || !parser.isSet(QStringLiteral("trace"))) {
        std::fprintf(stderr, "qvn-localize: --bundle DIR and --trace FILE are required\n");
        return 2;
    }
    const QString dir = parser.value(QStringLiteral("bundle"));
    // The flag is negated: without --prefer-full the second argument is true, which lets a LUT be
    // used when the bundle has one. The summary's "variant" tells which tables were really in use.
    const auto loaded = LocalizerBundle::load(dir, !parser.isSet(QStringLiteral("prefer-full")));
    if (!loaded.bundle) {
        std::fprintf(stderr, "qvn-localize: %s\n", qPrintable(loaded.error->description()));
        return 1;
    }
    QString error;
    const auto trace = campus::BeaconTrace::load(parser.value(QStringLiteral("trace")), &error);
    if (!trace) {
        std::fprintf(stderr, "qvn-localize: trace: %s\n", qPrintable(error));
        return 1;
    }

    const auto windows = TraceEvaluation::run(loaded.bundle, *trace);
    if (!parser.isSet(QStringLiteral("summary-only"))) {
        for (const auto &w : windows) {
            // nlohmann reads a braced list of pairs that start with a string as an object, so each
            // { "name", value } here becomes a member. QStrings need toStdString first.
            const nlohmann::json line { { "t", w.t }, { "estimate", w.estimate.toJson() },
                { "truth",
                    { { "x", w.truthX }, { "y", w.truthY }, { "levelId", w.truthLevelId.toStdString() } } },
                { "errorM", w.errorM }, { "levelOk", w.levelOk }, { "heard", w.heard } };
            std::cout << line.dump() << '\n';
        }
    }
    const auto s = TraceEvaluation::summarise(windows);
    // Summarised from all windows, also under --summary-only. The outer braces hold a single pair,
    // which makes an object with the one key "summary".
    const nlohmann::json summary { { "summary",
        { { "windows", s.windows }, { "medianErrorM", s.medianErrorM }, { "p90ErrorM", s.p90ErrorM },
            { "levelAccuracy", s.levelAccuracy }, { "variant", loaded.bundle->usesLUT() ? "lut" : "full" },
            { "building", loaded.bundle->building().toStdString() } } } };
    std::cout << summary.dump() << std::endl;
    return 0;
}
