// SPDX-License-Identifier: MIT
#pragma once

#include "platform/filepicker/filepicker.h"

#include <QList>

namespace qvn {

/// Answers picks from a queue, in order, without showing anything: for tests, the shots and
/// the demo. An empty queue answers cancelled. The answer comes on the next turn of the event
/// loop, as a real chooser's would. Main thread only.
class ScriptedFilePicker final : public FilePicker
{
public:
    void enqueue(FilePick answer) { m_answers.append(std::move(answer)); }
    [[nodiscard]] qsizetype pending() const { return m_answers.size(); }
    /// The kinds asked for so far, in order.
    [[nodiscard]] const QList<FileKind> &asked() const { return m_asked; }

    [[nodiscard]] QCoro::Task<FilePick> pick(FileKind kind) override;

private:
    QList<FilePick> m_answers;
    QList<FileKind> m_asked;
};

} // namespace qvn
