// SPDX-License-Identifier: MIT
// qvn-record --trace FILE --seconds N --out DIR [--chunk-seconds S]
// Plays a sensor trace (campusgen's NDJSON) through the sensor recorder on a replay clock, as
// fast as it can, and writes the recorder's chunks as DIR/chunk-0000.json.gz, … (gzip of one
// JSON object each). Prints one JSON line per chunk: its file, size and record count per stream.

#include "platform/replay/sensorreplay.h"
#include "positioning/gzip.h"
#include "positioning/service/sensorrecorder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <cstdio>

using namespace qvn;

namespace {

// The chunk's JSON again, for the summary line (the chunk on disk stays as written).
nlohmann::json inflateChunk(const QByteArray &gz)
{
    const auto text = Gzip::decompress(gz);
    // Returns a null JSON value, which the is_object() test in writeChunk then skips.
    if (!text)
        return {};
    // With exceptions switched off, broken text gives a discarded value instead of a throw, and
    // that is no object either.
    return nlohmann::json::parse(text->toStdString(), nullptr, false);
}

bool writeChunk(SensorRecorder &recorder, const QString &session, int seq, const QDir &out)
{
    // Takes the recorded data out of the recorder's buffer. No chunk is not an error: no file is
    // written, no line is printed and the run goes on.
    const auto chunk = recorder.buffer().drainChunk(session, seq);
    if (!chunk)
        return true;
    // Pads the number to at least four digits, so 7 becomes chunk-0007.json.gz and the files sort
    // by name in recording order.
    const QString name = QStringLiteral("chunk-%1.json.gz").arg(seq, 4, 10, QLatin1Char('0'));
    QFile file(out.filePath(name));
    // A short write counts as a failure just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(*chunk) != chunk->size()) {
        std::fprintf(stderr, "qvn-record: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    nlohmann::json summary { { "file", name.toStdString() }, { "bytes", chunk->size() },
        { "streams", nlohmann::json::object() } };
    const nlohmann::json content = inflateChunk(*chunk);
    // Only top-level arrays are counted as streams; other members of the chunk are left out. If
    // the chunk could not be read back, the line still appears, with an empty streams object.
    if (content.is_object())
        for (const auto &[key, value] : content.items())
            if (value.is_array())
                summary["streams"][key] = value.size();
    std::printf("%s\n", summary.dump().c_str());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Records a replayed sensor trace into gzip chunks."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("trace"), QStringLiteral("Sensor trace (NDJSON)."), QStringLiteral("file") });
    parser.addOption({ QStringLiteral("seconds"), QStringLiteral("Seconds of the trace to record."),
        QStringLiteral("n") });
    parser.addOption(
        { QStringLiteral("out"), QStringLiteral("Folder for the chunks."), QStringLiteral("dir") });
    parser.addOption({ QStringLiteral("chunk-seconds"), QStringLiteral("Seconds per chunk (default 30)."),
        QStringLiteral("s"), QStringLiteral("30") });
    parser.process(app);
    bool okSeconds = false, okChunk = false;
    const int seconds = parser.value(QStringLiteral("seconds")).toInt(&okSeconds);
    const int chunkSeconds = parser.value(QStringLiteral("chunk-seconds")).toInt(&okChunk);
    // A missing --seconds reads as an empty text, which toInt rejects, so it needs no isSet test.
    // chunkSeconds must be positive because the loop below divides by it.
    if (!parser.isSet(QStringLiteral("trace")) || !parser.isSet(QStringLiteral("out")) || !okSeconds
        || seconds <= 0 || !okChunk || chunkSeconds <= 0) {
        std::fprintf(stderr, "usage: qvn-record --trace FILE --seconds N --out DIR [--chunk-seconds S]\n");
        return 2;
    }
    QString error;
    const auto trace = SensorTrace::read(parser.value(QStringLiteral("trace")), &error);
    if (!trace) {
        std::fprintf(stderr, "qvn-record: %s\n", qPrintable(error));
        return 1;
    }
    QDir out(parser.value(QStringLiteral("out")));
    // Creates the folder together with missing parents, and also succeeds when it already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "qvn-record: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    // Time starts at the trace's own beginning, not at the wall clock. The clock is declared
    // before the replay that gets its address, so it is destroyed after it.
    ReplayClock clock(trace->t0);
    SensorReplay replay(*trace, &clock);
    // Permission and Bluetooth power are set up before the recorder is created and started.
    replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
    auto bluetooth = std::make_shared<BluetoothPowerState>();
    bluetooth->setPoweredOn(true);
    SensorRecorder recorder(replay.locationManagerFactory(), replay.motionSensorsFactory(), bluetooth);
    // One session id is shared by every chunk of this run; seq tells the chunks apart.
    const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
    recorder.requestPermissions();
    recorder.start(true);
    int seq = 0;
    for (int s = 1; s <= seconds; ++s) {
        // Moves the replay on by one second without waiting, then lets Qt deliver queued events
        // before a chunk may be cut.
        clock.advance(1.0);
        QCoreApplication::processEvents();
        // With 70 seconds and chunks of 30, this cuts chunk 0 at s = 30 and chunk 1 at s = 60. The
        // number also advances when there was nothing to write, so file numbers can have gaps.
        if (s % chunkSeconds == 0 && !writeChunk(recorder, session, seq++, out))
            return 1;
    }
    // Stops first, so that the final drain takes all that is left: in the example, the last 10
    // seconds as chunk 2.
    recorder.stop();
    if (!writeChunk(recorder, session, seq, out))
        return 1;
    return 0;
}
