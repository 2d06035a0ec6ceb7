// SPDX-License-Identifier: MIT
#pragma once

// How models and services do asynchronous work. One pattern everywhere:
//
//  - An async operation is a member coroutine returning `QCoro::Task<...>`. A task nobody
//    awaits goes through `detach()`, which keeps it running to its end and logs an exception
//    that escapes it (QCoro would otherwise drop it silently). No capturing coroutine lambdas:
//    their captures die with the lambda object while the coroutine is suspended.
//  - After every `co_await` the coroutine checks a `QPointer` to its object before touching it.
//    The object's destructor cancels its pending sleeps (`CancelToken::cancel`) and removes
//    its real-time handlers.
//  - Waits are `co_await sleep(clock, seconds, token)` on the injected `Clock`, never a timer
//    of their own, so tests drive them with `ManualClock`.
//  - Where an older result must not overwrite a newer one, the operation takes a
//    `LatestOnly` ticket before its first await and writes only while it is still the latest.
//
// Threads: all of it on the main thread.

#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

namespace qvn {

/// Runs `task` to its end with nobody awaiting it. An exception that escapes the task is
/// logged under "qvn.core" with `what` naming the operation, and goes no further.
void detach(QCoro::Task<> task, const char *what = "detached task");

namespace detail {
template <typename T> QCoro::Task<> dropResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}
} // namespace detail

template <typename T> void detach(QCoro::Task<T> task, const char *what = "detached task")
{
    detach(detail::dropResult(std::move(task)), what);
}

/// Cancels the sleeps of one cancellable task (a search, a watch, a wait). Copies share one
/// state: the task keeps a copy, its owner cancels through another. A cancelled token stays
/// cancelled; a task that starts again takes a fresh token (`token = CancelToken()`).
class CancelToken
{
public:
    CancelToken();

    /// Ends every sleep waiting on this token at once: each resumes inside this call, with
    /// `sleep` answering false. Later sleeps on this token end at once, too.
    void cancel();
    [[nodiscard]] bool isCancelled() const;

    /// For awaiters: `onCancel` runs once if the token is cancelled before `forget(id)`.
    using Callback = quint64;
    Callback whenCancelled(std::function<void()> onCancel);
    void forget(Callback id);

private:
    struct State
    {
        bool cancelled = false;
        Callback nextId = 1;
        std::map<Callback, std::function<void()>> waiting;
    };
    std::shared_ptr<State> m_state;
};

/// Suspends the calling coroutine for `seconds` of `clock` time (negative counts as 0; the
/// clock's call resumes it, never this call itself). Answers true when the time passed, false
/// when `token` was cancelled first (or already was): the wait ends early without an error,
/// and the caller then returns without touching its object, since a cancel usually comes from
/// the object's destructor. `clock` must outlive the sleep.
QCoro::Task<bool> sleep(Clock &clock, double seconds, CancelToken token = {});

/// Lets the newest of overlapping operations write its result: `take()` before the first
/// await, `isLatest(ticket)` before writing. `invalidate()` makes every ticket out of date.
class LatestOnly
{
public:
    using Ticket = quint64;

    Ticket take() { return ++m_latest; }
    [[nodiscard]] bool isLatest(Ticket ticket) const { return ticket == m_latest; }
    void invalidate() { ++m_latest; }

private:
    Ticket m_latest = 0;
};

} // namespace qvn
