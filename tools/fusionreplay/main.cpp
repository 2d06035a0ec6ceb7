// SPDX-License-Identifier: MIT
// qvn-fusion-replay --bundle DIR --trace FILE [--skip SECONDS] [--option NAME=VALUE …]
// qvn-fusion-replay --table --campus DIR [--seeds N] [--first-seed S] [--scenarios a,b,…] [--building CODE]
//                   [--option NAME=VALUE …]
// qvn-fusion-replay --campus DIR --scenario NAME [--seed S] [--building CODE] [--skip SECONDS]
//                   [--option NAME=VALUE …]
// Runs the fusion engine over a scenario trace and prints one JSON line per published fused
// estimate (with its truth and error) and a summary line: median / p90 / p95 / max error,
// level accuracy, highest output speed, lift entries and exits, reputation of a moved beacon.
// With --table it simulates every scenario over several seeds on the campus in DIR and prints
// the accuracy table of AccuracyTable.
#include "tools/campusgen/campusmodel.h"
#include "tools/fusionreplay/accuracytable.h"
#include "tools/fusionreplay/fusionreplay.h"
#include "tools/fusionreplay/recordedwalk.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

// A command-line front end that measures the fusion engine on walks. main() parses the options and
// takes one of three paths: table() simulates many scenarios over several seeds, simulated() makes
// and replays a single walk, and the rest of main() replays a trace read from disk. The paths
// share overridesOf(), loadCampus() and loadBundle(), which hand back nothing and fill an error
// string on failure; the caller prints that string through fail() and returns its code. Results go
// to stdout and messages to stderr, so the output can be piped into another program.
const char *const kDescription = R"(Replays a walk through the fusion engine.

Replay: --bundle DIR --trace FILE. The trace is newline-delimited JSON, one object per line,
each with a "type"; unknown types and members are skipped. Times are seconds since 1970.
  line 1  {"type":"header","format":"qvn-trace","version":1,"building":"HG",
           "origin":{"lon":…,"lat":…},"t0":…,"seed":…,
           "levels":[{"id":"QHV.HG.E","index":1,"verticalOrder":0,"elevationM":541.5},…],
           "lifts":[{"levelId":…,"lon":…,"lat":…,"areaM2":…},…]}      (lifts optional)
  {"type":"beacons","t":…,"readings":[{"key":"101:3","rssi":-71},…],
   "truth":{"x":…,"y":…,"lon":…,"lat":…,"levelId":"QHV.HG.E","room":…},"activity":"walk"}
          one 1-s beacon window ending at t; "truth" (where the phone really was, levelId
          "OUT" outdoors) may be left out: a recorded walk replays without error figures
          (no "errorM"/"levelOk" per line, null error figures in the summary)
  {"type":"motion","t":…,"a":…}             vertical user acceleration, m/s², up positive
  {"type":"altimeter","t":…,"relAltM":…}    barometric altitude since the start, metres
  {"type":"heading","t":…,"deg":…,"accuracy":…}  compass, degrees clockwise from north
  {"type":"gps","t":…,"lat":…,"lon":…,"accuracy":…}  fix with horizontal accuracy, metres
Sensor records between two windows are handed to the engine with the later window.
--trace may also name a folder of recorder chunks (qvn-record's chunk-NNNN.json.gz: gzip of
one JSON object with the streams "beacon_scans", "motion", "altimeter", "headings" and
"locations" in the recorder's column order); such a recorded walk has no truth.
Output: one JSON line per published estimate, then a summary line.

Table: --table --campus DIR simulates each scenario with each seed in the campus written by
campusgen into DIR (campus.json and localizer/<building>) and prints per scenario the median
and 90th percentile error in metres, the share of indoor windows on the right floor, the
count of jumps over 5 m between consecutive outputs, and the seconds until the output says
outdoor after an exit and indoor after an entrance; for the fused output and the localizer
alone, and pooled over all scenarios.

One simulated walk: --campus DIR --scenario NAME [--seed S] replays that scenario as --trace
would (--dump-trace FILE also writes the simulated trace).

Every form takes --option NAME=VALUE (repeatable) to run the engine with a changed tuning
value, a scalar field of FusionOptions (stepLengthM=0.5, baroLedStableS=1.5, repOn=false),
to measure what a default costs; a table made so names the changes under its heading.)";

