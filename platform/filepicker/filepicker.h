// SPDX-License-Identifier: MIT
#pragma once

#include <QCoroTask>
#include <QString>

namespace qvn {

/// What the user may choose.
enum class FileKind {
    calendar, ///< calendar files (*.ics)
    image, ///< pictures in the formats the image reader decodes
};

/// The end of one choice: a local path, a cancelled chooser, or a chooser that could not be
/// shown (its user-facing text).
struct FilePick
{
    enum class Outcome { picked, cancelled, failed };
    Outcome outcome = Outcome::cancelled;
    QString path; ///< the chosen file, when picked
    QString failure; ///< the reason, when failed

    [[nodiscard]] static FilePick picked(QString path) { return { Outcome::picked, std::move(path), {} }; }
    [[nodiscard]] static FilePick cancelled() { return {}; }
    [[nodiscard]] static FilePick failed(QString text) { return { Outcome::failed, {}, std::move(text) }; }

    friend bool operator==(const FilePick &, const FilePick &) = default;
};

/// Lets the user choose one existing file to open. Main thread only; the task resumes on the
/// main thread once the chooser closes. One choice at a time: a pick while another is open
/// answers failed.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    [[nodiscard]] virtual QCoro::Task<FilePick> pick(FileKind kind) = 0;
};

/// The chooser's filters for a kind, as "Name (*.a *.b)".
[[nodiscard]] QStringList fileFilters(FileKind kind);

} // namespace qvn
