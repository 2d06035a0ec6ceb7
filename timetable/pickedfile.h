// SPDX-License-Identifier: MIT
#pragma once

// Reading a file the user picked, whole, off the GUI thread: only regular files (a folder or a
// named pipe is refused before it is opened, so nothing blocks) and only up to a size limit, so
// a huge file neither freezes the screen nor fills the memory.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <variant>

namespace qvn::timetable {

/// The bytes of a file, or the reason it could not be read (a sentence for the user).
using PickedFile = std::variant<QByteArray, QString>;

/// Largest calendar file sent to the server: its own limit.
inline constexpr qint64 kMaxCalendarFileBytes = 2 * 1024 * 1024;
/// Largest picture file read for text recognition.
inline constexpr qint64 kMaxScreenshotFileBytes = 64 * 1024 * 1024;

/// Reads the whole regular file at `path` when it holds at most `maxBytes`. Blocks: any thread
/// but the GUI thread.
[[nodiscard]] PickedFile readPickedFile(const QString &path, qint64 maxBytes);

/// `readPickedFile` on a worker thread; resumes on the caller's thread.
[[nodiscard]] QCoro::Task<PickedFile> readPickedFileInBackground(QString path, qint64 maxBytes);

} // namespace qvn::timetable