// Returns the code it was given, so a caller can print and leave in one statement. The code is 2
// when an option is missing or its value is refused, and 1 when something cannot be loaded or
// written; commandLine() in the tests checks both.
int fail(const QString &text, int code)
{
    // The message goes in as an argument of "%s", so a percent sign in a path or option value is
    // printed as it is and not read as a format.
    std::fprintf(stderr, "qvn-fusion-replay: %s\n", qPrintable(text));
    return code;
}

/// The --option values; nothing (with the message in `error`) when one of them is refused.
std::optional<qvn::FusionOptionOverrides> overridesOf(const QCommandLineParser &parser, QString *error)
{
    qvn::FusionOptionOverrides overrides;
    // Stops at the first refused assignment, so one message is shown even when several are wrong.
    // Without any --option the loop does nothing and an empty set is returned, which is a success
    // and differs from the nullopt of a refusal.
    for (const QString &assignment : parser.values(QStringLiteral("option"))) {
        if (!overrides.add(assignment, error))
            return std::nullopt;
    }
    return overrides;
}

// Returns a null pointer on failure. `error` is written without a check, so callers must pass a
// valid pointer.
qvn::LocalizerBundle::Ptr loadBundle(const QString &dir, QString *error)
{
    const auto loaded = qvn::LocalizerBundle::load(dir, true);
    // The loader may fail without giving a reason; the fixed text then keeps the printed message
    // from being empty.
    if (!loaded.bundle)
        *error = loaded.error ? loaded.error->description() : QStringLiteral("cannot load the bundle");
    return loaded.bundle;
}

// The two halves of a simulated measurement: walks are simulated on the model and replayed against
// the bundle. Both come from one campus folder, so that the beacons heard in the walk are those
// the bundle was made for.
struct Campus
{
    qvn::campus::CampusModel model;
    qvn::LocalizerBundle::Ptr bundle;
};

// With --campus out --building HG it reads out/campus.json and then out/localizer/HG. The model is
// loaded first, so a wrong folder is reported as a campus problem and not as a missing bundle.
std::optional<Campus> loadCampus(const QCommandLineParser &parser, QString *error)
{
    const QDir campus(parser.value(QStringLiteral("campus")));
    auto model = qvn::campus::CampusModel::load(campus.filePath(QStringLiteral("campus.json")), error);
    if (!model)
        return std::nullopt;
    auto bundle = loadBundle(
        campus.filePath(QStringLiteral("localizer/") + parser.value(QStringLiteral("building"))), error);
    if (!bundle)
        return std::nullopt;
    // Both locals are moved, since neither is used again and the model need not be copied.
    return Campus { std::move(*model), std::move(bundle) };
}

