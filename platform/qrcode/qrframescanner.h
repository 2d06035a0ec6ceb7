// SPDX-License-Identifier: MIT
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

class QThreadPool;

namespace qvn {

struct QrReading;

/// Reads the QR codes of camera frames off the main thread and reports each new text once.
///
/// One frame is read at a time, on `pool`: a frame that arrives meanwhile waits in a single
/// slot, where a newer frame replaces it (a camera outruns the reader; old frames are worth
/// nothing). Frames are scaled down to at most `kMaxFrameSide` pixels on their longer side
/// before reading, so a huge frame costs no more than a normal one; a null frame is dropped.
/// Of the codes in one frame the first found counts. A text equal to `lastValue` is not
/// reported again: a code that stays in view is reported once, a different code at once, and
/// the first code again after another.
///
/// Threads: the object lives on the main thread; `submit`, `lastValue` and `found` are
/// main-thread only. A read still running when the object goes away ends unseen.
class QrFrameScanner : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxFrameSide = 1280;

    /// `pool` null: the global thread pool.
    explicit QrFrameScanner(QThreadPool *pool = nullptr, QObject *parent = nullptr);
    ~QrFrameScanner() override;

    void submit(const QImage &frame);
    /// The last text reported; set whether or not its receiver took it.
    [[nodiscard]] const std::optional<QString> &lastValue() const { return m_lastValue; }
    /// A frame is being read or waits.
    [[nodiscard]] bool busy() const { return m_reading || !m_waiting.isNull(); }

signals:
    void found(const QString &text);
    /// The last submitted frame has been read and none waits.
    void idle();

private:
    void startReading(const QImage &frame);
    void readingDone();

    QThreadPool *m_pool;
    QFutureWatcher<std::optional<QString>> m_watcher;
    bool m_reading = false;
    QImage m_waiting;
    std::optional<QString> m_lastValue;
};

} // namespace qvn
