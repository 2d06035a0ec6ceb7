// SPDX-License-Identifier: MIT
// The desktop's file sharing on a private D-Bus session: a stand-in file manager on that bus
// answers, refuses or is absent, and a folder opened instead lands in a handler registered with
// QDesktopServices rather than in a real file manager.
#include "platform/share/desktopfilesharing.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

/// What a file manager exports on the session bus: `ShowItems(as uris, s startupId)`.
class FakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    bool refuse = false;
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not today"));
            return;
        }
        shown.append(uris);
    }
};

class FolderReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void take(const QUrl &url) { opened.append(url); }
};

class TestDesktopFileSharing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed, so no private session bus can be started");
        m_daemon.setProgram(daemon);
        m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1") });
        m_daemon.start();
        QVERIFY(m_daemon.waitForStarted());
        while (!m_daemon.canReadLine())
            QVERIFY(m_daemon.waitForReadyRead());
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Read by the session bus on its first use, which comes after this.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        m_fileManagerBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fake-file-manager")));
        QVERIFY(m_fileManagerBus->isConnected());
        QVERIFY(m_fileManagerBus->registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
            &m_fileManager, QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "take");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (m_fileManagerBus)
            QDBusConnection::disconnectFromBus(m_fileManagerBus->name());
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void showsTheFileElseItsFolder_data()
    {
        QTest::addColumn<QString>("fileManager"); // "answers", "refuses" or "absent"
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("a file manager shows it") << "answers" << false;
        QTest::newRow("the file manager refuses") << "refuses" << true;
        QTest::newRow("no file manager") << "absent" << true;
    }
    void showsTheFileElseItsFolder()
    {
        QFETCH(QString, fileManager);
        QFETCH(bool, folderOpened);
        const QString service = QStringLiteral("org.freedesktop.FileManager1");
        if (fileManager == u"absent")
            m_fileManagerBus->unregisterService(service);
        else
            QVERIFY(m_fileManagerBus->registerService(service));
        m_fileManager.refuse = fileManager == u"refuses";
        m_fileManager.shown.clear();
        m_folders.opened.clear();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lift ride.ndjson"));
        DesktopFileSharing sharing;
        sharing.shareFile(path);
        const QUrl folder = QUrl::fromLocalFile(dir.path());
        if (folderOpened) {
            QTRY_COMPARE(m_folders.opened, QList<QUrl> { folder });
            QVERIFY(m_fileManager.shown.isEmpty());
        } else {
            const QList<QStringList> shown { { QUrl::fromLocalFile(path).toString() } };
            QTRY_COMPARE(m_fileManager.shown, shown);
            // A round trip to the file manager's connection after the call: its answer to the
            // call is in, so a folder opened by mistake would be opened by now.
            const QDBusMessage ping = QDBusMessage::createMethodCall(m_fileManagerBus->baseService(),
                QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
            QCOMPARE(QDBusConnection::sessionBus().call(ping).type(), QDBusMessage::ReplyMessage);
            QCoreApplication::processEvents();
            QVERIFY(m_folders.opened.isEmpty());
        }
    }

private:
    QProcess m_daemon;
    std::unique_ptr<QDBusConnection> m_fileManagerBus;
    FakeFileManager m_fileManager;
    FolderReceiver m_folders;
};

QTEST_MAIN(TestDesktopFileSharing)
#include "tst_desktopfilesharing.moc"
