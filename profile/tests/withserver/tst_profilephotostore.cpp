// SPDX-License-Identifier: MIT
// The profile photo store against the dev server over loopback, on a manual clock: one request
// for many callers, failures that stay failed, a reset during a held load, two texts for one
// file, a transport failure asked again after a minute, an oversized declaration, and a web
// page from another host that must not ask for sign-in again.
#include "core/apiclient.h"
#include "core/notificationcenter.h"
#include "core/processuntil.h"
#include "core/waitfortask.h"
#include "platform/clock/manualclock.h"
#include "platform/keychain/keychainstore.h"
#include "platform/keychain/memorykeychainstore.h"
#include "profile/profilephotostore.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/devserverthread.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x76, 0x91));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A small PNG whose header declares `side` × `side` pixels.
QByteArray declaringPng(quint32 side)
{
    QByteArray bytes = png(2, 2);
    // Signature (8), length (4), "IHDR" (4), width, height; the chunk's CRC covers type and data.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = char(side >> (24 - 8 * i));
        bytes[20 + i] = char(side >> (24 - 8 * i));
    }
    const quint32 crc = crc32(bytes.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char(crc >> (24 - 8 * i));
    return bytes;
}

/// Another host: answers every request with one fixed answer and counts them. Closing it
/// makes it unreachable (connection refused); listening again on its port brings it back.
class OtherHost : public QObject
{
public:
    OtherHost(QByteArray type, QByteArray body)
        : m_type(std::move(type))
        , m_body(std::move(body))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_type
                        + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(m_body.size())
                        + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    void close() { m_server.close(); }
    bool reopen() { return m_server.listen(QHostAddress::LocalHost, m_port); }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_type;
    QByteArray m_body;
    quint16 m_port = 0;
};

} // namespace

class TestProfilePhotoStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<DevServerThread> m_server;
    std::unique_ptr<APIClient> m_api;
    ManualClock m_clock { 1000 };
    std::unique_ptr<ProfilePhotoStore> m_store;

    int gets(const QString &path) { return m_server->server().requestCountsByPath().value(path); }

    /// Uploads `bytes` as Ada's photo; its address.
    QString upload(const QByteArray &bytes) { return waitForTask(m_api->uploadProfilePhoto(bytes)); }

    bool loaded(const QString &address)
    {
        return processUntil([&] { return !m_store->isInflight(address); });
    }

private slots:
    void initTestCase() { setKeychainStore(std::make_shared<MemoryKeychainStore>()); }

    void init()
    {
        m_server = std::make_unique<DevServerThread>();
        AppConfig config;
        config.baseURL = m_server->baseURL();
        m_api = std::make_unique<APIClient>(config);
        QMutexLocker lock(&m_server->server().state().mutex);
        m_api->setToken(m_server->server().state().issueToken(QStringLiteral("u-ada")));
        lock.unlock();
        m_store = std::make_unique<ProfilePhotoStore>(*m_api, m_clock);
    }

    void cleanup()
    {
        m_store.reset();
        m_api.reset();
        m_server.reset();
    }

    void manyCallersOneRequest()
    {
        const QString address = upload(png(30, 20));
        QSignalSpy stored(m_store.get(), &ProfilePhotoStore::imageStored);
        for (int i = 0; i < 10; ++i)
            m_store->load(address);
        QVERIFY(loaded(address));
        QCOMPARE(stored.count(), 1);
        QCOMPARE(m_store->cachedImage(address).size(), QSize(30, 20));
        m_store->load(address);
        QCOMPARE(gets(address), 1);
    }

    void bodyThatIsNoPictureStaysFailed()
    {
        const QString address = QStringLiteral("/api/me"); // a JSON answer, not a picture
        m_store->load(address);
        QVERIFY(loaded(address));
        QVERIFY(m_store->isFailed(address));
        m_store->load(address);
        QVERIFY(!m_store->isInflight(address));
        QCOMPARE(gets(address), 1);
        QSignalSpy resets(m_store.get(), &ProfilePhotoStore::storeReset);
        m_store->reset();
        QCOMPARE(resets.count(), 1);
        m_store->load(address);
        QVERIFY(loaded(address));
        QCOMPARE(gets(address), 2);
    }

    void resetDuringAHeldLoad()
    {
        const QString address = upload(png(8, 8));
        m_server->server().holdAnswers(address);
        m_store->load(address);
        QVERIFY(processUntil([&] { return m_server->server().heldAnswers().size() == 1; }));
        m_store->reset();
        m_store->load(address); // in flight still: no second request
        m_server->server().releaseAnswer(m_server->server().heldAnswers().front().id);
        QVERIFY(loaded(address));
        QVERIFY(!m_store->cachedImage(address).isNull());
        QCOMPARE(gets(address), 1);
    }

    void relativeAndAbsoluteAreTwoEntries()
    {
        const QString relative = upload(png(8, 8));
        const QString absolute = m_server->baseURL().toString() + relative;
        m_store->load(relative);
        m_store->load(absolute);
        QVERIFY(loaded(relative) && loaded(absolute));
        QCOMPARE(m_store->storedCount(), 2);
        QCOMPARE(gets(relative), 2);
    }

    void hugeDeclarationIsRefused()
    {
        const QString address = upload(declaringPng(30000));
        m_store->load(address);
        QVERIFY(loaded(address));
        QVERIFY(m_store->isFailed(address));
        QVERIFY(m_store->cachedImage(address).isNull());
    }

    // No answer at all is not a verdict on the photo: asked again once a minute has passed.
    void offlineThenBack()
    {
        OtherHost host("image/png", png(6, 6));
        const QString address = host.url(QStringLiteral("/p.png"));
        host.close();
        QSignalSpy due(m_store.get(), &ProfilePhotoStore::retryDue);
        m_store->load(address);
        QVERIFY(loaded(address));
        QVERIFY(!m_store->isFailed(address));
        QVERIFY(host.reopen());
        m_store->load(address);
        QVERIFY(!m_store->isInflight(address)); // within the minute: not asked
        m_clock.advance(ProfilePhotoStore::kRetrySeconds);
        QCOMPARE(due.count(), 1);
        m_store->load(address);
        QVERIFY(loaded(address));
        QCOMPARE(host.requests, 1);
        QVERIFY(!m_store->cachedImage(address).isNull());
    }

    // A web page from another host is a plain failure, never the university portal.
    void pageFromAnotherHostAsksNoSignIn()
    {
        OtherHost host("text/html; charset=utf-8", "<html><body>Sign in</body></html>");
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        const QString address = host.url(QStringLiteral("/avatar.jpg"));
        m_store->load(address);
        QVERIFY(loaded(address));
        QVERIFY(m_store->isFailed(address));
        QVERIFY(!posted.contains(QVariantList { QString::fromLatin1(NotificationCenter::kSsoReauth) }));
        m_store->load(address);
        QCOMPARE(host.requests, 1);
    }
};

QTEST_MAIN(TestProfilePhotoStore)
#include "tst_profilephotostore.moc"
