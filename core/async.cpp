// SPDX-License-Identifier: MIT
#include "core/async.h"

#include "core/logging.h"

#include <coroutine>
#include <exception>
#include <utility>

namespace qvn {

namespace {

QCoro::Task<> runDetached(QCoro::Task<> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(lcCore) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcCore) << what << "failed with an unknown exception";
    }
}

// Resumed either by the clock's call or by the token's cancel, whichever comes first; the
// other one is withdrawn before resuming.
class SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, double seconds, CancelToken token)
        : m_clock(clock)
        , m_seconds(seconds)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_cancelId = m_token.whenCancelled([this, waiting] {
            m_clock.cancel(m_clockToken);
            m_elapsed = false;
            waiting.resume();
        });
        m_clockToken = m_clock.callAfter(m_seconds, [this, waiting] {
            m_token.forget(m_cancelId);
            m_elapsed = true;
            waiting.resume();
        });
    }

    bool await_resume() const noexcept { return m_elapsed; }

private:
    Clock &m_clock;
    double m_seconds;
    CancelToken m_token;
    Clock::Token m_clockToken = 0;
    CancelToken::Callback m_cancelId = 0;
    bool m_elapsed = false;
};

} // namespace

void detach(QCoro::Task<> task, const char *what)
{
    // The wrapper's own task is dropped here: QCoro then frees its frame when it finishes.
    runDetached(std::move(task), what);
}

CancelToken::CancelToken()
    : m_state(std::make_shared<State>())
{
}

void CancelToken::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // A resumed coroutine may wait on this token again (and end at once): take the list first.
    auto waiting = std::exchange(m_state->waiting, {});
    for (auto &entry : waiting)
        entry.second();
}

bool CancelToken::isCancelled() const
{
    return m_state->cancelled;
}

CancelToken::Callback CancelToken::whenCancelled(std::function<void()> onCancel)
{
    const Callback id = m_state->nextId++;
    m_state->waiting.emplace(id, std::move(onCancel));
    return id;
}

void CancelToken::forget(Callback id)
{
    m_state->waiting.erase(id);
}

QCoro::Task<bool> sleep(Clock &clock, double seconds, CancelToken token)
{
    if (token.isCancelled())
        co_return false;
    co_return co_await SleepAwaiter(clock, seconds, std::move(token));
}

} // namespace qvn
