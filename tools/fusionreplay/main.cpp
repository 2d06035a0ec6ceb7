// SPDX-License-Identifier: MIT
// qvn-fusion-replay --bundle DIR --trace FILE [--skip SECONDS]
// Runs the fusion engine over a scenario trace and prints one JSON line per published fused
// estimate (with its truth and error) and a summary line: median / p90 / p95 / max error,
// level accuracy, highest output speed, lift entries and exits, reputation of a moved beacon.
#include "tools/fusionreplay/fusionreplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-fusion-replay"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Replays a scenario trace through the fusion engine."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("bundle"), QStringLiteral("Localizer bundle directory."), QStringLiteral("DIR") });
    parser.addOption(
        { QStringLiteral("trace"), QStringLiteral("Scenario trace (NDJSON)."), QStringLiteral("FILE") });
    parser.addOption(
        { QStringLiteral("skip"), QStringLiteral("Seconds left out of the statistics (default 10)."),
            QStringLiteral("SECONDS"), QStringLiteral("10") });
    parser.process(app);
    if (!parser.isSet(QStringLiteral("bundle")) || !parser.isSet(QStringLiteral("trace"))) {
        std::fprintf(stderr, "qvn-fusion-replay: --bundle and --trace are required\n");
        return 2;
    }
    bool skipOk = false;
    const double skip = parser.value(QStringLiteral("skip")).toDouble(&skipOk);
    if (!skipOk || !(skip >= 0)) {
        std::fprintf(stderr, "qvn-fusion-replay: --skip needs a number of seconds\n");
        return 2;
    }
    const auto loaded = qvn::LocalizerBundle::load(parser.value(QStringLiteral("bundle")), true);
    if (!loaded.bundle) {
        std::fprintf(stderr, "qvn-fusion-replay: %s\n",
            qPrintable(
                loaded.error ? loaded.error->description() : QStringLiteral("cannot load the bundle")));
        return 1;
    }
    QString error;
    const auto trace = qvn::campus::ScenarioTrace::load(parser.value(QStringLiteral("trace")), &error);
    if (!trace) {
        std::fprintf(stderr, "qvn-fusion-replay: %s\n", qPrintable(error));
        return 1;
    }
    const auto result = qvn::FusionReplay::run(loaded.bundle, *trace, skip);
    const QByteArray text = qvn::FusionReplay::toNdjson(result);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
