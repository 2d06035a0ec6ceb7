// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/beaconreading.h"

#include <QList>
#include <QObject>
#include <deque>
#include <functional>
#include <optional>

namespace qvn {

/// One consumer's stream of beacon windows from a BeaconScanner. It buffers at most the
/// `kBufferLimit` newest undelivered windows; older ones are dropped when the consumer falls
/// behind, so yielding never blocks. The stream ends when the scanner finishes it (`stop()`)
/// or when the consumer cancels or destroys it; either way the scanner learns of it once.
///
/// Main thread: the scanner yields and the consumer takes on the thread both live on.
class BeaconReadingStream : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBufferLimit = 4;
    using Window = QList<BeaconReading>;

    ~BeaconReadingStream() override;

    /// The oldest buffered window, or nothing when none is waiting.
    [[nodiscard]] std::optional<Window> next();
    [[nodiscard]] bool hasPending() const { return !m_buffer.empty(); }
    /// True once finished by the scanner or cancelled; buffered windows can still be taken.
    [[nodiscard]] bool isFinished() const { return m_finished; }
    /// Ends the stream from the consumer's side.
    void cancel();

signals:
    /// A window was buffered.
    void available();
    /// The stream ended.
    void finished();

private:
    friend class BeaconScanner;
    explicit BeaconReadingStream(std::function<void()> onTermination);
    void yield(const Window &window);
    void finish();

    std::deque<Window> m_buffer;
    bool m_finished = false;
    std::function<void()> m_onTermination;
};

} // namespace qvn
