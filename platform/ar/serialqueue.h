// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace qvn {

/// One worker thread that runs submitted work in order, one task at a time. Submit from any
/// thread. `sync` blocks until its work has run (and runs it at once when called on the queue
/// itself); `drain` returns once everything submitted before it has run. The destructor runs
/// what is queued and stops the thread.
class SerialQueue
{
public:
    explicit SerialQueue(const QString &label);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void async(std::function<void()> work);
    void sync(const std::function<void()> &work);
    void drain();
    [[nodiscard]] bool isCurrent() const;

private:
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context; // lives on the thread; queued calls target it
};

} // namespace qvn