// Expects main() to have checked that --scenario and --campus are set. The trace is handed to the
// engine in memory, without a detour through a file.
int simulated(const QCommandLineParser &parser)
{
    bool ok = false;
    const qulonglong seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    const double skip = parser.value(QStringLiteral("skip")).toDouble();
    // "abc" or "1.5" clears `ok`. Without --seed the parser supplies its default "1", so the check
    // passes.
    if (!ok)
        return fail(QStringLiteral("--seed needs a whole number"), 2);
    QString error;
    const auto overrides = overridesOf(parser, &error);
    if (!overrides)
        return fail(error, 2);
    const auto campus = loadCampus(parser, &error);
    if (!campus)
        return fail(error, 1);
    const qvn::campus::ScenarioSimulator simulator(campus->model);
    // The time is a constant and not the clock, so the same scenario, building and seed give the
    // same trace on each run. The tests simulate with the same constant.
    const auto trace = simulator.simulate(
        parser.value(QStringLiteral("scenario")), parser.value(QStringLiteral("building")), seed, 1767276000);
    // The name can only be judged here, after loading, because it depends on the building; it
    // still counts as a usage error and returns 2.
    if (!trace)
        return fail(QStringLiteral("no such scenario in that building"), 2);
    // Written before the replay and from the trace alone: --option and --skip leave no mark in the
    // file, so it can be replayed later through --trace with other values.
    if (parser.isSet(QStringLiteral("dump-trace"))) {
        QFile file(parser.value(QStringLiteral("dump-trace")));
        if (!file.open(QIODevice::WriteOnly) || file.write(trace->toNdjson()) < 0)
            return fail(QStringLiteral("cannot write %1").arg(file.fileName()), 1);
    }
    const QByteArray text
        = qvn::FusionReplay::toNdjson(qvn::FusionReplay::run(campus->bundle, *trace, skip, *overrides));
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

// Checks every number, scenario name and tuning value before it loads the campus, so a mistyped
// call ends at once with 2, even if the campus folder is wrong too.
int table(const QCommandLineParser &parser)
{
    if (!parser.isSet(QStringLiteral("campus")))
        return fail(QStringLiteral("--table needs --campus"), 2);
    bool ok = false;
    const int seedCount = parser.value(QStringLiteral("seeds")).toInt(&ok);
    if (!ok || seedCount < 1 || seedCount > 1000)
        return fail(QStringLiteral("--seeds needs a count from 1 to 1000"), 2);
    const int firstSeed = parser.value(QStringLiteral("first-seed")).toInt(&ok);
    // Together with the limit on --seeds this bounds the largest seed at 1000000 + 1000 - 1 =
    // 1000999, so the int sum in the loop below cannot overflow.
    if (!ok || firstSeed < 1 || firstSeed > 1000000)
        return fail(QStringLiteral("--first-seed needs a whole number from 1 to 1000000"), 2);
    // The default selection and also the list of known names that --scenarios is checked against;
    // the harder walks come first.
    QStringList scenarios = qvn::campus::ScenarioSimulator::harderScenarioNames()
        + qvn::campus::ScenarioSimulator::scenarioNames();
    if (parser.isSet(QStringLiteral("scenarios"))) {
        // Empty parts are dropped, so "slow-walk,,fast-walk" gives two names. Blanks are not
        // trimmed: "slow-walk, fast-walk" is refused because " fast-walk" is unknown.
        const QStringList wanted = parser.value(QStringLiteral("scenarios")).split(u',', Qt::SkipEmptyParts);
        for (const QString &name : wanted) {
            if (!scenarios.contains(name))
                return fail(QStringLiteral("unknown scenario %1").arg(name), 2);
        }
        // Replaces the default only after each name has been found in it, and keeps the order
        // typed.
        scenarios = wanted;
    }
    QString error;
    const auto overrides = overridesOf(parser, &error);
    if (!overrides)
        return fail(error, 2);
    const auto campus = loadCampus(parser, &error);
    if (!campus)
        return fail(error, 1);
    // Consecutive seeds: --seeds 3 --first-seed 6 gives 6, 7 and 8.
    QList<quint64> seeds;
    for (int s = 0; s < seedCount; ++s)
        seeds.append(quint64(firstSeed + s));
    const auto result = qvn::AccuracyTable::run(campus->model, campus->bundle,
        parser.value(QStringLiteral("building")), scenarios, seeds, 10, *overrides);
    const QByteArray text = qvn::AccuracyTable::format(result);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}

} // namespace

