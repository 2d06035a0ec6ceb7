// SPDX-License-Identifier: MIT
#include "platform/camera/cameraaccess.h"

#include <QTimer>

namespace qvn {

// Answers camera permission requests: the desktop version grants from the event loop, never inside
// the call, and the scripted one holds the callback until answer is called.
void DesktopCameraAccess::request(std::function<void(bool granted)> answer)
{
    // With this as context, the answer is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [answer = std::move(answer)] { answer(true); });
}

ScriptedCameraAccess::ScriptedCameraAccess(Status status, QObject *parent)
    : CameraAccess(parent)
    , m_status(status)
{
}

void ScriptedCameraAccess::request(std::function<void(bool granted)> answer)
{
    m_waiting = std::move(answer);
}

void ScriptedCameraAccess::answer(bool granted)
{
    m_status = granted ? Status::Authorized : Status::Denied;
    // Emptied before the call, so a new request made inside the callback is kept.
    if (auto waiting = std::exchange(m_waiting, {}))
        waiting(granted);
}

} // namespace qvn

#include "moc_cameraaccess.cpp"
