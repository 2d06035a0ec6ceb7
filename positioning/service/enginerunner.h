// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/beaconreading.h"
#include "positioning/fusedestimate.h"
#include "positioning/fusionengine.h"
#include "positioning/fusionsample.h"
#include "positioning/liftshaft.h"
#include "positioning/localizerbundle.h"
#include "positioning/positionestimate.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qvn {

/// Owns one fusion engine on a thread of its own. Every operation — the per-window step,
/// option changes, lift shafts, resets — is queued to that thread and runs there one at a time
/// in the order it was requested, so the engine is never used from two threads and nothing
/// interrupts a step. Results come back as futures; continue them on the caller's thread with
/// `whenFinished` (whenfinished.h), not `QFuture::then`, which can run a continuation twice
/// when the runner's thread finishes the future as it is attached.
///
/// An exception thrown by an operation (the engine's, or the probe's) never leaves the runner's
/// thread: it fails that operation's future, whose `result()` or `waitForFinished()` rethrows
/// it, and the runner goes on with the next operation.
///
/// Requests may be made from any thread. Destroying the runner waits for the operation in
/// progress and drops the ones still queued.
class EngineRunner
{
public:
    struct StepResult
    {
        std::optional<PositionEstimate> raw; ///< the localizer's estimate of this window
        std::optional<FusedEstimate> fused; ///< present only when this step produced it
    };

    EngineRunner(LocalizerBundle::Ptr bundle, const std::map<QString, double> &levelElevationM);
    ~EngineRunner();
    EngineRunner(const EngineRunner &) = delete;
    EngineRunner &operator=(const EngineRunner &) = delete;

    /// One beacon window at `t` (seconds since 1970) with the samples drained since the last.
    QFuture<StepResult> step(double t, QList<BeaconReading> readings, std::vector<FusionSample> samples);
    /// Replaces the level elevation table whole.
    QFuture<void> setLevelElevations(std::map<QString, double> levelElevationM);
    /// Lift footprints as shafts (stack 1.5 m) in the bundle's frame; nothing without a bundle.
    QFuture<void> setLiftUnits(std::vector<LiftUnit> units);
    /// Forgets position, level, filter and lift mode.
    QFuture<void> resetBelief();

    /// Called on the runner's thread around every operation (entering true, then false): lets
    /// tests prove that operations never overlap, and make one fail: an exception from the probe
    /// fails the operation like one from the engine (thrown on entering, the operation does not
    /// run and leaving is not called).
    void setProbe(std::function<void(bool entering)> probe);

private:
    template <typename T, typename F> QFuture<T> run(F work);

    QThread m_thread;
    QObject *m_context = nullptr; ///< lives on m_thread; operations are queued to it
    std::unique_ptr<FusionEngine> m_fusion;
    std::function<void(bool)> m_probe;
    double m_lastReportedT;
};

} // namespace qvn
