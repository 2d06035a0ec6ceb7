// SPDX-License-Identifier: MIT
#include "platform/notifications/dbusnotifications.h"
#include "platform/notifications/loggingnotifications.h"
#include "platform/notifications/recordingnotifications.h"

#include <QtTest>

using namespace qvn;

// Checks the recording and the logging notifications and the escaping of bodies, all without a
// bus. Both implementations finish a post before it returns, so results are compared right after
// the call. Permission answers are coroutines and are run to their end with QCoro::waitFor.
class TstNotifications : public QObject
{
    Q_OBJECT

private slots:
    void recordsPostsAndPermission()
    {
        RecordingNotifications notifications;
        LocalNotifications &api = notifications; // callers only see the interface
        api.post(QStringLiteral("Grace arrived on campus"), QStringLiteral("Now at HG"));
        // An empty body keeps the separator, so the expected log line ends in a space.
        api.post(QStringLiteral("A friend arrived on campus"), QString());
        QCOMPARE(notifications.log(),
            (QStringList { "Grace arrived on campus | Now at HG", "A friend arrived on campus | " }));
        QVERIFY(QCoro::waitFor(api.requestPermission()));
        notifications.setPermissionGranted(false);
        QVERIFY(!QCoro::waitFor(api.requestPermission()));
        // The refused request counts as well as the granted one.
        QCOMPARE(notifications.permissionRequests(), 2);
        notifications.clear();
        QVERIFY(notifications.posted().isEmpty());
    }

    void deliversPushToken()
    {
        RecordingNotifications notifications;
        QSignalSpy tokens(&notifications, &LocalNotifications::pushTokenReceived);
        // The token begins with a zero byte, so treating it as a C string anywhere on the way
        // would cut it to nothing.
        notifications.deliverPushToken(QByteArray::fromHex("000aff"));
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.constFirst().constFirst().toByteArray(), QByteArray::fromHex("000aff"));
    }

    void logsNotices()
    {
        LoggingNotifications notifications;
        // Has to be announced before the post; the test fails if the message does not come.
        QTest::ignoreMessage(QtInfoMsg, "notice: Grace arrived on campus | Now at HG");
        notifications.post(QStringLiteral("Grace arrived on campus"), QStringLiteral("Now at HG"));
        QVERIFY(QCoro::waitFor(notifications.requestPermission()));
    }

    void bodyEscapedOnlyForMarkup_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("sent");
        QTest::newRow("markup") << "<i>Ada</i> & Bob's \"HG\"" << true
                                << "&lt;i&gt;Ada&lt;/i&gt; &amp; Bob's \"HG\"";
        // The ampersand of a typed "&amp;" is escaped again, so a markup server shows the
        // characters as they were typed.
        QTest::newRow("entity stays literal") << "&amp;" << true << "&amp;amp;";
        QTest::newRow("plain") << "<i>Ada</i> & Bob" << false << "<i>Ada</i> & Bob";
    }

    void bodyEscapedOnlyForMarkup()
    {
        QFETCH(QString, body);
        QFETCH(bool, markup);
        QFETCH(QString, sent);
        // The function is static, so no notification object is needed.
        QCOMPARE(DBusNotifications::bodyForServer(body, markup), sent);
    }
};

QTEST_GUILESS_MAIN(TstNotifications)
#include "tst_notifications.moc"
