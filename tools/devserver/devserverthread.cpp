// SPDX-License-Identifier: MIT
#include "tools/devserver/devserverthread.h"

namespace qvn::dev {

DevServerThread::DevServerThread(DevServerOptions options)
{
    m_thread.setObjectName(QStringLiteral("devserver"));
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

QUrl DevServerThread::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

} // namespace qvn::dev
