// SPDX-License-Identifier: MIT
#include "platform/ar/serialqueue.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace qvn {

// Hands work to one QThread by posting it to an object that lives there, so the thread's event
// loop takes tasks in posting order; draining is just an empty task waited for.
SerialQueue::SerialQueue(const QString &label)
    : m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>())
{
    m_thread->setObjectName(label);
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

SerialQueue::~SerialQueue()
{
    drain();
    m_thread->quit();
    m_thread->wait();
}

void SerialQueue::async(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

void SerialQueue::sync(const std::function<void()> &work)
{
    // A blocking queued call from the worker to itself would deadlock, so the work runs in place,
    // ahead of anything still queued.
    if (isCurrent()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_context.get(), work, Qt::BlockingQueuedConnection);
}

void SerialQueue::drain()
{
    sync([] {});
}

bool SerialQueue::isCurrent() const
{
    return QThread::currentThread() == m_thread.get();
}

} // namespace qvn
