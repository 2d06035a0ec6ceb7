// SPDX-License-Identifier: MIT
// A hunt on the sample campus's hunt walk against the dev server seeded from the same campus:
// the list near HG, uploads every 10 s, the target warming up to "very close", a placement at
// its true place, the last upload after stop. Positions are the walk's own truth.
#include "contribute/api/urlsessioncontributeapi.h"
#include "core/processuntil.h"
#include "core/waitfortask.h"
#include "hunt/beaconhuntcontroller.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/replay/replayclock.h"
#include "platform/replay/sensorreplay.h"
#include "tools/devserver/devserverthread.h"

#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

class TestBeaconHuntWalk : public QObject
{
    Q_OBJECT

private slots:
    void journey()
    {
        // Needs QVN_BUILD_DIR to point at the build directory that holds the sample campus; a
        // trace that cannot be read stops the test with the reader's own message.
        const QString path
            = qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/traces/hunt-HG.ndjson");
        QString error;
        const auto trace = SensorTrace::read(path, &error);
        QVERIFY2(trace, qPrintable(error));
        // The same file is read a second time as plain lines, for the target in its first line and
        // for the walker's true positions, which the test uses beside the parsed trace.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        const QJsonObject target = QJsonDocument::fromJson(lines[0]).object().value("target").toObject();
        const QString key = target.value("key").toString();
        QMap<double, PositionSnapshot> truth; // by time: where the walker was
        for (const QByteArray &line : lines) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            // Skips the header, other kinds of record and the empty piece after a final newline,
            // which parses to an object without a type.
            if (r.value("type") != "beacons")
                continue;
            const QJsonObject t = r.value("truth").toObject();
            truth.insert(r.value("t").toDouble(),
                { t.value("levelId").toString(), t.value("x").toDouble(), t.value("y").toDouble(),
                    t.value("lon").toDouble(), t.value("lat").toDouble(), 2 });
        }
        // The position lookup and the end of the walk both need a filled map, and a very short
        // walk would finish before the upload count below meant much.
        QVERIFY(truth.size() > 30);

        // Starts at the trace's own t0, so clock times can be looked up directly in the truth map.
        // The clock is declared before the replay and the server because both use it, and so it
        // outlives them.
        ReplayClock clock(trace->t0);
        SensorReplay replay(*trace, &clock);
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        DevServerThread server;
        DevState &state = server.server().state();
        QMutexLocker lock(&state.mutex);
        state.beacons.nowMs = [&clock] { return qint64(clock.now() * 1000); };
        const QString token = state.issueToken("u-ada");
        lock.unlock();
        auto api = std::make_shared<URLSessionContributeAPI>(server.baseURL(), [token] {
            return ContributeAPI::Headers { { "X-QVN-Token", token.toUtf8() } };
        });
        RecordingFeedback feedback;
        // Gives the last known position at or before now. With entries at 10 and 11 s and the
        // clock at 10.4, upperBound finds 11 and the step back gives 10. Before the first entry
        // there is nothing to step back to, so the first one is used.
        const auto position = [&]() -> std::optional<PositionSnapshot> {
            auto at = truth.upperBound(clock.now());
            if (at == truth.begin())
                return truth.first();
            return *std::prev(at);
        };
        // The position lambda refers to locals of this function, so the controller must not
        // outlive them; the wait for its deletion at the end sees to that.
        QPointer<BeaconHuntController> hunt = new BeaconHuntController({ api, replay.locationManagerFactory(),
            replay.motionSensorsFactory(), &clock, &feedback, QStringLiteral("HG"), position, {} });
        // Counts finished uploads on the controller's side, while the server's request count is
        // checked separately.
        QSignalSpy uploads(hunt.data(), &BeaconHuntController::sightingsSentChanged);

        hunt->start();
        QVERIFY(processUntil([&] { return !hunt->items().isEmpty() && !hunt->loading(); }));
        QVERIFY(hunt->items().size() <= 12);
        const auto item = std::find_if(hunt->items().begin(), hunt->items().end(),
            [&](const BeaconHuntItemDTO &i) { return i.key == key; });
        QVERIFY2(item != hunt->items().end(), qPrintable(key));
        hunt->select(*item);

        // Second by second to the end of the walk; each 10 s an upload the server counts.
        const double start = clock.now();
        QSet<BeaconHotCold::Advice::Kind> advice;
        // Set to opposite ends of a heat from 0 to 1, so that the first reading replaces both.
        double coldest = 1, hottest = 0;
        // Ends about 3 s before the last window. The loop passes that point by less than 1 s, so
        // windows are left for the 2 s step after the placement.
        while (clock.now() < truth.lastKey() - 3) {
            clock.advance(1);
            // Full ten-second spans since the start: 9 s gives 0, 10 s gives 1, 25 s gives 2.
            const int due = int((clock.now() - start) / 10);
            // Waits for the answers before the clock moves again. Without this the replayed time
            // would run ahead of the network, and the uploads could no longer be matched to their
            // seconds.
            QVERIFY(processUntil([&] { return uploads.count() >= due && !hunt->loading(); }));
            QCOMPARE(server.requests("/api/beacons/sightings"), due);
            advice.insert(hunt->hotCold().advice(hunt->heading()).kind);
            coldest = std::min(coldest, hunt->hotCold().heat());
            hottest = std::max(hottest, hunt->hotCold().heat());
        }
        QVERIFY(advice.contains(BeaconHotCold::Advice::Kind::veryClose));
        // The heat has to rise clearly over the walk; a reading that stays level would fail even
        // if it were high.
        QVERIFY(hottest > coldest + 0.3);

        // Level, position and height come from the trace's header, so the placement lies exactly
        // on the target.
        BeaconPlacement placement;
        placement.key = key;
        placement.levelId = target.value("levelId").toString();
        placement.lon = target.value("lon").toDouble();
        placement.lat = target.value("lat").toDouble();
        placement.z = target.value("z").toDouble();
        placement.method = BeaconPlacement::Method::manual;
        placement.sessionId = hunt->sessionId();
        const auto result = waitForTask(hunt->submitPlacement(placement));
        QVERIFY2(result.valid, qPrintable(result.message));
        // The whole placement award: what the walk heard on the way does not eat up the day's cap.
        QCOMPARE(result.points.size(), 1);
        QCOMPARE(result.points[0].kind, QStringLiteral("placement"));
        QCOMPARE(result.points[0].points, 5);
        QVERIFY(processUntil([&] { return !hunt->loading(); }));

        clock.advance(2); // the walk's last windows, heard after the placement's upload
        // Something must be pending before the stop, as it is the stop that has to send it; with
        // nothing pending no further request would come.
        QVERIFY(processUntil([&] { return !hunt->loading() && !hunt->pending().isEmpty(); }));
        const int before = server.requests("/api/beacons/sightings");
        hunt->stop();
        hunt->release();
        // The controller stays alive until its last upload ends, so once the pointer is null the
        // request count is final.
        QVERIFY(processUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !hunt;
        }));
        QCOMPARE(server.requests("/api/beacons/sightings"), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestBeaconHuntWalk)
#include "tst_beaconhuntwalk.moc"
