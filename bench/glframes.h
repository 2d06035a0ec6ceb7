// SPDX-License-Identifier: MIT
// Frame timing for the OpenGL benchmarks (run under xvfb-run with Mesa's llvmpipe): the time of
// a frame is the interval between two `frameSwapped` signals while updates run back to back.
// Header-only; the main thread of a benchmark program.
#pragma once

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace qvn::bench {

/// Asks for a frame and returns once it is on screen. The loop sleeps between events: spinning
/// would take a core from llvmpipe's threads, which share the two cores with this one.
inline void awaitFrame(QQuickWindow &window, const int &swapped)
{
    const int target = swapped + 1;
    window.update();
    while (swapped < target)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

/// Runs one frame per iteration, `step(i)` before each, and reports the frame intervals as the
/// iteration times and the counters p50_ms, p95_ms and max_ms. Skips with an error when the
/// window does not draw with OpenGL.
template <typename Step> void runFrames(benchmark::State &state, QQuickWindow *window, Step step)
{
    int swapped = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastSwap = 0;
    std::vector<double> intervals;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        ++swapped;
        const qint64 now = clock.nsecsElapsed();
        intervals.push_back(double(now - lastSwap) / 1e9);
        lastSwap = now;
    });
    // Settle: the first frames upload every geometry and texture.
    for (int i = 0; i < 5; ++i)
        awaitFrame(*window, swapped);
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
        state.SkipWithError("not on OpenGL: run under xvfb-run with Mesa");
        return;
    }
    intervals.clear();
    int i = 0;
    for (auto _ : state) {
        step(i++);
        awaitFrame(*window, swapped);
        state.SetIterationTime(intervals.back());
    }
    QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
    std::sort(intervals.begin(), intervals.end());
    auto quantile = [&](double q) {
        return intervals[std::min(intervals.size() - 1, std::size_t(q * double(intervals.size())))] * 1e3;
    };
    state.counters["p50_ms"] = quantile(0.5);
    state.counters["p95_ms"] = quantile(0.95);
    state.counters["max_ms"] = intervals.back() * 1e3;
}

/// The main of an OpenGL frame benchmark: the basic render loop (one thread renders, in step
/// with the frame loop), no vsync, no update hold-back, xcb and two llvmpipe threads unless the
/// environment says otherwise, `samples` multisampling; then the registered benchmarks.
inline int runGLFrameBenchmarks(int argc, char **argv, int samples)
{
    qputenv("QSG_RENDER_LOOP", "basic");
    // Without a window manager's frame sync (Xvfb has none) Qt holds every update request back
    // by 5 ms, which would be counted as frame time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    if (qEnvironmentVariableIsEmpty("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "2");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (samples > 0)
        format.setSamples(samples);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace qvn::bench
