// SPDX-License-Identifier: MIT
#include "food/lunchwaitlist.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qvn {

// Resumes suspended coroutines, directly in wakeAll() or through a queued call on destruction.
// Both paths first move the handles out of the member.
LunchWaitList::~LunchWaitList()
{
    if (m_waiting.isEmpty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop will ever run them
    QMetaObject::invokeMethod(
        app,
        [waiting = std::move(m_waiting)] {
            for (std::coroutine_handle<> handle : waiting)
                handle.resume();
        },
        Qt::QueuedConnection);
}

void LunchWaitList::wakeAll()
{
    // A resumed coroutine may wait again: it then joins the emptied member, not the list being
    // walked.
    const QList<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
    for (std::coroutine_handle<> handle : waiting)
        handle.resume();
}

} // namespace qvn
