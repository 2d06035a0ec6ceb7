// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace qvn {

/// Walks the lines of a sensor trace: newline-delimited JSON, UTF-8, one object a line with a
/// "type" ("header", "beacons", "motion", …; the records are described in traceheader.h,
/// tracebeaconwindow.h and tracesensorrecord.h). Blank lines are skipped; any other line must
/// be a JSON object, and reading stops with an error naming the first that is not.
///
///     TraceReader reader(bytes);
///     while (reader.next())
///         if (reader.type() == u"beacons") …;
///     if (reader.failed()) return fail(reader.error());
///
/// Keeps a reference to the bytes: they must outlive the reader. One thread.
class TraceReader
{
public:
    explicit TraceReader(const QByteArray &ndjson);

    /// Moves to the next non-blank line. False at the end, and when the line is not a JSON
    /// object (then failed() is true).
    [[nodiscard]] bool next();

    /// 1-based number of the current line; after the end, the number of the last line.
    [[nodiscard]] int lineNumber() const { return m_line; }
    /// The current line's object.
    [[nodiscard]] const QJsonObject &record() const { return m_record; }
    /// The current line's "type"; empty when it has none (or one that is not a string).
    [[nodiscard]] QString type() const;

    [[nodiscard]] bool failed() const { return m_failed; }
    /// "line N: not a JSON object" once failed(); empty before.
    [[nodiscard]] QString error() const;
    /// "line N: <why>" for the current line: how readers report a record they refuse.
    [[nodiscard]] QString lineError(const QString &why) const;

    /// The whole file at `path`; nothing, with "cannot read <path>: <reason>" in `error`, when
    /// it cannot be opened or read.
    [[nodiscard]] static std::optional<QByteArray> readFile(const QString &path, QString *error = nullptr);

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    int m_line = 0;
    bool m_failed = false;
    QJsonObject m_record;
};

} // namespace qvn
