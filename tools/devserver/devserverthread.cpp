// SPDX-License-Identifier: MIT
#include "tools/devserver/devserverthread.h"

namespace qvn::dev {

DevServerThread::DevServerThread(DevServerOptions options)
{
    m_thread.setObjectName(QStringLiteral("devserver"));
    m_thread.start();
    m_server = new DevServer(options);
    m_server->moveToThread(&m_thread);
    // The listening sockets are created on the server's own thread.
    QMetaObject::invokeMethod(
        m_server, [this] { m_port = m_server->listenLocal(0); }, Qt::BlockingQueuedConnection);
}

DevServerThread::~DevServerThread()
{
    QMetaObject::invokeMethod(
        m_server, [server = m_server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl DevServerThread::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

} // namespace qvn::dev
