// SPDX-License-Identifier: MIT
#include "core/waitfortask.h"
#include "platform/replay/sensorreplay.h"
#include "positioning/service/positionprovider.h"
#include "serverrig.h"

#include <QMetaProperty>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace qvn;
using qvn::test::ServerRig;

namespace {

// A provider wired to a replayed trace and a hand-driven clock, so that time moves only when a
// test advances it. The declaration order matters: the replay holds a pointer to the clock and the
// provider uses factories of the replay, so each is built after what it depends on and destroyed
// before it.
struct ProviderRig
{
    ReplayClock clock;
    SensorReplay replay;
    PositionProvider provider;
    QStringList statuses;

    // The clock starts at the trace's own t0, which puts the provider's time and the record times
    // on one scale.
    ProviderRig(const SensorTrace &trace, BundleStore store)
        : clock(trace.t0)
        , replay(trace, &clock)
        , provider(std::move(store),
              PositionProvider::Platform { replay.locationManagerFactory(), replay.motionSensorsFactory(),
                  [this] { return clock.now(); } })
    {
        // Permission is granted up front so that start() can scan. Tests of a denial change it
        // later.
        replay.setAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
        // Records the path of statuses, adding a name only when it differs from the last one.
        // Repeated signals for one status therefore leave a single entry, and tests can compare
        // whole lists.
        QObject::connect(&provider, &PositionProvider::statusChanged, &provider, [this] {
            if (statuses.isEmpty() || statuses.last() != provider.statusName())
                statuses.append(provider.statusName());
        });
    }

