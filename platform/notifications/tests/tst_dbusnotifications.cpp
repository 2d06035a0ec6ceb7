// SPDX-License-Identifier: MIT
// The D-Bus notifications against a fake notification server on a private bus the test starts.
#include "platform/notifications/dbusnotifications.h"
#include "privatebus.h"

#include <QDBusConnectionInterface>
#include <QtTest>

using namespace qvn;

namespace {

/// What the fake server was sent with one Notify call.
struct ReceivedNotice
{
    // The fields stand in the order of the Notify arguments, because the fake server fills them by
    // position.
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

} // namespace

/// The two calls of org.freedesktop.Notifications the app makes, answered from memory.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Set by the test that needs them; init() clears the received notices but leaves these as they
    // are.
    QStringList caps;
    QList<ReceivedNotice> received;

public Q_SLOTS:
    QStringList GetCapabilities() { return caps; }
    // The slot's name and parameter types form the D-Bus signature susssasa{sv}i. With another
    // type here the app's call would no longer find the slot.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        received.append({ appName, replacesId, icon, summary, body, actions, hints, expireTimeout });
        // The notice is already appended, so the first id is 1.
        return uint(received.size());
    }
};

// Runs the real client against the fake server in one process, over two connections to a private
// bus. Each test starts with the server registered and its list of notices empty, and ends with
// the server taken off the bus. Notices cross the bus asynchronously, so the tests wait for them
// with QTRY_COMPARE, which keeps the event loop turning for both sides.
class TstDBusNotifications : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateBus> m_bus;
    // QDBusConnection has no default constructor, so both handles start unconnected and are
    // replaced in initTestCase().
    QDBusConnection m_serverBus { QString() };
    QDBusConnection m_clientBus { QString() };
    FakeNotificationServer m_server;

    bool startServer()
    {
        // The object is exported before the name is claimed, so a client that sees the name also
        // finds the object.
        return m_serverBus.registerObject(
                   QLatin1String(DBusNotifications::kPath), &m_server, QDBusConnection::ExportAllSlots)
            && m_serverBus.registerService(QLatin1String(DBusNotifications::kService));
    }

    // Some tests call this themselves; cleanup() then runs it a second time, and the results are
    // ignored.
    void stopServer()
    {
        m_serverBus.unregisterService(QLatin1String(DBusNotifications::kService));
        m_serverBus.unregisterObject(QLatin1String(DBusNotifications::kPath));
    }

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateBus>();
        if (!m_bus->error().isEmpty())
            QFAIL(qPrintable(m_bus->error()));
        m_serverBus = m_bus->connect(QStringLiteral("server"));
        m_clientBus = m_bus->connect(QStringLiteral("client"));
        QVERIFY(m_serverBus.isConnected());
        QVERIFY(m_clientBus.isConnected());
    }

    void init()
    {
        QVERIFY(startServer());
        m_server.received.clear();
    }

    void cleanup() { stopServer(); }

    void cleanupTestCase()
    {
        // Both handles are let go before the bus, whose destructor disconnects the names and kills
        // the daemon.
        m_serverBus = QDBusConnection(QString());
        m_clientBus = QDBusConnection(QString());
        m_bus.reset();
    }

    void postsTransientNotice_data()
    {
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sentBody");
        QTest::addColumn<bool>("sound");
        QTest::newRow("markup server: body escaped")
            << QStringList { "body", "body-markup", "sound" } << "Ada <3 arrived on campus"
            << "Now at <b>HG</b> & \"E\""
            << "Now at &lt;b&gt;HG&lt;/b&gt; &amp; \"E\"" << true;
        // Without "body-markup" the angle brackets pass untouched, and without "sound" no sound
        // hint is expected.
        QTest::newRow("plain server: body as given") << QStringList { "body" } << "Ada arrived on campus"
                                                     << "Now at <HG> & co"
                                                     << "Now at <HG> & co" << false;
        QTest::newRow("empty body") << QStringList { "body-markup" } << "Bob arrived on campus"
                                    << ""
                                    << "" << false;
    }

    void postsTransientNotice()
    {
        QFETCH(QStringList, caps);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, sentBody);
        QFETCH(bool, sound);
        m_server.caps = caps;
        DBusNotifications notifications(m_clientBus);
        notifications.post(title, body);
        // post() returns before the server has the notice, which arrives only after the
        // capabilities have been asked for and answered.
        QTRY_COMPARE(m_server.received.size(), 1);
        const ReceivedNotice &notice = m_server.received.constFirst();
        QCOMPARE(notice.appName, QStringLiteral("VismoQHV"));
        QCOMPARE(notice.replacesId, 0u);
        QCOMPARE(notice.icon, QString());
        QCOMPARE(notice.summary, title); // summaries are never markup
        QCOMPARE(notice.body, sentBody);
        QCOMPARE(notice.actions, QStringList());
        QCOMPARE(notice.expireTimeout, -1);
        QCOMPARE(notice.hints.value(QStringLiteral("transient")), QVariant(true));
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")), QVariant(QStringLiteral("quorvane")));
        // A hint that was not sent reads as an invalid QVariant, which is what the silent rows
        // expect.
        QCOMPARE(notice.hints.value(QStringLiteral("sound-name")),
            sound ? QVariant(QStringLiteral("message-new-instant")) : QVariant());
    }

    void permissionFollowsServer()
    {
        DBusNotifications notifications(m_clientBus);
        QVERIFY(QCoro::waitFor(notifications.requestPermission()));
        // The same object is asked again, which shows that the answer comes from the bus each time
        // and is not remembered.
        stopServer();
        QVERIFY(!QCoro::waitFor(notifications.requestPermission()));
    }

    void withoutServerPostIsLogged()
    {
        stopServer();
        // Static, because a message handler is a plain function pointer and its lambda can capture
        // nothing.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                  if (type == QtWarningMsg)
                      warnings.append(text);
              });
        DBusNotifications notifications(m_clientBus);
        notifications.post(QStringLiteral("Ada arrived on campus"), QStringLiteral("Now at HG"));
        // The warning comes with the failed call's answer.
        QTRY_COMPARE(warnings.size(), 1);
        qInstallMessageHandler(previous);
        // With no owner for the name, the bus daemon itself answers with this error. The
        // capabilities call fails too, but without a warning, so exactly one is expected.
        QVERIFY2(warnings.constFirst().startsWith(
                     "notification not shown: org.freedesktop.DBus.Error.ServiceUnknown"),
            qPrintable(warnings.constFirst()));
    }

    void withoutBusNoticesAreDroppedAndPermissionRefused()
    {
        // No connection was opened under this name, so the handle is unconnected.
        DBusNotifications offline(QDBusConnection(QStringLiteral("no-bus")));
        QVERIFY(!QCoro::waitFor(offline.requestPermission()));
        offline.post(QStringLiteral("Dropped"), QString());
        DBusNotifications online(m_clientBus);
        // The second notice gives the test something to wait for: it arrives alone, so the first
        // was dropped.
        online.post(QStringLiteral("Shown"), QString());
        QTRY_COMPARE(m_server.received.size(), 1);
        QCOMPARE(m_server.received.constFirst().summary, QStringLiteral("Shown"));
    }
};

QTEST_GUILESS_MAIN(TstDBusNotifications)
#include "tst_dbusnotifications.moc"
