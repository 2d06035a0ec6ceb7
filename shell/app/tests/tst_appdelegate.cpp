// SPDX-License-Identifier: MIT
// The application delegate against the dev server over loopback, with recorded notifications.
#include "appfixture.h"
#include "platform/notifications/recordingnotifications.h"
#include "shell/app/appdelegate.h"

#include <QtTest>

using namespace qvn;

// Checks how the delegate turns a push token into hex text and passes it on to the settings and
// the server, and how permission requests and notices reach the notifications object.
// RecordingNotifications takes the platform's place: a test delivers a token through it or reads
// back what it recorded. The fixture and the notifications are declared before the delegate that
// uses them, so they are destroyed after it.
class TstAppDelegate : public QObject
{
    Q_OBJECT

private slots:
    void pushTokenText_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QString>("text");
        QTest::newRow("00 0A FF") << QByteArray::fromHex("000aff") << "000aff";
        QTest::newRow("empty") << QByteArray() << "";
        // Two hex digits per byte: 32 bytes of 0xAB become "ab" 32 times, 64 characters.
        QTest::newRow("32 bytes") << QByteArray(32, '\xab') << QStringLiteral("ab").repeated(32);
    }

    void pushTokenText()
    {
        QFETCH(QByteArray, token);
        QFETCH(QString, text);
        QCOMPARE(AppDelegate::pushTokenText(token), text);
    }

    void deliveredTokenIsStoredAndSent()
    {
        AppFixture f;
        RecordingNotifications notifications;
        AppDelegate delegate(*f.settings, *f.api, notifications);
        QVERIFY(delegate.registerLaunchHandlers());
        notifications.deliverPushToken(QByteArray::fromHex("000aff"));
        // The settings are compared straight after the delivery, so the token has to be stored
        // synchronously; the server's copy arrives over the network and is polled for.
        QCOMPARE(f.settings->apnsToken(), QStringLiteral("000aff"));
        QTRY_COMPARE(f.serverProfileText(QStringLiteral("u-ada"), QStringLiteral("apns_token")),
            QStringLiteral("000aff"));
    }

    void tokenWithoutSessionIsOnlyStored()
    {
        AppFixture f(false);
        RecordingNotifications notifications;
        AppDelegate delegate(*f.settings, *f.api, notifications);
        delegate.registerLaunchHandlers();
        // Taken before the delivery, so requests from the setup do not count towards the one
        // expected below.
        const int before = f.server.server().requestCount();
        notifications.deliverPushToken(QByteArray::fromHex("0102"));
        QCOMPARE(f.settings->apnsToken(), QStringLiteral("0102"));
        // Sent anyway; the server refuses it without a session and the failure is dropped.
        QTRY_COMPARE(f.server.server().requestCount(), before + 1);
    }

    void permissionAndNoticesGoToTheNotifications()
    {
        AppFixture f(false);
        RecordingNotifications notifications;
        notifications.setPermissionGranted(false);
        AppDelegate delegate(*f.settings, *f.api, notifications);
        QCoro::waitFor(delegate.requestNotificationPermission());
        QCOMPARE(notifications.permissionRequests(), 1);
        delegate.postLocalNotification(
            QStringLiteral("Grace arrived on campus"), QStringLiteral("Now at HG"));
        QCOMPARE(notifications.log(), QStringList { "Grace arrived on campus | Now at HG" });
    }
};

QTEST_GUILESS_MAIN(TstAppDelegate)
#include "tst_appdelegate.moc"
