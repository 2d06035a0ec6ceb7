// SPDX-License-Identifier: MIT
// campusgen: writes the sample campus in every registered format.
//   campusgen --out DIR [--seed N] [--scale N] [--only writer,writer] [--list]
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace qvn::campus;

namespace {

// One function-local stream, built on first use, serves both parseNumber and main. Messages go to
// stderr so that stdout carries just the writer list or the campus summary.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Reads an optional whole number between lo and hi, both included. An option that was not given
// counts as success and leaves *out alone, so the caller's initial value is the default. After a
// failure *out is unchanged too and the message has already been printed.
bool parseNumber(
    const QCommandLineParser &parser, const QString &option, quint64 lo, quint64 hi, quint64 *out)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const quint64 v = parser.value(option).toULongLong(&ok);
    // toULongLong clears ok for text that is no number and for values beyond 64 bits. The range
    // test catches the rest: --scale 0 parses, but 0 < 1 is refused.
    if (!ok || v < lo || v > hi) {
        err() << "campusgen: --" << option << " must be a whole number in " << lo << ".." << hi << Qt::endl;
        return false;
    }
    *out = v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("campusgen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the sample campus in every registered format."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("out"), QStringLiteral("Output directory (created)."), QStringLiteral("dir") });
    parser.addOption(
        { QStringLiteral("seed"), QStringLiteral("Generator seed (default 1)."), QStringLiteral("n") });
    parser.addOption({ QStringLiteral("scale"),
        QStringLiteral("Campus size: 1 is the sample, N has 3·N buildings."), QStringLiteral("n") });
    parser.addOption({ QStringLiteral("only"),
        QStringLiteral("Comma-separated writers to run (default: all)."), QStringLiteral("writers") });
    parser.addOption({ QStringLiteral("list"), QStringLiteral("List the registered writers and exit.") });
    parser.process(app);

    // Checked ahead of every option, --list included, because --only picks writers by name and
    // could not tell two of the same name apart. Exit code 3 keeps this apart from usage errors
    // (2) and failed output (1).
    if (const QStringList dups = CampusWriterRegistry::duplicates(); !dups.isEmpty()) {
        err() << "campusgen: writer registered twice: " << dups.join(u',') << Qt::endl;
        return 3;
    }
    const std::vector<CampusWriter> writers = CampusWriterRegistry::all();
    // Handled before the --out check, so listing needs no folder.
    if (parser.isSet(QStringLiteral("list"))) {
        QTextStream out(stdout);
        for (const CampusWriter &w : writers)
            out << w.name << Qt::endl;
        return 0;
    }
    if (!parser.isSet(QStringLiteral("out"))) {
        err() << "campusgen: --out DIR is required" << Qt::endl;
        return 2;
    }

    CampusOptions options;
    quint64 scale = 1;
    // The seed may be any 64-bit value. The scale is capped at 1000, so the cast to int below
    // cannot change it.
    if (!parseNumber(parser, QStringLiteral("seed"), 0, ~quint64(0), &options.seed)
        || !parseNumber(parser, QStringLiteral("scale"), 1, 1000, &scale))
        return 2;
    options.scale = int(scale);

    std::vector<CampusWriter> chosen;
    if (parser.isSet(QStringLiteral("only"))) {
        // Empty entries are dropped and names trimmed, so "a,,b" and "a, b" both pick a and b, in
        // the order given. An unknown name ends the run before a folder is created.
        for (const QString &name : parser.value(QStringLiteral("only")).split(u',', Qt::SkipEmptyParts)) {
            const CampusWriter *w = CampusWriterRegistry::find(name.trimmed());
            if (!w) {
                QStringList known;
                for (const CampusWriter &k : writers)
                    known.append(k.name);
                err() << "campusgen: unknown writer \"" << name << "\" (known: " << known.join(u',') << ")"
                      << Qt::endl;
                return 2;
            }
            chosen.push_back(*w);
        }
    } else {
        chosen = writers;
    }

    const QString outDir = parser.value(QStringLiteral("out"));
    // mkpath also succeeds when the folder already exists, so a run can write into the folder of
    // an earlier one.
    if (!QDir().mkpath(outDir)) {
        err() << "campusgen: cannot create " << outDir << Qt::endl;
        return 1;
    }

    // Generation waits until the options and the folder are known to be usable. The chosen writers
    // all work from this one const model.
    const CampusModel model = CampusGenerator::generate(options);
    QTextStream out(stdout);
    out << "campusgen: " << model.info().version << ": " << model.buildings().size() << " buildings, "
        << model.levels().size() << " levels, " << model.rooms().size() << " areas, " << model.nodes().size()
        << " nodes, " << model.beacons().size() << " beacons" << Qt::endl;
    const QList<CampusWriterFailure> failures = runCampusWriters(model, outDir, chosen);
    for (const CampusWriterFailure &failure : failures)
        err() << "campusgen: writer " << failure.writer << " failed: " << failure.error << Qt::endl;
    // Every reported failure is printed first; a single one is enough for exit code 1.
    return failures.isEmpty() ? 0 : 1;
}
