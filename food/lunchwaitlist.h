// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <coroutine>

namespace qvn {

/// Coroutines of one object waiting for a moment of it (a drained save chain, a finished
/// refresh): `co_await waiters.wait()` suspends, `wakeAll()` resumes every waiter in the order
/// it began waiting. A waiter rechecks its condition (and its object's QPointer) after waking.
///
/// Main thread only. When the list is destroyed with its owner, the waiters are resumed from
/// the event loop afterwards, once the owner's QPointers read null, so each can end without
/// touching it (they would leak otherwise).
class LunchWaitList
{
public:
    LunchWaitList() = default;
    ~LunchWaitList();
    LunchWaitList(const LunchWaitList &) = delete;
    LunchWaitList &operator=(const LunchWaitList &) = delete;

    struct Awaiter
    {
        LunchWaitList &list;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { list.m_waiting.append(waiting); }
        void await_resume() const noexcept { }
    };

    [[nodiscard]] Awaiter wait() { return Awaiter { *this }; }
    /// Resumes every current waiter now; waiters added meanwhile wait for the next call.
    void wakeAll();
    [[nodiscard]] bool isEmpty() const { return m_waiting.isEmpty(); }

private:
    QList<std::coroutine_handle<>> m_waiting;
};

} // namespace qvn
