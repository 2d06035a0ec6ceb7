// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QFile;

namespace qvn {

/// Puts the lines of one recording at a time on disk without making the sensor callbacks wait.
///
/// A thread of its own runs one serial queue; every buffer and file access happens there, in
/// the order the calls were made. Lines wait in the queue without waking the thread until
/// enough of them would be written; every other call wakes it at once. The file is created only when it does
/// not exist yet and held under an exclusive `flock` while open, so an upload pass (even another process's)
/// can tell a recording still running from a finished one. Lines collect in a buffer that is written whole:
/// when it grows past `kChunkBytes`, on `flush()` (the owner's background notice), every `kFlushIntervalS` on
/// the clock while a file is open, and at close. The header is written at open, so a recording cut short by a
/// crash still leaves a readable file.
///
/// Threads: `open`, `close` and the constructor/destructor on the thread of `clock` (the main
/// thread); they wait for the queue. `append` and `flush` from any thread; they only queue.
class MotionLineWriter
{
public:
    /// Strictly more than this many buffered bytes are written at once.
    static constexpr qsizetype kChunkBytes = 65536;
    /// A file open this long has its buffer written, so a crash loses at most this much.
    static constexpr double kFlushIntervalS = 5.0;

    enum class OpenStatus { Opened, Exists, Failed };
    struct OpenResult
    {
        OpenStatus status = OpenStatus::Failed;
        QString error; ///< the platform's reason for Failed
    };

    /// Reports a write error (the platform's text) on the writer's thread; the recording goes on.
    using ErrorHandler = std::function<void(const QString &message)>;

    /// `clock` (may be null: no timed writes) must outlive the writer.
    explicit MotionLineWriter(Clock *clock = nullptr);
    /// Writes what is buffered and closes an open file (no footer), then ends the thread.
    ~MotionLineWriter();
    MotionLineWriter(const MotionLineWriter &) = delete;
    MotionLineWriter &operator=(const MotionLineWriter &) = delete;

    void setErrorHandler(ErrorHandler handler);

    /// Creates `path` (Exists when a file of that name is there already: it is left alone),
    /// writes `header` and a line feed, and makes it the current file. An earlier open file is
    /// closed first without a footer. `startUptime` (seconds since boot) is what every line's
    /// "t" counts from. Waits for the queue.
    OpenResult open(const QString &path, const QByteArray &header, double startUptime);
    /// Queues one complete line (no line feed). Dropped when no file is open when its turn comes.
    void append(QByteArray line);
    /// Queues a write of the whole buffer.
    void flush();
    /// Appends `footer`, writes the buffer and closes the file. Comes after every append made
    /// before it. Returns the file's path, empty when none was open. Waits for the queue.
    QString close(const QByteArray &footer);
    /// Waits until everything queued so far is done (tests, benchmarks).
    void waitForIdle();

    /// The start the lines' "t" count from; 0 before the first open. Any thread.
    [[nodiscard]] double startUptime() const { return m_startUptime.load(std::memory_order_acquire); }
    /// The file open now; empty when none. Any thread.
    [[nodiscard]] QString openPath() const;

private:
    struct Item
    {
        enum class Kind { Line, Flush, Call } kind = Kind::Line;
        QByteArray line;
        std::function<void()> call;
    };

    void push(Item item);
    void runAndWait(std::function<void()> call);
    void run();
    // Writer thread only.
    void appendLine(const QByteArray &line);
    void writeBuffer();
    void closeFile();
    void scheduleFlush();

    Clock *m_clock;
    Clock::Token m_flushToken = 0;
    bool m_flushScheduled = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    /// Bytes of lines buffered or queued but not written yet; an estimate between batches.
    qsizetype m_unwrittenBytes = 0;
    bool m_due = false; ///< the queue holds something that must not wait: wake the thread
    bool m_stopping = false;
    QString m_openPath; ///< guarded by m_mutex
    ErrorHandler m_onError; ///< guarded by m_mutex

    std::atomic<double> m_startUptime { 0.0 };

    // Writer thread only.
    std::unique_ptr<QFile> m_file;
    QByteArray m_buffer;

    std::thread m_thread; ///< last: starts once everything above exists
};

} // namespace qvn
