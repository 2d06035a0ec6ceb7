// SPDX-License-Identifier: MIT
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <utility>

namespace qvn {

/// Calls `onFinished(future)` once `future` has finished, exactly once, from an event of its
/// own on `context`'s thread (never inside this call, even when the future has finished
/// already), and not at all once `context` is gone. Call it on `context`'s thread; the future
/// may be finished from any thread.
///
/// A future that failed reaches `onFinished` (its `result()` or `waitForFinished()` rethrows);
/// one cancelled without a failure (its promise dropped unfinished) does not: nobody waits
/// for it any more.
///
/// In place of `QFuture::then(context, …)`, which in Qt 6.4 can run its continuation twice
/// when it is attached while another thread is finishing the future; the second run reads a
/// promise the first has moved away and crashes. A watcher reads the future's state under
/// the future's own lock.
template <typename T, typename F> void whenFinished(QFuture<T> future, QObject *context, F onFinished)
{
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, onFinished = std::move(onFinished)]() mutable {
            watcher->deleteLater();
            QFuture<T> done = watcher->future();
            if (done.isCanceled()) {
                try {
                    done.waitForFinished(); // finished already: only rethrows a failure
                    return;
                } catch (...) {
                }
            }
            onFinished(std::move(done));
        });
    watcher->setFuture(std::move(future));
}

} // namespace qvn
