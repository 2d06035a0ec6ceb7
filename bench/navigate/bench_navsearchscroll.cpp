// SPDX-License-Identifier: MIT
// The search result list scrolling: the navigate screen's own list (rows made only as they
// come into view) in a 390×844 window, OpenGL on Mesa's llvmpipe under xvfb-run (two render
// threads unless LP_NUM_THREADS says), the basic render loop, no vsync. Every frame moves the
// list 14 points, back and forth over the whole list, so rows keep being made and dropped.
//  - BM_ScrollHits/<n>: 600 frames with n = 20 and n = 500 hits; the time of a frame is the
//    interval between two `frameSwapped` signals. Counters p50/p95/max in ms. Target: 500 hits
//    at most 1.5× the frame time of 20 (a long list costs no more per frame than a short one).
#include "bench/glframes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_NavigatePlugin)

namespace {

// The list as the screen shows it, on a stand-in screen whose hits are `count` rows.
constexpr auto kList = R"(
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate
Rectangle {
    id: root
    property int count: 20
    width: 390
    height: 844
    color: AppPalette.surface
    ListModel { id: hits }
    Component.onCompleted: {
        for (var i = 0; i < count; ++i)
            hits.append({ title: "HG " + (1 + i % 9) + "." + (10 + i % 80), subtitle: "Lecture hall · floor " + (i % 9),
                          symbol: "building.columns", distance: (20 + 7 * i) + " m" })
    }
    readonly property var screen: ({
        hits: hits,
        model: { pickingStart: false, searching: false, query: "HG" },
        emptySymbol: "", emptyMessage: "",
        selectHitAt: function (row) {}
    })
    NavSearchResultsList {
        objectName: "list"
        anchors.fill: parent
        anchors.topMargin: 64
        navScreen: root.screen
    }
}
)";

struct ListWindow
{
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *list = nullptr;
};

std::unique_ptr<ListWindow> makeWindow(int count)
{
    auto made = std::make_unique<ListWindow>();
    QQmlComponent component(&made->engine);
    component.setData(kList, QUrl(QStringLiteral("qrc:/bench.qml")));
    made->root.reset(component.createWithInitialProperties({ { QStringLiteral("count"), count } }));
    if (!made->root)
        return nullptr;
    made->window = std::make_unique<QQuickWindow>();
    made->window->resize(390, 844);
    auto *item = qobject_cast<QQuickItem *>(made->root.get());
    item->setParentItem(made->window->contentItem());
    made->list = item->findChild<QQuickItem *>(QStringLiteral("list"));
    made->window->show();
    return made;
}

void BM_ScrollHits(benchmark::State &state)
{
    auto scene = makeWindow(int(state.range(0)));
    if (!scene || !scene->list) {
        state.SkipWithError("the list did not load");
        return;
    }
    QQuickWindow *window = scene->window.get();
    QQuickItem *list = scene->list;
    // Measured once the first frames have laid the list out.
    double range = -1;
    double y = 0;
    double step = 14;
    qvn::bench::runFrames(state, window, [&](int) {
        if (range < 0)
            range = std::max(1.0, list->property("contentHeight").toDouble() - list->height());
        if (y + step > range || y + step < 0)
            step = -step;
        y += step;
        list->setProperty("contentY", y);
    });
}
BENCHMARK(BM_ScrollHits)->Arg(20)->Arg(500)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return qvn::bench::runGLFrameBenchmarks(argc, argv, 0);
}
