// SPDX-License-Identifier: MIT
#include "platform/filepicker/scriptedfilepicker.h"

#include <QCoroTimer>
#include <QTimer>

namespace qvn {

QCoro::Task<FilePick> ScriptedFilePicker::pick(FileKind kind)
{
    m_asked.append(kind);
    // Taken now, so picks asked for together get their answers in order.
    FilePick answer;
    if (!m_answers.isEmpty())
        answer = m_answers.takeFirst();
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    co_return answer;
}

} // namespace qvn
