// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace qvn {

/// Whether the app runs in the foreground or the background. Emits `didEnterBackground` after
/// and `willEnterForeground` before the state flips, once per real transition.
/// Threads: main thread; signals are emitted there.
class ApplicationState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ApplicationState() override;

    [[nodiscard]] bool isBackground() const { return m_background; }

signals:
    void didEnterBackground();
    void willEnterForeground();

protected:
    /// Implementations report the platform's state here; repeats are ignored.
    void setBackground(bool background);

private:
    bool m_background = false;
};

} // namespace qvn
