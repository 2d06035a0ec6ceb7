// SPDX-License-Identifier: MIT
#include "motion/engine/motionlinewriter.h"

#include <QFile>
#include <QFileInfo>
#include <future>
#include <sys/file.h>

namespace qvn {

// Moves file work off the calling threads through one mutex-guarded queue that a single worker
// thread empties in order. append() and flush() only queue an item, while open(), close() and the
// destructor queue a closure and block until the worker has run it, so it sees the effect of
// everything queued before. The file and the buffer are touched only by that worker and need no
// lock; the queue, its byte count, the open path and the error handler are shared under m_mutex. A
// self-renewing timer on the clock adds periodic flushes.
MotionLineWriter::MotionLineWriter(Clock *clock)
    : m_clock(clock)
    , m_thread([this] { run(); })
{
}

MotionLineWriter::~MotionLineWriter()
{
    // The timer callback captures this, so it must not fire once destruction has begun.
    if (m_clock && m_flushScheduled)
        m_clock->cancel(m_flushToken);
    runAndWait([this] { closeFile(); });
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the worker cannot check its condition and then miss the notify.
        // run() still empties the queue before it returns.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void MotionLineWriter::setErrorHandler(ErrorHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_onError = std::move(handler);
}

MotionLineWriter::OpenResult MotionLineWriter::open(
    const QString &path, const QByteArray &header, double startUptime)
{
    OpenResult result;
    runAndWait([&] {
        // Closing the old file and creating the new one in one queue item keeps any line from
        // falling between them.
        closeFile();
        auto file = std::make_unique<QFile>(path);
        // NewOnly: an existing recording is never truncated, whatever name clash led here.
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            result.status = QFileInfo::exists(path) ? OpenStatus::Exists : OpenStatus::Failed;
            result.error = file->errorString();
            return;
        }
        // Held while the recording runs; the kernel lets go when the process ends.
        ::flock(file->handle(), LOCK_EX | LOCK_NB);
        const QByteArray first = header + '\n';
        // The file is unbuffered, so a full disk shows up here as a short or failed write.
        // Removing the file frees the name again, and status keeps its default Failed.
        if (file->write(first) != first.size()) {
            result.error = file->errorString();
            file->close();
            file->remove();
            return;
        }
        m_file = std::move(file);
        m_buffer.clear();
        m_startUptime.store(startUptime, std::memory_order_release);
        std::lock_guard lock(m_mutex);
        m_openPath = path;
        result.status = OpenStatus::Opened;
    });
    if (result.status == OpenStatus::Opened)
        scheduleFlush();
    return result;
}

void MotionLineWriter::append(QByteArray line)
{
    push(Item { Item::Kind::Line, std::move(line), {} });
}

void MotionLineWriter::flush()
{
    push(Item { Item::Kind::Flush, {}, {} });
}

QString MotionLineWriter::close(const QByteArray &footer)
{
    if (m_clock && m_flushScheduled) {
        m_clock->cancel(m_flushToken);
        m_flushScheduled = false;
    }
    QString closed;
    runAndWait([&] {
        if (!m_file)
            return;
        closed = m_file->fileName();
        appendLine(footer);
        closeFile();
    });
    return closed;
}

void MotionLineWriter::waitForIdle()
{
    runAndWait([] {});
}

QString MotionLineWriter::openPath() const
{
    std::lock_guard lock(m_mutex);
    return m_openPath;
}

void MotionLineWriter::push(Item item)
{
    bool wake = true;
    {
        std::lock_guard lock(m_mutex);
        if (item.kind == Item::Kind::Line) {
            // A line alone changes nothing on disk until the buffer would be written, so the
            // thread sleeps until then: waking it per line cost a futex call and two thread
            // switches at sensor rate.
            m_unwrittenBytes += item.line.size() + 1;
            // With lines of 99 bytes, 100 with the line feed, 655 make 65500 and let the thread
            // sleep; the 656th makes 65600 and wakes it.
            wake = m_unwrittenBytes > kChunkBytes;
        }
        m_queue.push_back(std::move(item));
        // Kept once set: a short line pushed after a flush must not make the pending wake-up look
        // unneeded.
        m_due = m_due || wake;
    }
    if (wake)
        m_wake.notify_one();
}

void MotionLineWriter::runAndWait(std::function<void()> call)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // The references stay valid because this frame waits below. Calling this on the writer thread,
    // say from the error handler, would wait forever for itself.
    push(Item { Item::Kind::Call, {}, [&call, &done] {
                   call();
                   done.set_value();
               } });
    finished.wait();
}

void MotionLineWriter::run()
{
    std::deque<Item> batch;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Whatever is queued is taken along, in order, once something makes it due.
            m_wake.wait(lock, [this] { return m_due || m_stopping; });
            // m_due is only set together with a push, so an empty queue here means the writer is
            // stopping.
            if (m_queue.empty())
                return;
            batch.swap(m_queue);
            m_due = false;
        }
        for (Item &item : batch) {
            switch (item.kind) {
            case Item::Kind::Line:
                appendLine(item.line);
                if (m_buffer.size() > kChunkBytes)
                    writeBuffer();
                break;
            case Item::Kind::Flush:
                writeBuffer();
                break;
            case Item::Kind::Call:
                item.call();
                break;
            }
        }
        batch.clear();
        std::lock_guard lock(m_mutex);
        // Lines queued meanwhile are counted already; what stays buffered counts as well.
        m_unwrittenBytes = m_buffer.size();
        for (const Item &item : m_queue)
            m_unwrittenBytes += item.line.size() + 1;
    }
}

void MotionLineWriter::appendLine(const QByteArray &line)
{
    if (!m_file)
        return;
    m_buffer.append(line);
    m_buffer.append('\n');
}

void MotionLineWriter::writeBuffer()
{
    if (!m_file || m_buffer.isEmpty())
        return;
    const qint64 written = m_file->write(m_buffer);
    const qsizetype size = m_buffer.size();
    // Cleared whether or not the write succeeded: bytes that failed are dropped, not retried.
    m_buffer.clear();
    if (written == size)
        return;
    ErrorHandler onError;
    {
        std::lock_guard lock(m_mutex);
        // Copied so the handler runs without the lock and may itself call append() or openPath().
        onError = m_onError;
    }
    if (onError)
        onError(m_file->errorString());
}

void MotionLineWriter::closeFile()
{
    if (!m_file)
        return;
    writeBuffer();
    m_file->close();
    m_file.reset();
    // Locked only now, as writeBuffer() may take the same non-recursive mutex.
    std::lock_guard lock(m_mutex);
    m_openPath.clear();
}

void MotionLineWriter::scheduleFlush()
{
    if (!m_clock)
        return;
    if (m_flushScheduled)
        m_clock->cancel(m_flushToken);
    m_flushScheduled = true;
    m_flushToken = m_clock->callAfter(kFlushIntervalS, [this] {
        // Cleared first so that scheduleFlush() does not cancel the token now firing.
        m_flushScheduled = false;
        flush();
        scheduleFlush();
    });
}

} // namespace qvn