    // Moves the replay one second on and waits until that window is published.
    bool nextWindow()
    {
        // The spy must exist before the clock moves, because the window may be published inside
        // advance(). The count is read first for the same reason: wait() reacts only to a further
        // signal and would run into its 5 seconds.
        QSignalSpy published(&provider, &PositionProvider::windowPublished);
        clock.advance(1.0);
        return published.count() > 0 || published.wait(5000);
    }
};

// Reads a trace by name from the build directory. A missing or unreadable one ends the test
// program with the reader's message, so callers always get a usable trace.
SensorTrace campusTrace(const QString &name)
{
    QString error;
    auto trace = SensorTrace::read(
        qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus/traces/%1.ndjson").arg(name), &error);
    if (!trace)
        qFatal("%s", qPrintable(error));
    return *trace;
}

SensorTrace sampleTrace()
{
    return campusTrace(QStringLiteral("beacons-HG"));
}

// Runs the main thread's events until everything posted so far has run, and what that posted in
// turn: a result travels back from the engine in two hops.
void settle()
{
    // Posted events run in order, so once the marker has run, everything posted before it has too.
    // The second round catches what those events posted; with one round a result could still be on
    // its way when a test checks that nothing arrived.
    for (int hop = 0; hop < 2; ++hop) {
        bool reached = false;
        QMetaObject::invokeMethod(
            qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
        while (!reached)
            QCoreApplication::processEvents();
    }
}

// One property of a gadget held in a QVariant, read through its meta-object.
QVariant field(const QVariant &gadget, const char *name)
{
    // An invalid QVariant, a type without a meta-object and an unknown property name all give an
    // invalid result instead of a crash. Because the result is again a QVariant, calls can be
    // nested to reach a gadget inside a gadget.
    const QMetaObject *meta = gadget.metaType().metaObject();
    if (!meta || meta->indexOfProperty(name) < 0)
        return {};
    return meta->property(meta->indexOfProperty(name)).readOnGadget(gadget.constData());
}

} // namespace

// Drives PositionProvider through whole sessions against a local server and replayed sensors:
// start, windows, bundle switches, pause, failure and stop. A test usually awaits start(),
// advances the clock a second at a time and then checks the status, the estimate and the bundle
// directory. Server, clock and engine probe are the levers for forcing an update, silence or an
// exception at a chosen moment.
class TestPositionProvider : public QObject
{
    Q_OBJECT
private slots:
    // Start, bundle update (200, then 304), switch with other buildings' caches kept, offline
    // restart from the cache.
    void lifecycleOverLoopback()
    {
        // Declared outside the inner block so that the cache filled by the first provider is still
        // there for the offline one.
        ServerRig server;
        const SensorTrace trace = sampleTrace();
        QString oldHG;
        QString newHG;
        QString nwFolder;
        {
            ProviderRig rig(trace, server.store());
            waitForTask(rig.provider.start(QStringLiteral("HG")));
            // Loading the bundle ends in searching, not running, because no window has been
            // processed yet.
            QCOMPARE(rig.statuses, (QStringList { "downloading", "loading", "searching" }));
            QCOMPARE(*rig.provider.building(), QStringLiteral("HG"));
            for (int i = 0; i < 5; ++i)
                QVERIFY(rig.nextWindow());
            QCOMPARE(rig.statuses.last(), QStringLiteral("running"));
            QVERIFY(rig.provider.estimate().has_value());
            QVERIFY(rig.provider.beaconsHeard() > 0);
            QCOMPARE(rig.provider.estimate()->building, QStringLiteral("HG"));
            oldHG = *rig.provider.bundleDirectory();

            // Puts a second building into the cache, so that the cleanup after the switch has
            // something it must leave alone.
            nwFolder = waitForTask(rig.provider.store().localizerDirectory(QStringLiteral("NW")));
            // Raising the revision changes the manifest, so the next check finds a bundle that
            // lands in a directory of its own.
            server.publish({ { "revision", QJsonObject { { "HG", 2 } } } });
            QVERIFY(waitForTask(rig.provider.checkForBundleUpdate()));
            newHG = *rig.provider.pendingBundleDirectory();
            QVERIFY(newHG != oldHG);
            // While running, only a forced switch goes ahead.
            waitForTask(rig.provider.applyPendingBundle(false));
            QCOMPARE(*rig.provider.pendingBundleDirectory(), newHG);
            // Cleared so that the list holds the switch alone. It has no downloading entry because
            // the update check already fetched the bundle.
            rig.statuses.clear();
            waitForTask(rig.provider.applyPendingBundle(true));
            QCOMPARE(rig.statuses, (QStringList { "idle", "loading", "searching" }));
            QCOMPARE(*rig.provider.bundleDirectory(), newHG);
            QVERIFY(!rig.provider.pendingBundleDirectory());
            QVERIFY(!rig.provider.estimate()); // a fresh engine: nothing carried over
            QVERIFY(!QFileInfo::exists(oldHG)); // collected once the new one is in use
            QVERIFY(BundleStore::isComplete(nwFolder)); // another building's cache untouched
            QCOMPARE(*rig.provider.store().cachedDirectory(QStringLiteral("NW")), nwFolder);
            // The same manifest again: 304, nothing pending.
            QVERIFY(!waitForTask(rig.provider.store().manifestIfChanged(QStringLiteral("HG"))));
            QVERIFY(!waitForTask(rig.provider.checkForBundleUpdate()));
            QVERIFY(rig.nextWindow());
            QCOMPARE(rig.provider.statusName(), QStringLiteral("running"));
        }
        // Offline: nothing listens on port 1, the cache answers.
        ProviderRig offline(trace, server.store(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        waitForTask(offline.provider.start(QStringLiteral("HG")));
        // The path is the same as online: the status still passes through downloading before the
        // cached bundle is loaded.
        QCOMPARE(offline.statuses, (QStringList { "downloading", "loading", "searching" }));
        QCOMPARE(*offline.provider.bundleDirectory(), newHG);
    }

    // Offline without a cache: the transport error, as a failure.
    void offlineWithoutCacheFails()
    {
        ServerRig server;
        ProviderRig rig(sampleTrace(), server.store(QUrl(QStringLiteral("http://127.0.0.1:1"))));
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        QCOMPARE(rig.statuses.first(), QStringLiteral("downloading"));
        // The failure is read from the status, with the text in its message; the awaited start
        // itself just completes.
        QCOMPARE(rig.provider.status().kind, ProviderStatus::Kind::Failed);
        QVERIFY(!rig.provider.status().message.isEmpty());
    }

    // A window whose step returns after stop is dropped and does not revive the provider;
    // a second start while the first waits leaves one scan loop.
    void lateWindowAfterStopIsDropped()
    {
        ServerRig server;
        ProviderRig rig(sampleTrace(), server.store());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        QSemaphore stepped;
        // Released when the engine leaves the step, which tells the test that the computation is
        // over without running the main thread's events.
        rig.provider.engineRunner()->setProbe([&stepped](bool entering) {
            if (!entering)
                stepped.release();
        });
        QSignalSpy published(&rig.provider, &PositionProvider::windowPublished);
        rig.clock.advance(1.0); // the window's step is now in flight
        // Its result is on the way back before the stop, however slow the machine is.
        QVERIFY(stepped.tryAcquire(1, 60000));
        rig.provider.stop();
        // Gives the late result its chance to arrive. Without this the zero count below would
        // prove nothing.
        settle();
        QCOMPARE(published.count(), 0);
        QCOMPARE(rig.provider.statusName(), QStringLiteral("idle"));
        QVERIFY(!rig.provider.estimate());
        QVERIFY(!rig.provider.isPaused());
    }

    // An exception from the engine ends scanning with the status failed and its text, whichever
    // operation threw; the provider publishes nothing more, and a new start runs again.
    void engineFailureEndsInFailedStatus_data()
    {
        // The first three rows are matched by name in the test; the resume row is what remains for
        // its last branch.
        QTest::addColumn<QString>("operation");
        QTest::newRow("window step") << QStringLiteral("step");
        QTest::newRow("level elevations") << QStringLiteral("levels");
        QTest::newRow("filter reset") << QStringLiteral("reset");
        QTest::newRow("belief reset on resume") << QStringLiteral("resume");
    }

    void engineFailureEndsInFailedStatus()
    {
        QFETCH(QString, operation);
        ServerRig server;
        ProviderRig rig(sampleTrace(), server.store());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        // One good window first, so that there is an estimate whose removal can be checked after
        // the failure.
        QVERIFY(rig.nextWindow());
        QVERIFY(rig.provider.estimate());
        // This probe throws on every entry, not just once. The later start still works because the
        // failed runner is dropped, and the probe goes with it.
        rig.provider.engineRunner()->setProbe([](bool entering) {
            if (entering)
                throw std::runtime_error("engine fault");
        });
        // Each branch reaches the engine by another route: a scanned window, a setter that returns
        // at once, an awaited reset, and a resume that asks for a belief reset.
        if (operation == QLatin1String("step")) {
            rig.clock.advance(1.0);
        } else if (operation == QLatin1String("levels")) {
            rig.provider.setLevelElevationM({ { QStringLiteral("HG.1"), 3.0 } });
        } else if (operation == QLatin1String("reset")) {
            waitForTask(rig.provider.resetFilter());
        } else {
            rig.provider.pause();
            waitForTask(rig.provider.resume(true));
        }
        // Polls, because after a window step or a setter the exception reaches the provider only
        // through later events.
        QTRY_COMPARE(rig.provider.statusName(), QStringLiteral("failed"));
        QCOMPARE(rig.provider.status().message, QStringLiteral("engine fault"));
        QVERIFY(!rig.provider.isScanning());
        QVERIFY(!rig.provider.isPaused());
        QVERIFY(!rig.provider.engineRunner());
        QVERIFY(!rig.provider.estimate());
        QSignalSpy published(&rig.provider, &PositionProvider::windowPublished);
        // Another second on the clock would produce a window if scanning were still active.
        rig.clock.advance(1.0);
        settle();
        QCOMPARE(published.count(), 0);
        QCOMPARE(rig.provider.statusName(), QStringLiteral("failed"));

        waitForTask(rig.provider.start(QStringLiteral("HG")));
        QVERIFY(rig.nextWindow());
        QCOMPARE(rig.provider.statusName(), QStringLiteral("running"));
    }

    // Neither start is awaited before the other is requested. The later one decides the building,
    // and the count of open streams shows that the earlier one left no scan of its own behind.
    void overlappingStartsRunOneLoop()
    {
        ServerRig server;
        ProviderRig rig(sampleTrace(), server.store());
        auto first = rig.provider.start(QStringLiteral("HG"));
        auto second = rig.provider.start(QStringLiteral("NW"));
        waitForTask(std::move(first));
        waitForTask(std::move(second));
        QCOMPARE(*rig.provider.building(), QStringLiteral("NW"));
        QCOMPARE(rig.provider.scanner().openStreams(), 1);
        QVERIFY(rig.provider.isScanning());
    }

    // A bundle switch asked for while a start still fetches or loads its bundle must not cut
    // that start off: the switch waits, and the start ends scanning on the newest bundle.
    void pendingBundleWaitsForAStartInProgress()
    {
        ServerRig server;
        ProviderRig rig(sampleTrace(), server.store());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        server.publish({ { "revision", QJsonObject { { "HG", 3 } } } });
        QVERIFY(waitForTask(rig.provider.checkForBundleUpdate()));
        const QString pending = *rig.provider.pendingBundleDirectory();
        // The fetched bundle stays pending across the stop, which sets up the start below with a
        // switch already waiting.
        rig.provider.stop();

        // Deliberately not awaited: the provider must be in the middle of starting when the switch
        // is requested.
        auto starting = rig.provider.start(QStringLiteral("HG"));
        QVERIFY(rig.provider.isStarting());
        // Even a forced switch returns without acting here, so the bundle is still pending
        // afterwards.
        waitForTask(rig.provider.applyPendingBundle(true));
        // value_or turns a missing directory into an empty string, which fails the comparison
        // instead of dereferencing an empty optional.
        QCOMPARE(rig.provider.pendingBundleDirectory().value_or(QString()), pending);
        waitForTask(std::move(starting));
        QVERIFY(!rig.provider.isStarting());
        QVERIFY(rig.provider.isScanning());
        QCOMPARE(rig.provider.statusName(), QStringLiteral("searching"));
        // The start took up the pending bundle by itself; no second call to applyPendingBundle()
        // was needed.
        QCOMPARE(rig.provider.bundleDirectory().value_or(QString()), pending);
        QVERIFY(!rig.provider.pendingBundleDirectory());
    }

    // Ten seconds without a beacon: estimate gone, noBeacons, and a waiting bundle goes in.
    void silenceSwitchesPendingBundle()
    {
        ServerRig server;
        // A synthetic trace: the clock starts at 2000 and an empty beacon batch follows each
        // second from 2001 to 2040. The scanner thus keeps reporting while nothing is heard.
        QByteArray ndjson = "{\"type\":\"header\",\"t0\":2000}\n";
        for (int i = 1; i <= 40; ++i)
            ndjson += "{\"type\":\"beacons\",\"t\":" + QByteArray::number(2000 + i) + ",\"readings\":[]}\n";
        ProviderRig rig(*SensorTrace::parse(ndjson), server.store());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        // Nine windows bring the clock to 2009, one second short of the limit, so the status must
        // still be searching.
        for (int i = 0; i < 9; ++i)
            QVERIFY(rig.nextWindow());
        QCOMPARE(rig.provider.statusName(), QStringLiteral("searching"));
        QCOMPARE(rig.provider.beaconsHeard(), 0);
        // The clock stands still during the update check, so the time spent fetching does not
        // count towards the ten seconds.
        server.publish({ { "revision", QJsonObject { { "HG", 3 } } } });
        QVERIFY(waitForTask(rig.provider.checkForBundleUpdate()));
        const QString pending = *rig.provider.pendingBundleDirectory();
        rig.statuses.clear();
        QVERIFY(rig.nextWindow()); // 10 s after the loop started
        QCOMPARE(rig.statuses.first(), QStringLiteral("noBeacons"));
        // The window only triggers the switch. Loading goes on afterwards, so the directory and
        // the status list are polled.
        QTRY_COMPARE(rig.provider.bundleDirectory().value_or(QString()), pending);
        QTRY_COMPARE(rig.statuses, (QStringList { "noBeacons", "idle", "loading", "searching" }));
        QVERIFY(!rig.provider.estimate());
    }

    // Pausing shows the status idle but keeps the last estimate on display. A resume without
    // permission reports the denial and leaves the provider paused.
    void pauseKeepsEstimateAndDeniedPermission()
    {
        ServerRig server;
        ProviderRig rig(sampleTrace(), server.store());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        QVERIFY(rig.nextWindow());
        QVERIFY(rig.nextWindow());
        const auto estimate = rig.provider.estimate();
        QVERIFY(estimate);
        rig.provider.pause();
        QVERIFY(rig.provider.isPaused());
        QCOMPARE(rig.provider.estimate(), estimate);
        QCOMPARE(rig.provider.statusName(), QStringLiteral("idle"));
        // Permission is withdrawn during the pause, so resume() is the first call to meet it.
        rig.replay.setAuthorization(AuthorizationStatus::Denied);
        waitForTask(rig.provider.resume(false));
        QCOMPARE(rig.provider.statusName(), QStringLiteral("permissionDenied"));
        QVERIFY(rig.provider.isPaused());
    }

    // The value properties QML binds to notify once for every publish that changes what they
    // read and never for one that leaves it as it was: a stair climb (positions, a new level,
    // a floor-change hint), then silence (estimate cleared once, then left alone).
    void valuePropertiesNotifyOnRealChangesOnly()
    {
        ServerRig server;
        ProviderRig rig(campusTrace(QStringLiteral("scenario-stair-climb")), server.store());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        QVERIFY(rig.provider.isScanning());
        // The position in this list is the index p used for the properties, spies and counters
        // below, so all of them must stay in step.
        const char *const names[] = { "estimate", "rawEstimate", "fused", "floorChange" };
        std::vector<QMetaProperty> properties;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const char *name : names) {
            const QMetaObject *meta = rig.provider.metaObject();
            QVERIFY2(meta->indexOfProperty(name) >= 0, name);
            properties.push_back(meta->property(meta->indexOfProperty(name)));
            QVERIFY2(properties.back().hasNotifySignal(), name);
            // The spy listens to the notify signal named by the meta-object, the one a QML binding
            // would use. Spies are held by pointer because a QObject can be neither copied nor
            // moved into a vector.
            spies.push_back(std::make_unique<QSignalSpy>(&rig.provider, properties.back().notifySignal()));
        }
        std::vector<int> changed(properties.size()), unchanged(properties.size());
        // Plays one window and compares each property before and after it with the signals sent
        // meanwhile. It returns false on a timeout or on the first mismatch.
        const auto window = [&](bool silent) {
            std::vector<QVariant> before;
            std::vector<qsizetype> signalled;
            for (size_t p = 0; p < properties.size(); ++p) {
                before.push_back(properties[p].read(&rig.provider));
                signalled.push_back(spies[p]->count());
            }
            QSignalSpy published(&rig.provider, &PositionProvider::windowPublished);
            rig.clock.advance(1.0);
            // Once the trace has run out, an empty batch stands for a scan that heard nothing.
            if (silent)
                rig.replay.injectRanging(RangingBatch { rig.clock.now(), {} });
            if (published.isEmpty() && !published.wait(5000))
                return false;
            for (size_t p = 0; p < properties.size(); ++p) {
                // The comparison is by value, so an equal estimate that was stored anew counts as
                // unchanged and must not have been signalled.
                const bool differs = properties[p].read(&rig.provider) != before[p];
                (differs ? changed : unchanged)[p] += 1;
                // A changed value needs exactly one signal and an unchanged one none. Two signals
                // for one change give 2 against 1 and fail, just as a missing signal gives 0
                // against 1.
                if (spies[p]->count() - signalled[p] != (differs ? 1 : 0)) {
                    qWarning("%s: %lld notification(s) for a %s value at %.1f", names[p],
                        qlonglong(spies[p]->count() - signalled[p]), differs ? "changed" : "unchanged",
                        rig.clock.now());
                    return false;
                }
            }
            return true;
        };
        const double end = rig.replay.trace().records.last().t;
        // Stops before a step would pass the last record: with that record at 10.0 and the clock
        // at 9.5, the next window would end at 10.5 and is not played.
        while (rig.clock.now() + 1.0 <= end)
            QVERIFY(window(false));
        QVERIFY(rig.provider.floorChange());
        QCOMPARE(rig.provider.floorChange()->direction, qint64(1));
        // Fifteen silent seconds go beyond the ten after which the estimate is cleared, which
        // leaves some windows where nothing changes any more.
        for (int i = 0; i < 15; ++i)
            QVERIFY(window(true));
        QCOMPARE(rig.provider.statusName(), QStringLiteral("noBeacons"));
        QVERIFY(!rig.provider.estimate());
        for (size_t p = 0; p < properties.size(); ++p) {
            // Guards against an empty success: a property that never changed would satisfy the
            // signal check without having tested a notification.
            QVERIFY2(changed[p] > 0, names[p]);
            // The localizer's own estimate moves with every window, heard or not.
            if (qstrcmp(names[p], "rawEstimate") != 0)
                QVERIFY2(unchanged[p] > 0, names[p]);
        }
        // The same hint twice at one instant: one change.
        QSignalSpy floorChanged(&rig.provider, &PositionProvider::floorChangeChanged);
        // The clock is not moved between the two calls, so both hints carry the same time and
        // direction and the second equals the stored one.
        rig.provider.motion().onFloorChange(-1);
        rig.provider.motion().onFloorChange(-1);
        QCOMPARE(floorChanged.count(), 1);
        QCOMPARE(rig.provider.floorChange()->direction, qint64(-1));
    }

    // Read through the meta-object, each value property holds the gadget of its typed getter,
    // whose fields are properties of their own; none is an invalid QVariant.
    void valuePropertiesReadAsGadgets()
    {
        ServerRig server;
        ProviderRig rig(campusTrace(QStringLiteral("scenario-stair-climb")), server.store());
        // Before the first start there is no value, and an empty optional reads as an invalid
        // QVariant, which a binding can test for.
        QVERIFY(!rig.provider.property("estimate").isValid());
        QVERIFY(!rig.provider.property("fused").isValid());
        QVERIFY(!rig.provider.property("floorChange").isValid());
        waitForTask(rig.provider.start(QStringLiteral("HG")));
        for (int i = 0; i < 5; ++i)
            QVERIFY(rig.nextWindow());
        // The hint is given by hand, so floorChange has a known direction and the current clock
        // time whatever the trace did so far.
        rig.provider.motion().onFloorChange(1);

        const QVariant estimate = rig.provider.property("estimate");
        // The property must hold the bare gadget type, not an optional around it, or its fields
        // could not be read by name.
        QCOMPARE(estimate.metaType(), QMetaType::fromType<PositionEstimate>());
        QCOMPARE(estimate.value<PositionEstimate>(), *rig.provider.estimate());
        QCOMPARE(field(estimate, "levelId").toString(), rig.provider.estimate()->levelId);
        QCOMPARE(field(estimate, "x").toDouble(), rig.provider.estimate()->x);
        // The published estimate takes its spread from the fused accuracy, so the two must agree
        // exactly.
        QCOMPARE(field(estimate, "spreadM").toDouble(), rig.provider.fused()->accuracyM);
        QCOMPARE(field(estimate, "building").toString(), QStringLiteral("HG"));

        const QVariant fused = rig.provider.property("fused");
        const FusedEstimate &f = *rig.provider.fused();
        QCOMPARE(fused.metaType(), QMetaType::fromType<FusedEstimate>());
        QCOMPARE(fused.value<FusedEstimate>(), f);
        QCOMPARE(field(fused, "levelId").toString(), *f.levelId);
        QCOMPARE(field(fused, "t").toDouble(), rig.clock.now());
        QCOMPARE(field(fused, "accuracyM").toDouble(), f.accuracyM);
        QCOMPARE(field(fused, "source").toString(), QStringLiteral("fused"));
        QCOMPARE(field(fused, "environment").toString(), QStringLiteral("indoor"));
        QVERIFY(!field(fused, "nearBuilding").isValid());
        // raw is itself an optional gadget. It must come out unwrapped too, so that the next line
        // can read a field through both levels.
        QCOMPARE(field(fused, "raw").value<PositionEstimate>(), *f.raw);
        QCOMPARE(field(field(fused, "raw"), "levelId").toString(), f.raw->levelId);

        const QVariant floorChange = rig.provider.property("floorChange");
        QCOMPARE(field(floorChange, "direction").toLongLong(), 1LL);
        QCOMPARE(field(floorChange, "at").toDouble(), rig.clock.now());

        // Stopping clears the position values, so their properties turn invalid again.
        rig.provider.stop();
        QVERIFY(!rig.provider.property("estimate").isValid());
        QVERIFY(!rig.provider.property("fused").isValid());
        QVERIFY(rig.provider.property("floorChange").isValid()); // kept by stop()
    }
};

QTEST_GUILESS_MAIN(TestPositionProvider)
#include "tst_positionprovider.moc"
