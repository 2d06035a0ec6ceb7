// SPDX-License-Identifier: MIT
// Two users against the dev server over loopback: Ada shares with Grace, whose sharing service
// sees Ada's sealed positions over the relay, and from the inbox while the relay is away.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "platform/keychain/memorykeychainstore.h"
#include "platform/notifications/recordingnotifications.h"
#include "sharing/crypto/vismocrypto.h"
#include "sharing/service/vismoservice.h"
#include "sharing/vismokeys.h"
#include "sharing/vismoplaintextcodec.h"
#include "tools/devserver/devserverthread.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

template <typename T> T run(QCoro::Task<T> task)
{
    return waitForTask(std::move(task));
}

/// Runs the event loop until `done` holds, woken by events only; the deadline only bounds a
/// failing test.
template <typename Predicate> bool processUntil(Predicate done)
{
    QDeadlineTimer guard(20'000);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return true;
}

} // namespace

class TestVismoServiceServer : public QObject
{
    Q_OBJECT
private slots:
    void relayThenInbox()
    {
        dev::DevServerThread server;
        ManualClock clock(QDateTime::currentSecsSinceEpoch());
        MemoryKeychainStore store;
        auto loaded = VismoKeys::load(store);
        QVERIFY(loaded.ok());
        const VismoKeys graceKeys = std::move(loaded).value();
        AppConfig config;
        config.baseURL = server.baseURL();
        APIClient ada(config);
        APIClient grace(config);
        {
            QMutexLocker lock(&server.server().state().mutex);
            ada.setToken(server.server().state().issueToken(QStringLiteral("u-ada")));
            grace.setToken(server.server().state().issueToken(QStringLiteral("u-grace")));
        }
        run(grace.putDeviceKey(*graceKeys.deviceKeyBody()));
        run(ada.setSharing({ SharingTarget { QStringLiteral("u-grace"), std::nullopt } }, true));

        QTemporaryDir dir;
        AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
        RealtimeClient realtime(realtimeHooks(grace));
        RecordingFeedback feedback;
        AppModel app(grace, settings, realtime, feedback, AppServices {});
        MeDTO me;
        me.id = QStringLiteral("u-grace");
        app.setMe(me);
        RecordingNotifications notifications;
        VismoService service({ clock, graceKeys, store, notifications });
        service.start(app);
        QVERIFY(processUntil([&] { return realtime.isConnected(); }));

        const auto post = [&](double lat) {
            VismoPlaintext plaintext;
            plaintext.lon = 13.4;
            plaintext.lat = lat;
            plaintext.ts = clock.now();
            const QString envelope = VismoCrypto::seal(
                *VismoPlaintextCodec::encode(plaintext), graceKeys.agreement().publicKey())
                                         .value();
            run(ada.postBlobs({ BlobItem { graceKeys.deviceId(), envelope } }));
        };
        const auto adaLat = [&] { return service.friendLocations().value(QStringLiteral("u-ada")).lat; };

        post(52.5);
        QVERIFY(processUntil([&] { return adaLat() == 52.5; }));

        run(ada.sendJSON("POST", "/__dev/relay/drop", QJsonObject { { "down", true } }));
        QVERIFY(processUntil([&] { return !realtime.isConnected(); }));
        clock.advance(1);
        post(52.6);
        QCOMPARE(adaLat(), 52.5); // nothing polls before the loop's next pass
        clock.advance(15);
        QVERIFY(processUntil([&] { return adaLat() == 52.6; }));
        service.stop();
    }
};

QTEST_GUILESS_MAIN(TestVismoServiceServer)
#include "tst_vismoserviceserver.moc"
