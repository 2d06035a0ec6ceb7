// SPDX-License-Identifier: MIT
// Qt Quick tests of the kit. The harness gives the QML tests a recording feedback (with the
// screen reader on), a tiny HTTP server on 127.0.0.1 for the remote images, and fails the run on
// any warning printed while QML loads or runs.
#include "platform/feedback/recordingfeedback.h"
#include "ui/kitfeedback.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <utility>

// Refers to the statically linked QML module's plugin, so that the linker keeps it and the tests
// can import the module.
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

QtMessageHandler g_previous = nullptr;
// Atomic because Qt calls the message handler on whichever thread logs.
QAtomicInt g_warnings = 0;

// Only counts, then passes the message on so that it is still printed. `main` turns the count into
// a failed run at the end.
void failOnWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.fetchAndAddRelaxed(1);
    g_previous(type, context, message);
}

} // namespace

/// Serves "/dish.png" (a 40 x 30 green picture), "/broken.png" (200 with bytes that are no
/// picture) and 404 for anything else, one request per connection. "/held.png" is the picture
/// too, but only once `releaseHeld()` is called.
class PictureServer : public QObject
{
    Q_OBJECT

public:
    PictureServer()
    {
        // The picture is encoded once, and each later answer sends these same bytes.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0xA0, 0x40));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(&m_server, &QTcpServer::newConnection, this, &PictureServer::accept);
    }

    QString base()
    {
        // The server starts listening on the first call. Port 0 lets the system pick a free port,
        // so test runs side by side do not collide.
        if (!m_server.isListening())
            m_server.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    int requests() const { return m_requests; }
    void releaseHeld()
    {
        // The list is emptied before anything is sent, so a socket gets one answer even if this is
        // called again. A client that gave up has had its socket deleted, which leaves a null
        // QPointer here.
        for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
            if (socket)
                send(socket, "200 OK", "image/png", m_png);
        }
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    }

    void answer(QTcpSocket *socket)
    {
        // A request can arrive in several pieces, so the bytes are gathered per socket until the
        // blank line that ends the headers.
        QByteArray &buffer = m_pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        ++m_requests;
        // "GET /dish.png HTTP/1.1" splits into three parts, and part 1 is the path. If there is no
        // such part, `value` gives an empty array and the answer is 404.
        const QByteArray path = buffer.split(' ').value(1);
        m_pending.remove(socket);
        QByteArray status = "200 OK", type = "image/png", body;
        if (path == "/held.png") {
            // The request is already counted, so a test can see that it arrived while the picture
            // is still outstanding.
            m_held.append(socket);
            return;
        }
        if (path == "/dish.png") {
            body = m_png;
        } else if (path == "/broken.png") {
            body = "this is not a picture";
        } else {
            status = "404 Not Found";
            type = "text/plain";
            body = "not found";
        }
        send(socket, status, type, body);
    }

    static void send(
        QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body)
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the body is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_png;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_held;
    int m_requests = 0;
};

/// What the QML tests see as `harness`.
class Harness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int warningCount READ warningCount)
    Q_PROPERTY(QString httpBase READ httpBase CONSTANT)

public:
    qvn::RecordingFeedback feedback;
    PictureServer server;

    QString httpBase() { return server.base(); }
    Q_INVOKABLE int httpRequests() const { return server.requests(); }
    Q_INVOKABLE void releaseHeld() { server.releaseHeld(); }

    int warningCount() const { return g_warnings.loadRelaxed(); }
    Q_INVOKABLE QStringList log() const { return feedback.log(); }
    Q_INVOKABLE int count(const QString &entry) const { return int(feedback.log().count(entry)); }
    Q_INVOKABLE QStringList announcements() const
    {
        QStringList out;
        for (const auto &call : feedback.calls()) {
            if (call.kind == qvn::FeedbackCall::Kind::Announcement)
                out.append(call.text);
        }
        return out;
    }
    Q_INVOKABLE void clear() { feedback.clear(); }
};

// Qt Quick Test calls these slots by name: the application slot before any QML loads, the engine
// slot for each engine it makes, and the cleanup slot at the end. The one harness serves them all,
// so the request and warning counts run on from file to file; `clear()` resets neither.
class Setup : public QObject
{
    Q_OBJECT

public:
    Harness harness;

public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvaneTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_quick"));
        harness.feedback.setScreenReaderRunning(true);
        qvn::KitFeedback::install(&harness.feedback);
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
    }
    // The harness dies with `setup` when `main` returns, so the kit must let go of its feedback
    // first.
    void cleanupTestCase() { qvn::KitFeedback::install(nullptr); }
};

int main(int argc, char **argv)
{
    // The runtime directory of the test home must be private, or QStandardPaths warns.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        QFile::setPermissions(
            QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Installed before the setup object and the test run, so that warnings from either are
    // counted.
    g_previous = qInstallMessageHandler(failOnWarnings);
    Setup setup;
    const int failures = quick_test_main_with_setup(argc, argv, "ui_quick", nullptr, &setup);
    if (g_warnings.loadRelaxed() > 0) {
        fprintf(stderr, "FAIL: %d warning(s) were printed during the QML tests\n", g_warnings.loadRelaxed());
        // Adding 1 makes the exit code nonzero even when no test failed: 0 failures and 3 warnings
        // return 1.
        return failures + 1;
    }
    return failures;
}

#include "quickmain.moc"
