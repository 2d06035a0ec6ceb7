// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ar/arframe.h"

#include <QFile>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace qvn {

/// What a recorded session could do.
struct ArFrameLogHeader
{
    bool worldTracking = true;
    bool sceneDepth = false;
    QList<QSize> videoFormats;
    /// The session's uptime when the log began; a replay starts its uptime there.
    double startUptime = 0;
};

struct ArLogFailure
{
    double timestamp = 0;
    QString description;
};

struct ArLogInterruption
{
    double timestamp = 0;
};

/// One delivery of a session: a frame, a failure or an interruption, with its uptime.
using ArLogEntry = std::variant<ArFrame, ArLogFailure, ArLogInterruption>;

[[nodiscard]] double timestampOf(const ArLogEntry &entry);

/// A read log: the header, the entries in order, and one sentence per refused line
/// ("line 7: …"). A refused line is left out whole.
struct ArFrameLogContents
{
    ArFrameLogHeader header;
    QList<ArLogEntry> entries;
    QStringList errors;
};

/// A session's deliveries as NDJSON: a header line, then one line per frame, failure or
/// interruption. Depth and confidence maps are Base64 (float32 little-endian, bytes); a
/// frame's image, when kept, is a PNG file in the log's folder named by the line. The log
/// stays on the device. Reading is strict: a malformed line, a depth map whose size disagrees
/// with its bytes, a non-finite transform, intrinsics or timestamp refuse that line.
class ArFrameLog
{
public:
    /// Reads a whole log; nothing when the file cannot be opened or has no valid header.
    [[nodiscard]] static std::optional<ArFrameLogContents> read(
        const QString &path, QString *error = nullptr);
    /// Reads a log held in memory; images are looked up in `folder`.
    [[nodiscard]] static std::optional<ArFrameLogContents> parse(
        const QByteArray &bytes, const QString &folder, QString *error = nullptr);

    /// Starts a log at `path` (replacing it) with its header.
    [[nodiscard]] bool open(const QString &path, const ArFrameLogHeader &header);
    /// Appends a frame; with `keepImage` its image is written beside the log.
    void write(const ArFrame &frame, bool keepImage);
    void write(const ArLogFailure &failure);
    void write(const ArLogInterruption &interruption);
    void close() { m_file.close(); }

private:
    void writeLine(const QByteArray &line);

    QFile m_file;
    QString m_folder;
    QString m_stem;
    int m_lines = 0;
};

} // namespace qvn
