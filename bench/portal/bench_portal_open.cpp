// SPDX-License-Identifier: MIT
// Portal sheet benchmark: the time from the tap that shows the portal's sign-in sheet to the
// first frame drawn after its page loaded, against the in-process dev server's portal (the
// page is the identity provider's form, after the portal's redirect). "first open" pays for
// loading the browser plugin and starting its engine, as the first tap in a run does (one
// iteration per process); "again" is a later sheet in the same run. Target: ≤ 600 ms.
// Needs a display (scripts/run-benchmarks runs it under Xvfb with Mesa's OpenGL).
#include "shell/signin/portalbrowserpath.h"
#include "shell/signin/portalmessage.h"
#include "tools/devserver/devserverthread.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)

namespace {

struct Stage
{
    std::unique_ptr<qvn::dev::DevServerThread> server;
    std::unique_ptr<QQmlEngine> engine;
};

Stage &stage()
{
    static Stage s;
    return s;
}

/// Asks `window` for a frame and waits until it is drawn; false when none came within 10 s
/// (an unbounded wait hung a whole run when the scene had nothing to redraw).
bool nextFrame(QQuickWindow &window)
{
    QEventLoop loop;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::SingleShotConnection);
    QTimer::singleShot(10'000, &loop, [&loop] { loop.exit(1); });
    window.update();
    return loop.exec() == 0;
}

/// Shows a new sheet and returns the seconds from the tap to the first frame after its page
/// loaded; negative when it did not load within 30 s or a frame did not come.
double openOnce()
{
    QQuickWindow window;
    window.resize(390, 760);
    QQmlComponent component(stage().engine.get());
    component.setData("import QtQuick\nimport Quorvane.SignIn\n"
                      "SSOLoginSheet { width: 390; height: 760; visible: false }",
        QUrl(QStringLiteral("qrc:/bench_portal_open.qml")));
    std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem *>(component.create()));
    if (!sheet)
        qFatal("%s", qPrintable(component.errorString()));
    sheet->setParentItem(window.contentItem());
    sheet->setProperty("url", qvn::portalPageURL(stage().server->baseURL()));
    window.show();
    if (!nextFrame(window))
        return -1;

    QEventLoop loop;
    QTimer::singleShot(30'000, &loop, [&loop] { loop.exit(1); });
    bool loaded = false;
    QObject::connect(sheet.get(), SIGNAL(pageLoadedChanged()), &loop, SLOT(quit()));
    QElapsedTimer timer;
    timer.start();
    sheet->setVisible(true); // the tap
    while (!loaded) {
        if (loop.exec() != 0)
            return -1;
        loaded = sheet->property("pageLoaded").toBool();
    }
    if (!nextFrame(window))
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

void run(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = openOnce();
        if (seconds < 0) {
            state.SkipWithError("the portal's page did not load");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

static void BM_PortalOpenFirst(benchmark::State &state)
{
    run(state);
}
BENCHMARK(BM_PortalOpenFirst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_PortalOpenAgain(benchmark::State &state)
{
    run(state);
}
BENCHMARK(BM_PortalOpenAgain)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    stage().server = std::make_unique<qvn::dev::DevServerThread>();
    qvn::dev::DevPortal &portal = stage().server->server().portal();
    bool started = false;
    QMetaObject::invokeMethod(
        &portal, [&] { started = portal.start(); }, Qt::BlockingQueuedConnection);
    if (!started)
        qFatal("the portal's listeners did not open");
    portal.setSwitches(qvn::dev::DevPortalSwitches { true });
    stage().engine = std::make_unique<QQmlEngine>();
    qvn::addPortalBrowserImportPath(*stage().engine);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stage().engine.reset();
    stage().server.reset();
    return 0;
}
