// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace qvn {

namespace detail {

template <typename T>
QCoro::Task<> runToEnd(
    QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &failure, QEventLoop &loop, bool &done)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> runToEnd(QCoro::Task<> task, std::exception_ptr &failure, QEventLoop &loop, bool &done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

/// Runs a coroutine to its end in a nested event loop and returns its value or rethrows its
/// failure. For program entry points and tests; screens and services co_await instead.
/// (QCoro::waitFor never returns when the coroutine throws.)
template <typename T> T waitForTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto runner = detail::runToEnd(std::move(task), failure, loop, done);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        auto runner = detail::runToEnd(std::move(task), result, failure, loop, done);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

} // namespace qvn
