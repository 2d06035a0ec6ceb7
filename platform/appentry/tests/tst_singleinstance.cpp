// SPDX-License-Identifier: MIT
// One instance per user: later launches are second copies of this program started with
// "--hand-over SOCKET MESSAGE", exactly as the app would hand over.
#include "platform/appentry/singleinstance.h"

#include <QLocalSocket>
#include <QtEndian>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qvn;

namespace {

/// Exit codes of a handing-over copy.
enum HandOverExit { ExitHandedOver = 0, ExitPrimary = 10, ExitFailed = 11, ExitUsage = 12 };

int runHandOver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<EntryRequest> request = EntryRequest::decode(QByteArray(argv[3]));
    if (!request)
        return ExitUsage;
    SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    switch (instance.start(*request)) {
    case SingleInstance::Role::HandedOver:
        return ExitHandedOver;
    case SingleInstance::Role::Primary:
        return ExitPrimary;
    case SingleInstance::Role::Failed:
        break;
    }
    return ExitFailed;
}

/// A copy of this program that `user` can run: the build folder may lie where other users
/// cannot enter (a clone in a 0700 home folder), so the program goes to a fresh folder open to
/// all, hard-linked where the file system allows, else copied. Empty with the reason in `why`
/// when neither works.
QString programForUser(const QTemporaryDir &dir, QString &why)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    if (!QFile::setPermissions(dir.path(), QFile::Permissions(0x7755))) {
        why = QStringLiteral("cannot open %1 to other users").arg(dir.path());
        return {};
    }
    const bool placed
        = ::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()) == 0
        || QFile::copy(program, copy);
    if (!placed || !QFile::setPermissions(copy, QFile::Permissions(0x7755))) {
        why = QStringLiteral("cannot place a copy of %1 in %2").arg(program, dir.path());
        return {};
    }
    return copy;
}

/// A socket file nobody listens on, as a crashed instance leaves it.
bool makeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

