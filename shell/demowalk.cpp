// SPDX-License-Identifier: MIT
#include "shell/demowalk.h"

#include "contribute/screens/contributeenvironmentholder.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/missionscreenmodel.h"
#include "contribute/screens/walkmapsready.h"
#include "contribute/walk/contributecontroller.h"

#include <QImage>
#include <QQuickWindow>
#include <QTextStream>

namespace qvn {

namespace {

// Drives the guided walk from a timer, as a small state machine. Each tick, step() looks at the
// screen and either returns to wait for the next tick or acts and moves the stage on: entry,
// planning, briefing, walking, done. Pictures go through write() and progress lines through this
// stream. stop() ends the run early from any stage, and both ways of ending halt the timer.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

/// Ticks of the driver's timer the walk runs before its picture: the replayed walker has moved
/// on and the first stop's card has settled.
constexpr int kWalkTicks = 25;
/// Ticks the entry waits for a position before it plans without one.
constexpr int kPositionTicks = 75;

} // namespace

// The base drops a trailing ".png": "a/shot.png" becomes "a/shot", and the entry picture
// "a/shot-entry.png". An empty path stays empty, which turns the pictures off.
DemoWalk::DemoWalk(QQuickWindow *window, const QString &screenshot, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_base(screenshot.endsWith(QLatin1String(".png")) ? screenshot.chopped(4) : screenshot)
{
    // The tick limits above depend on this interval: 75 ticks are 15 s and 25 ticks are 5 s.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &DemoWalk::step);
    m_timer.start();
}

void DemoWalk::step()
{
    // Looked up afresh on each tick, because the window may be gone and the screen may not exist
    // yet.
    auto *screen = m_window ? m_window->findChild<ContributeScreen *>() : nullptr;
    if (!screen || !screen->ready())
        return;
    ContributeController *controller = screen->controller();
    using Phase = ContributeController::Phase;
    switch (m_stage) {
    case Stage::entry: {
        screen->setConsent(true);
        if (!screen->canStart())
            return;
        // The walk is planned near the replayed walker: once positioning has placed them
        // (or, failing that for a while, wherever the server plans).
        const ContributeEnvironmentHolder *holder = screen->environmentHolder();
        const bool placed = holder && holder->environment().position && holder->environment().position();
        // Only ticks without a position are counted; the 75th goes on and plans without one.
        if (!placed && ++m_entryTicks < kPositionTicks)
            return;
        // The picture is taken before planWalk(), while the entry is still showing.
        write(QStringLiteral("entry"));
        out() << "Demo walk: \"Find a walk near me\"" << (placed ? "" : " (no position yet)") << Qt::endl;
        screen->planWalk();
        m_stage = Stage::planning;
        return;
    }
    case Stage::planning:
        if (screen->requesting())
            return;
        // Judged once, after the request has ended: anything but a shown mission in the ready
        // phase ends the run.
        if (!screen->showMission() || controller->phase() != Phase::ready)
            return stop(QStringLiteral("no walk was planned: ") + screen->errorMessage());
        m_stage = Stage::briefing;
        return;
    case Stage::briefing: {
        auto *model = m_window->findChild<MissionScreenModel *>();
        if (!model || !walkMapsReady(*m_window))
            return;
        write(QStringLiteral("briefing"));
        out() << "Demo walk: briefing \"" << model->briefingLine() << "\", location "
              << screen->locationText() << "; \"Start walk\"" << Qt::endl;
        model->start();
        // start() must have reached the recording phase by the time it returns; there is no second
        // try.
        if (controller->phase() != Phase::recording)
            return stop(
                QStringLiteral("the walk did not start: ") + controller->message().value_or(QString()));
        m_stage = Stage::walking;
        return;
    }
    case Stage::walking:
        if (controller->phase() != Phase::recording)
            return stop(QStringLiteral("the walk ended on its own"));
        // The count comes first in the condition, so it also grows while the maps are not ready.
        // The picture is taken on the 25th tick or the first later one with ready maps.
        if (++m_walkTicks < kWalkTicks || !walkMapsReady(*m_window))
            return;
        write(QStringLiteral("walk"));
        // nextIndex() counts from zero, so index 0 is said as stop 1.
        out() << "Demo walk: walking, next stop " << controller->nextIndex() + 1 << " of "
              << qint64(controller->mission()->checkpoints.size()) << Qt::endl;
        m_stage = Stage::done;
        m_timer.stop();
        return;
    case Stage::done:
        return;
    }
}

void DemoWalk::write(const QString &name)
{
    if (!m_window || m_base.isEmpty())
        return;
    const QString path = m_base + u'-' + name + QLatin1String(".png");
    // A picture that cannot be saved is reported, but the walk goes on.
    if (!m_window->grabWindow().save(path, "PNG"))
        out() << "Demo walk: could not write " << path << Qt::endl;
}

void DemoWalk::stop(const QString &why)
{
    out() << "Demo walk: stopped, " << why << Qt::endl;
    m_stage = Stage::done;
    m_timer.stop();
}

} // namespace qvn

#include "moc_demowalk.cpp"
