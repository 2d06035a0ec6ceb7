// SPDX-License-Identifier: MIT
// qvn-ar-replay: the camera assistant over a frame log, as a walk would run it.
//
//   qvn-ar-replay FILE [--depth] [--overlay] [--codes HG,NW,FO] [--hint HG] [--lines FIXTURE]
//
// Plays FILE on virtual time through the tracker with door-plate reading on (Tesseract, or the
// fixed lines of a recognised-lines fixture) and prints one JSON line per record event, state
// change, walls sample and plate read, in the order they happen. Refused log lines are named
// on stderr. A log that cannot be read exits 1; usage errors exit 2.
#include "contribute/ar/arassisttracker.h"
#include "platform/ar/replayarsession.h"
#include "platform/clock/manualclock.h"
#include "platform/textrecognition/fixturetextrecognizer.h"
#include "platform/textrecognition/tesseracttextrecognizer.h"
#include "positioning/chunkbuffer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QThreadPool>
#include <cstdio>
#include <nlohmann/json.hpp>

using namespace qvn;
using nlohmann::json;

namespace {

void say(const json &line)
{
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

json optional(const std::optional<QString> &text)
{
    return text ? json(text->toStdString()) : json(nullptr);
}

void printRecords(ChunkBuffer &buffer)
{
    auto streams = buffer.drain();
    for (const json &event : streams["events"])
        say({ { "event", event } });
    for (const json &walls : streams["walls"])
        say({ { "walls", walls } });
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument("file", "the frame log");
    parser.addOption({ "depth", "use the scene depth for wall distances" });
    parser.addOption({ "overlay", "start with the camera overlay" });
    parser.addOption({ "codes", "building codes tried on plates", "HG,NW,FO", "HG,NW,FO" });
    parser.addOption({ "hint", "building of a plate without a code", "code", "HG" });
    parser.addOption({ "lines", "recognised-lines fixture instead of Tesseract", "file" });
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fputs(
            "usage: qvn-ar-replay FILE [--depth] [--overlay] [--codes HG,NW,FO] [--hint HG] [--lines F]\n",
            stderr);
        return 2;
    }
    QString error;
    const auto log = ArFrameLog::read(parser.positionalArguments().first(), &error);
    if (!log) {
        std::fprintf(stderr, "qvn-ar-replay: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString &refused : log->errors)
        std::fprintf(stderr, "qvn-ar-replay: refused %s\n", qPrintable(refused));

    std::shared_ptr<const TextRecognizer> recognizer = std::make_shared<TesseractTextRecognizer>();
    if (parser.isSet("lines")) {
        auto fixture = FixtureTextRecognizer::fromFile(parser.value("lines"));
        if (!fixture) {
            std::fprintf(
                stderr, "qvn-ar-replay: %s is no lines fixture\n", qPrintable(parser.value("lines")));
            return 1;
        }
        recognizer = std::make_shared<FixtureTextRecognizer>(*fixture);
    }

    ManualClock clock(1'700'000'000);
    ReplayArSession session(clock, *log);
    ChunkBuffer buffer;
    ARAssistTracker tracker(session, clock, recognizer);
    tracker.ocrCodes = parser.value("codes").split(u',', Qt::SkipEmptyParts);
    tracker.ocrHint = parser.value("hint");
    tracker.onPlate = [](const PlateOCR::Reading &r, double t) {
        say({ { "plate",
            { { "t", t }, { "room", optional(r.room) }, { "building", optional(r.building) },
                { "floor", optional(r.floor) },
                { "confidence", r.confidence ? json(*r.confidence) : json(nullptr) } } } });
    };
    QObject::connect(&tracker, &ARAssistTracker::stateChanged, [&] {
        say({ { "state", tracker.state().toStdString() } });
    });
    tracker.start(buffer, parser.isSet("depth"), parser.isSet("overlay"));
    tracker.setOcrEnabled(true);
    while (!session.finished()) {
        clock.advance(0.1);
        session.drain();
        // A reading in flight finishes before time moves on, so the replay reads as a phone would.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        printRecords(buffer);
    }
    tracker.stop();
    QCoreApplication::sendPostedEvents();
    printRecords(buffer);
    return 0;
}
