// SPDX-License-Identifier: MIT
// qvn-timetable-shots --courses COURSES_JSON --out DIR: writes the sample timetable screenshots
// (PNG), their ground-truth lines (<name>.lines.json, the recogniser's form) and the entries a
// reading should find (<name>.expected.json). Same catalogue, same bytes.
#include "platform/textrecognition/recognizedlinesjson.h"
#include "tools/timetableshots/samples.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace qvn::shots;

namespace {

// WriteOnly truncates an existing file, so a rerun replaces the earlier output. A short write
// counts as a failure, just as a failed open does.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The weekday key is left out when the entry has none, so whoever reads the file can tell "no
// weekday shown" from a day number.
QByteArray expectedJson(const QList<ExpectedEntry> &expected)
{
    QJsonArray entries;
    for (const ExpectedEntry &e : expected) {
        QJsonObject o { { QStringLiteral("room"), e.room }, { QStringLiteral("hour"), e.hour } };
        if (e.weekday)
            o.insert(QStringLiteral("weekday"), *e.weekday);
        entries.append(o);
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("entries"), entries } })
        .toJson(QJsonDocument::Indented);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication is constructed, because the platform plugin is chosen
    // there. Offscreen still provides the fonts and image painting that rendering needs, without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the sample timetable screenshots."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("courses"), QStringLiteral("The catalogue (courses.json)."),
        QStringLiteral("file") });
    parser.addOption({ QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("dir") });
    parser.process(app);
    // process() already exits by itself for --help and for unknown options, but it does not know
    // which options are required. Missing ones end with status 2; read and write failures further
    // down end with 1.
    if (!parser.isSet(QStringLiteral("courses")) || !parser.isSet(QStringLiteral("out"))) {
        fputs("usage: qvn-timetable-shots --courses COURSES_JSON --out DIR\n", stderr);
        return 2;
    }
    QFile courses(parser.value(QStringLiteral("courses")));
    if (!courses.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", qPrintable(courses.fileName()));
        return 1;
    }
    // One week serves the whole run, so the samples differ in look and not in their slots.
    const QList<ShotSlot> week = weekFromCatalogue(courses.readAll(), kSampleSlots, kSampleSeed);
    const QDir out(parser.value(QStringLiteral("out")));
    // Making "." creates the output folder itself along with missing parents, and succeeds when it
    // already exists.
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    for (const Sample &sample : samples()) {
        const TimetableShot shot = renderTimetableShot(week, sample.options);
        const QString stem = out.filePath(sample.name);
        // The chain stops at the first failure, and files written before it stay on disk.
        if (!shot.image.save(stem + QStringLiteral(".png"), "PNG")
            || !write(stem + QStringLiteral(".lines.json"), qvn::writeRecognizedLines(shot.lines))
            || !write(stem + QStringLiteral(".expected.json"), expectedJson(shot.expected))) {
            fprintf(stderr, "cannot write %s\n", qPrintable(stem));
            return 1;
        }
    }
    return 0;
}
