// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <functional>

namespace qvn {

/// Whether the app may use the camera, and asking the user once when it is not decided.
///
/// Threads: main thread; `request`'s answer runs on the main thread, never inside the call.
class CameraAccess : public QObject
{
    Q_OBJECT
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };
    Q_ENUM(Status)

    using QObject::QObject;

    [[nodiscard]] virtual Status status() const = 0;
    /// Asks the user; `answer(true)` when access was granted. Only meaningful while the status
    /// is not determined.
    virtual void request(std::function<void(bool granted)> answer) = 0;
};

/// A desktop has no camera permission to ask for: access is always granted.
class DesktopCameraAccess : public CameraAccess
{
    Q_OBJECT
public:
    using CameraAccess::CameraAccess;

    [[nodiscard]] Status status() const override { return Status::Authorized; }
    void request(std::function<void(bool granted)> answer) override;
};

/// Access as a test or a screenshot scripts it: a fixed status, and a request that waits until
/// `answer` is called.
class ScriptedCameraAccess : public CameraAccess
{
    Q_OBJECT
public:
    explicit ScriptedCameraAccess(Status status, QObject *parent = nullptr);

    [[nodiscard]] Status status() const override { return m_status; }
    void request(std::function<void(bool granted)> answer) override;
    /// The user answers the waiting request: the status becomes authorised or denied.
    void answer(bool granted);
    [[nodiscard]] bool asking() const { return bool(m_waiting); }

private:
    Status m_status;
    std::function<void(bool)> m_waiting;
};

} // namespace qvn