QByteArray framed(const QByteArray &payload, quint32 length)
{
    QByteArray message(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, message.data());
    return message + payload;
}

} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    [[nodiscard]] QString socketPath() const { return m_dir.filePath(QStringLiteral("quorvane.instance")); }

    /// Runs a later launch handing `request` over and answers its exit code; `asUser` runs it
    /// under that user id, from `program` (default: this program where it lies).
    int handOver(const EntryRequest &request, std::optional<uid_t> asUser = std::nullopt,
        const QString &program = QCoreApplication::applicationFilePath())
    {
        QProcess later;
        // The other user may not be able to enter the current folder either.
        later.setWorkingDirectory(QFileInfo(program).absolutePath());
        if (asUser) {
            later.setChildProcessModifier([uid = *asUser] {
                if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                    ::_exit(ExitUsage);
            });
        }
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(
            program, { QStringLiteral("--hand-over"), socketPath(), QString::fromUtf8(request.encode()) });
        if (!later.waitForStarted(20000)) {
            qWarning("the later launch did not start: %s", qPrintable(later.errorString()));
            return -1;
        }
        // The instance answers on this event loop while the other process waits for it.
        if (!finished.wait(20000))
            return -1;
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

private slots:
    void init() { QFile::remove(socketPath()); } // each case starts with no socket

    void firstLaunchIsTheInstance()
    {
        {
            SingleInstance instance(socketPath());
            QCOMPARE(instance.start(EntryRequest()), SingleInstance::Role::Primary);
            QVERIFY(instance.isPrimary());
            QVERIFY(QFileInfo::exists(socketPath()));
            QCOMPARE(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther),
                QFile::Permissions());
        }
        QVERIFY(!QFileInfo::exists(socketPath())); // a clean exit leaves no socket behind
    }

    void laterLaunchHandsOver_data()
    {
        QTest::addColumn<EntryRequest>("request");
        QTest::newRow("invite") << EntryRequest::link("quorvane://invite?code=AB12");
        QTest::newRow("search item") << EntryRequest::searchItem(QStringLiteral("room\x1fHG\x1f"
                                                                                "E 3"));
        QTest::newRow("plain launch") << EntryRequest();
    }

    void laterLaunchHandsOver()
    {
        QFETCH(EntryRequest, request);
        SingleInstance instance(socketPath());
        QCOMPARE(
            instance.start(EntryRequest::link("quorvane://invite?code=OWN")), SingleInstance::Role::Primary);
        QSignalSpy requested(&instance, &AppEntry::requested);
        QCOMPARE(handOver(request), int(ExitHandedOver));
        QTRY_COMPARE(requested.size(), 1); // the own request is never emitted
        QCOMPARE(requested.constFirst().constFirst().value<EntryRequest>(), request);
    }

    void staleSocketIsTakenOver()
    {
        QVERIFY(makeStaleSocket(socketPath()));
        SingleInstance instance(socketPath());
        QCOMPARE(instance.start(EntryRequest()), SingleInstance::Role::Primary);
        QSignalSpy requested(&instance, &AppEntry::requested);
        QCOMPARE(
            handOver(EntryRequest::link(QStringLiteral("quorvane://invite?code=AB12"))), int(ExitHandedOver));
        QTRY_COMPARE(requested.size(), 1);
    }

    void staleSocketMakesLaterLaunchTheInstance()
    {
        QVERIFY(makeStaleSocket(socketPath()));
        QCOMPARE(handOver(EntryRequest()), int(ExitPrimary));
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    void otherUsersAreDropped()
    {
        if (::geteuid() != 0)
            QSKIP("runs the later launch as another user, which needs root");
        SingleInstance instance(socketPath());
        QCOMPARE(instance.start(EntryRequest()), SingleInstance::Role::Primary);
        // Anyone may reach the socket now: only the instance's own check of the peer is left.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::Permissions(0x7755))); // rwxr-xr-x
        QVERIFY(QFile::setPermissions(socketPath(), QFile::Permissions(0x6666))); // rw-rw-rw-
        QTemporaryDir programDir;
        QString why;
        const QString program = programForUser(programDir, why);
        QVERIFY2(!program.isEmpty(), qPrintable(why));
        QSignalSpy requested(&instance, &AppEntry::requested);
        QTest::ignoreMessage(QtWarningMsg, "dropped a connection from another user");
        const uid_t nobody = 65534;
        QCOMPARE(handOver(EntryRequest::link(QStringLiteral("quorvane://invite?code=AB12")), nobody, program),
            int(ExitFailed));
        QCOMPARE(requested.size(), 0);
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void badMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not a request") << framed("quorvane://invite?code=AB12", 27);
        QTest::newRow("link not a URL") << framed("{\"link\":\"AB12\"}", 15);
        QTest::newRow("over 64 KiB") << framed(
            QByteArray("{\"search_item\":\"") + QByteArray(70000, 'a') + "\"}", 70018);
        // Only the length comes: the instance must not wait for the rest.
        QTest::newRow("length over the cap") << framed("", quint32(EntryRequest::kMaxMessageBytes + 1));
    }

    void badMessagesAreDropped()
    {
        QFETCH(QByteArray, message);
        SingleInstance instance(socketPath());
        instance.setPeerTimeoutMs(600000); // dropped for what was sent, not for waiting
        QCOMPARE(instance.start(EntryRequest()), SingleInstance::Role::Primary);
        QSignalSpy requested(&instance, &AppEntry::requested);
        QLocalSocket peer;
        QSignalSpy disconnected(&peer, &QLocalSocket::disconnected);
        peer.connectToServer(socketPath());
        QVERIFY(peer.waitForConnected(5000));
        peer.write(message);
        QVERIFY(disconnected.wait(20000)); // dropped, not left waiting for more
        QCOMPARE(peer.readAll(), QByteArray());
        QCOMPARE(requested.size(), 0);
        // The instance goes on serving.
        QCOMPARE(handOver(EntryRequest::searchItem(QStringLiteral("id"))), int(ExitHandedOver));
        QTRY_COMPARE(requested.size(), 1);
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--hand-over") == 0)
        return runHandOver(argc, argv);
    QCoreApplication app(argc, argv);
    TstSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
