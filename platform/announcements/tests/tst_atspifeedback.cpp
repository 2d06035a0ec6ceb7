// SPDX-License-Identifier: MIT
// Announcements seen the way a screen reader sees them: a listener on the accessibility bus of a
// private D-Bus session asks for the events, receives the notification's "showing" change and
// reads its role and name back from the app.
#include "platform/announcements/atspifeedback.h"

#include <QAccessible>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QtTest>

using namespace qvn;

namespace {

QDBusMessage a11yBusCall(const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), interface, method);
}

/// Sets the launcher's screen-reader flag, as Orca does when it starts and stops.
bool setScreenReaderFlag(bool enabled)
{
    QDBusMessage set = a11yBusCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
        << QVariant::fromValue(QDBusVariant(enabled));
    return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
}

} // namespace

/// What a screen reader hears on the accessibility bus.
class BusListener : public QObject
{
    Q_OBJECT

public:
    QList<QDBusMessage> stateChanges;
    int listenersRegistered = 0;

public Q_SLOTS:
    void onStateChanged(const QDBusMessage &message) { stateChanges.append(message); }
    void onListenerRegistered() { ++listenersRegistered; }
};

class TstAtSpiFeedback : public QObject
{
    Q_OBJECT

private:
    QDBusConnection m_listenerBus { QString() };
    BusListener m_listener;

    /// Asks the app (this process) over the accessibility bus; the answer needs this event loop.
    QVariant askApp(const QDBusMessage &message)
    {
        const QDBusPendingCall pending = m_listenerBus.asyncCall(message);
        QDBusPendingCallWatcher watcher(pending);
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        if (!pending.isFinished() && !finished.wait(20000))
            return QStringLiteral("no answer");
        const QDBusMessage answer = pending.reply();
        if (answer.type() != QDBusMessage::ReplyMessage)
            return answer.errorMessage();
        return answer.arguments().value(0);
    }

    QVariant accessibleName(const QString &service, const QString &path)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        return askApp(get).value<QDBusVariant>().variant();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
        // Starts the accessibility bus (at-spi-bus-launcher, by activation) and answers its address.
        const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
            a11yBusCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (!address.isValid())
            QFAIL(qPrintable(
                "no accessibility bus (at-spi2-core's at-spi-bus-launcher): " + address.error().message()));
        m_listenerBus = QDBusConnection::connectToBus(address.value(), QStringLiteral("listener"));
        QVERIFY(m_listenerBus.isConnected());
        // Qt's bridge joins the bus once the launcher is there.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
        const QString registry = QStringLiteral("org.a11y.atspi.Registry");
        const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
        QVERIFY(m_listenerBus.connect(registry, registryPath, registry,
            QStringLiteral("EventListenerRegistered"), &m_listener, SLOT(onListenerRegistered())));
        QVERIFY(m_listenerBus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
            QStringLiteral("StateChanged"), &m_listener, SLOT(onStateChanged(QDBusMessage))));
        QDBusMessage listen = QDBusMessage::createMethodCall(
            registry, registryPath, registry, QStringLiteral("RegisterEvent"));
        listen << QStringLiteral("object:state-changed:showing") << QStringList() << QString();
        const QDBusMessage registered = m_listenerBus.call(listen);
        QVERIFY2(registered.type() == QDBusMessage::ReplyMessage, qPrintable(registered.errorMessage()));
        QTRY_COMPARE(m_listener.listenersRegistered, 1);
        // The bridge heard the same broadcast: a round trip on its own connection delivers it.
        QDBusConnection bridge(QStringLiteral("a11y"));
        QVERIFY2(bridge.isConnected(), "Qt's bridge connection was not found");
        QVERIFY(bridge.interface()->isServiceRegistered(registry));
        QCoreApplication::sendPostedEvents();
    }

    void cleanupTestCase()
    {
        m_listenerBus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    }

    void followsScreenReaderFlag()
    {
        qunsetenv("QVN_SCREEN_READER");
        QVERIFY(setScreenReaderFlag(false));
        AtSpiFeedback feedback;
        QSignalSpy changes(&feedback.screenReader(), &ScreenReaderStatus::runningChanged);
        QVERIFY(setScreenReaderFlag(true));
        QTRY_VERIFY(feedback.isScreenReaderRunning());
        QVERIFY(setScreenReaderFlag(false));
        QTRY_VERIFY(!feedback.isScreenReaderRunning());
        QCOMPARE(changes.size(), 2);
    }

    void environmentForcesScreenReader()
    {
        QVERIFY(setScreenReaderFlag(false));
        qputenv("QVN_SCREEN_READER", "1");
        AtSpiFeedback forced;
        qunsetenv("QVN_SCREEN_READER");
        QVERIFY(forced.isScreenReaderRunning());
        AtSpiFeedback noBus(QDBusConnection(QStringLiteral("no-bus")));
        QVERIFY(!noBus.isScreenReaderRunning());
        QVERIFY(!noBus.announce(QStringLiteral("Not spoken")));
    }

    void announcementsReachScreenReader()
    {
        QVERIFY(setScreenReaderFlag(true));
        AtSpiFeedback feedback;
        QTRY_VERIFY(feedback.isScreenReaderRunning());
        m_listener.stateChanges.clear();
        // Two at once: a screen reader reads each name when it gets to the event.
        QVERIFY(feedback.announce(QStringLiteral("Arrived at Library")));
        QVERIFY(feedback.announce(QStringLiteral("Route updated")));
        QTRY_COMPARE(m_listener.stateChanges.size(), 2);
        const QStringList texts { QStringLiteral("Arrived at Library"), QStringLiteral("Route updated") };
        for (int i = 0; i < 2; ++i) {
            const QDBusMessage event = m_listener.stateChanges.at(i);
            QCOMPARE(event.arguments().value(0).toString(), QStringLiteral("showing"));
            QCOMPARE(event.arguments().value(1).toInt(), 1);
            // What the screen reader reads back before it speaks.
            QDBusMessage role = QDBusMessage::createMethodCall(event.service(), event.path(),
                QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
            QCOMPARE(askApp(role).toString(), QStringLiteral("notification"));
            QCOMPARE(accessibleName(event.service(), event.path()).toString(), texts.at(i));
        }
        QVERIFY(setScreenReaderFlag(false));
    }
};

QTEST_MAIN(TstAtSpiFeedback)
#include "tst_atspifeedback.moc"
