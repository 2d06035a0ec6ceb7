// SPDX-License-Identifier: MIT
#include "tools/devserver/devserverthread.h"

#include <openssl/crypto.h>

namespace qvn::dev {

DevServerThread::DevServerThread(DevServerOptions options)
{
    m_thread.setObjectName(QStringLiteral("devserver"));
    // The HTTP server's TLS configuration gives this thread OpenSSL state (its random
    // generators). OpenSSL frees that when the thread's system thread ends, but QThread::wait
    // returns before that, so a process that exits right after would run OpenSSL's clean-up
    // first and strand it (reported as a leak). Freed here, on the thread, as its last act.
    QObject::connect(
        &m_thread, &QThread::finished, &m_thread, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
    m_thread.start();
    // Created on its own thread, not moved there: the HTTP server keeps inner objects (its
    // WebSocket upgrade handling) that moveToThread would leave behind on this thread.
    auto *anchor = new QObject;
    anchor->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        anchor,
        [this, options] {
            m_server = new DevServer(options);
            m_port = m_server->listenLocal(0);
        },
        Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(anchor, &QObject::deleteLater);
}

DevServerThread::~DevServerThread()
{
    QMetaObject::invokeMethod(
        m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void DevServerThread::stop()
{
    QMetaObject::invokeMethod(
        m_server, [server = m_server] { server->stopListening(); }, Qt::BlockingQueuedConnection);
}

bool DevServerThread::restart()
{
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_server, [&] { port = m_server->listenLocal(m_port); }, Qt::BlockingQueuedConnection);
    return port == m_port;
}

QUrl DevServerThread::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

} // namespace qvn::dev
