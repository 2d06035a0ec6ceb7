// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace qvn {

/// What a recording holds, as the dev server and the command-line tool report it.
struct MotionRecordingSummary
{
    QJsonObject header; ///< the first line
    QString recordingId; ///< the header's "recording_id" (may be empty)
    QMap<QString, int> linesPerType; ///< data lines and the footer by "type"
    bool footer = false; ///< the last line is a footer
    qint64 bytes = 0;
};

/// Reads a "qvn-motion/1" recording (NDJSON) from bytes the caller has in hand: the first line
/// must be a header object with that format, every further line a JSON object with a text
/// "type" other than "header", a footer only last. The last line may lack its line feed (a
/// recording cut short by a crash ends with whole lines, but a full disk may not). Anything
/// else is refused with the number of the offending line, never a crash. Pure; any thread.
class MotionRecordingReader
{
public:
    /// Recordings larger than this are refused unread (10 min of 50 Hz motion is ~4 MB).
    static constexpr qint64 kMaxBytes = qint64(64) * 1024 * 1024;

    /// The summary, or nothing with `error` set ("line 3: not a JSON object").
    [[nodiscard]] static std::optional<MotionRecordingSummary> read(const QByteArray &bytes, QString *error);
};

} // namespace qvn