// The tests run from the most specific form to the plain replay. With both --table and --scenario
// given, the table wins and the scenario is not looked at.
int main(int argc, char **argv)
{
    // Must exist before parser.process(), which takes the arguments from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-fusion-replay"));
    QCommandLineParser parser;
    // The text holds characters outside ASCII, so it is decoded as UTF-8.
    // helpDocumentsTheTraceFormat() searches the --help output for several of its phrases, which
    // an edit has to keep.
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("bundle"), QStringLiteral("Localizer bundle directory."), QStringLiteral("DIR") });
    parser.addOption(
        { QStringLiteral("trace"), QStringLiteral("Scenario trace (NDJSON)."), QStringLiteral("FILE") });
    // A default is text like a typed value and passes through the same conversion. isSet() stays
    // false when only the default applies, so the required options, which have none, are tested
    // with isSet(). table() does not read this option.
    parser.addOption(
        { QStringLiteral("skip"), QStringLiteral("Seconds left out of the statistics (default 10)."),
            QStringLiteral("SECONDS"), QStringLiteral("10") });
    parser.addOption({ QStringLiteral("table"), QStringLiteral("Print the accuracy table instead.") });
    parser.addOption({ QStringLiteral("campus"),
        QStringLiteral("Campus folder written by campusgen (--table)."), QStringLiteral("DIR") });
    parser.addOption({ QStringLiteral("seeds"), QStringLiteral("Seeds per scenario (--table, default 5)."),
        QStringLiteral("N"), QStringLiteral("5") });
    // Tuning on the first seeds and checking on others needs tables over other seeds.
    parser.addOption({ QStringLiteral("first-seed"),
        QStringLiteral("First seed of the table's run of N seeds (--table, default 1)."), QStringLiteral("S"),
        QStringLiteral("1") });
    parser.addOption({ QStringLiteral("scenarios"),
        QStringLiteral("Comma-separated scenarios (--table, default all)."), QStringLiteral("LIST") });
    parser.addOption({ QStringLiteral("building"), QStringLiteral("Building code (--table, default HG)."),
        QStringLiteral("CODE"), QStringLiteral("HG") });
    parser.addOption({ QStringLiteral("scenario"),
        QStringLiteral("Simulate and replay this scenario (with --campus)."), QStringLiteral("NAME") });
    parser.addOption({ QStringLiteral("seed"), QStringLiteral("Seed of the simulated walk (default 1)."),
        QStringLiteral("S"), QStringLiteral("1") });
    parser.addOption({ QStringLiteral("dump-trace"), QStringLiteral("Also write the simulated trace here."),
        QStringLiteral("FILE") });
    parser.addOption({ QStringLiteral("option"),
        QStringLiteral("Run the engine with this tuning value changed (repeatable), e.g. stepLengthM=0.5."),
        QStringLiteral("NAME=VALUE") });
    // Does not return for --help or an unknown option: it prints its text and ends the process.
    parser.process(app);
    if (parser.isSet(QStringLiteral("table")))
        return table(parser);
    if (parser.isSet(QStringLiteral("scenario"))) {
        if (!parser.isSet(QStringLiteral("campus")))
            return fail(QStringLiteral("--scenario needs --campus"), 2);
        return simulated(parser);
    }
    if (!parser.isSet(QStringLiteral("bundle")) || !parser.isSet(QStringLiteral("trace")))
        return fail(QStringLiteral("--bundle and --trace are required"), 2);
    bool skipOk = false;
    const double skip = parser.value(QStringLiteral("skip")).toDouble(&skipOk);
    // Written as a negation so that "nan", which converts without error, is refused too; `skip <
    // 0` would let it through.
    if (!skipOk || !(skip >= 0))
        return fail(QStringLiteral("--skip needs a number of seconds"), 2);
    QString error;
    const auto overrides = overridesOf(parser, &error);
    if (!overrides)
        return fail(error, 2);
    const auto bundle = loadBundle(parser.value(QStringLiteral("bundle")), &error);
    if (!bundle)
        return fail(error, 1);
    const QString tracePath = parser.value(QStringLiteral("trace"));
    // A folder is read as recorder chunks, anything else as an NDJSON file. A path that does not
    // exist is no folder, so the file reader reports it. Truth is optional here, so that recorded
    // walks are accepted.
    const auto trace = QFileInfo(tracePath).isDir()
        ? qvn::RecordedWalk::load(tracePath, &error)
        : qvn::campus::ScenarioTrace::load(tracePath, &error, qvn::campus::BeaconTrace::TruthRule::Optional);
    if (!trace)
        return fail(error, 1);
    const auto result = qvn::FusionReplay::run(bundle, *trace, skip, *overrides);
    const QByteArray text = qvn::FusionReplay::toNdjson(result);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return 0;
}
