// SPDX-License-Identifier: MIT
// qvn-ar-scene: a synthetic camera walk written as a frame log.
//
//   qvn-ar-scene --scene corridor|plates|dropouts|hunt --seconds S --out DIR [--no-depth]
//                [--image-every S]
//
// Writes DIR/<scene>.ndjson (30 frames a second of virtual time, with depth maps unless
// --no-depth) and a camera picture beside it every S seconds (1 unless given; 0 keeps none),
// so a log small enough to keep with the sources can still carry a few pictures. Prints the
// log's path. Usage errors exit 2, a folder that cannot be written exits 1.
#include "platform/ar/recordingarsession.h"
#include "platform/ar/serialqueue.h"
#include "platform/ar/syntheticarsession.h"
#include "platform/clock/manualclock.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <limits>

using namespace qvn;

namespace {

// Frames only need to reach the log.
class Discard : public ArSessionDelegate
{
    void frameUpdated(const ArFrame &) override { }
    void sessionFailed(const QString &) override { }
    void sessionInterrupted() override { }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv); // fonts for the drawn plates
    QCommandLineParser parser;
    parser.addOption({ "scene", "corridor, plates, dropouts or hunt", "name" });
    parser.addOption({ "seconds", "length of the walk", "S", "10" });
    parser.addOption({ "out", "folder of the log", "DIR" });
    parser.addOption({ "no-depth", "leave the depth maps out" });
    parser.addOption({ "image-every", "seconds between kept pictures (0: none)", "S", "1" });
    parser.process(app);
    const std::optional<SyntheticArScene> scene = SyntheticArScene::named(parser.value("scene"));
    bool ok = false;
    const double seconds = parser.value("seconds").toDouble(&ok);
    bool imageOk = false;
    const double imageEvery = parser.value("image-every").toDouble(&imageOk);
    if (!scene || !ok || !(seconds > 0 && seconds <= 600) || !imageOk
        || !(imageEvery >= 0 && imageEvery <= 600) || !parser.isSet("out")) {
        std::fputs(
            "usage: qvn-ar-scene --scene corridor|plates|dropouts|hunt --seconds S --out DIR [--no-depth]"
            " [--image-every S]\n",
            stderr);
        return 2;
    }
    const QDir out(parser.value("out"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "qvn-ar-scene: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const QString path = out.filePath(parser.value("scene") + QStringLiteral(".ndjson"));
    ManualClock clock(1'700'000'000);
    SyntheticArSession synthetic(clock, *scene);
    SerialQueue queue(QStringLiteral("qvn.ar-scene"));
    Discard discard;
    {
        RecordingArSession recording(
            synthetic, path, imageEvery > 0 ? imageEvery : std::numeric_limits<double>::infinity());
        if (!recording.isRecording()) {
            std::fprintf(stderr, "qvn-ar-scene: cannot write %s\n", qPrintable(path));
            return 1;
        }
        recording.setDelegate(&discard, &queue);
        ArConfiguration configuration;
        configuration.sceneDepth = !parser.isSet("no-depth");
        recording.run(configuration, true);
        for (double t = 0; t < seconds; t += 0.5) {
            clock.advance(0.5);
            queue.drain();
        }
        recording.pause();
        queue.drain();
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
