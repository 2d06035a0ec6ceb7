// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QQuickWindow;

namespace qvn {

/// Walks the guided walk's way in by itself, for a run without a display (`make run WALK=1`
/// headless), where nobody can tap: on the "Improve accuracy" entry it turns the consent on and,
/// once the walker has a position (at most 15 s), taps "Find a walk near me"; on the briefing it
/// taps "Start walk"; the walk then runs on the replayed sensors. Each stage is written once
/// its walk map holds its rooms, as `<base>-entry.png`, `<base>-briefing.png` and
/// `<base>-walk.png` beside `screenshot` (`<base>` is its path without ".png"), and each
/// stage is said on stdout with what the sensor check says. Anything that stops the way (no
/// walk planned, the walk not starting or ending early) is said once and the driver stops.
///
/// Watches the window's objects every 200 ms of wall time: a demo, not a test. Main thread;
/// the window may go first.
class DemoWalk final : public QObject
{
    Q_OBJECT

public:
    DemoWalk(QQuickWindow *window, const QString &screenshot, QObject *parent = nullptr);

    enum class Stage { entry, planning, briefing, walking, done };
    [[nodiscard]] Stage stage() const { return m_stage; }

private:
    void step();
    void write(const QString &name);
    void stop(const QString &why);

    QPointer<QQuickWindow> m_window;
    QString m_base;
    QTimer m_timer;
    Stage m_stage = Stage::entry;
    int m_entryTicks = 0;
    int m_walkTicks = 0;
};

} // namespace qvn
