// SPDX-License-Identifier: MIT
#include "platform/share/recordingurlopener.h"

#include <QTimer>

namespace qvn {

RecordingUrlOpener::RecordingUrlOpener(QObject *parent)
    : QObject(parent)
{
}

void RecordingUrlOpener::open(const QUrl &url, std::function<void(bool opened)> answer)
{
    m_opened.append(url);
    // m_opens is copied now, so a setOpens() made before the answer runs affects only later calls
    // to open().
    QTimer::singleShot(0, this, [answer = std::move(answer), opens = m_opens] { answer(opens); });
}

} // namespace qvn

#include "moc_recordingurlopener.cpp"
