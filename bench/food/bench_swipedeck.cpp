// SPDX-License-Identifier: MIT
// The swipe deck's drawing:
//  - BM_InkSpeckFrame: one frame of the ink-speck burst, 240×150 points at 3 device pixels per
//    point, cleared and painted as the stamp's canvas does it. Target 0.1 ms.
//  - BM_DeckDragFrames: 600 frames of the deck's two cards (OpenGL on Mesa's llvmpipe under
//    xvfb-run, 390×844 at scale 1, the basic render loop, no vsync) while the top card is
//    dragged to and fro past both thresholds, so its brightness, saturation, washes and stamps
//    change every frame. Counters p50/p95/max in ms. Target: p95 at most 16 ms.
#include "bench/glframes.h"
#include "food/inkspeckframe.h"
#include "food/inkspeckpainter.h"

#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <cmath>

Q_IMPORT_QML_PLUGIN(Quorvane_UiPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_FoodPlugin)

namespace {

void BM_InkSpeckFrame(benchmark::State &state)
{
    constexpr double kScale = 3;
    QImage canvas(int(240 * kScale), int(150 * kScale), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(kScale);
    canvas.fill(Qt::transparent);
    qvn::InkSpeckPainter specks;
    QRectF drawn;
    int i = 0;
    for (auto _ : state) {
        // As the item's paint node does with the item's repaint request: clear what the last
        // frame and this one draw, then paint this one.
        const qvn::InkSpeckFrame frame = qvn::inkSpecks(240, 150, 0.05 + 0.9 * ((i++ % 90) / 90.0), 7);
        const QRectF next = qvn::InkSpeckPainter::bounds(frame);
        const QRect dirty = (drawn | next).toAlignedRect();
        drawn = next;
        QPainter painter(&canvas);
        painter.setClipRect(dirty);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dirty, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        specks.paint(painter, frame, QColor(23, 118, 63));
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_InkSpeckFrame)->Unit(benchmark::kMicrosecond);

const char kDeck[] = R"(
import QtQuick
import QtQuick.Window
import Quorvane.Ui
import Quorvane.Food
Window {
    width: 390; height: 844; visible: true; color: AppPalette.background
    property real drag: 0
    Item {
        x: 16; y: 120; width: 358; height: 560
        FoodSwipeCard {
            anchors.fill: parent; scale: 0.95; transform: Translate { y: 10 }
            dish: ({ name: "Minestrone", price: "CHF 6.50", canteen: "Café Linde", diet: "Vegan",
                     dietSymbol: "leaf.fill", hours: "11:30", symbol: "fork.knife" })
            imageHeight: 347
        }
        FoodSwipeCard {
            anchors.fill: parent
            dish: ({ name: "Lentil curry", price: "CHF 8.00", canteen: "Mensa Forum", diet: "Vegan",
                     dietSymbol: "leaf.fill", hours: "11:00–14:00", symbol: "fork.knife" })
            imageHeight: 347
            likeProgress: drag / 110
            slam: drag > 110 ? 1 : drag < -110 ? -1 : 0
            transform: [ Rotation { origin.x: 179; origin.y: 560; angle: drag / 18 },
                         Translate { x: drag } ]
        }
    }
}
)";

void BM_DeckDragFrames(benchmark::State &state)
{
    QQmlApplicationEngine engine;
    engine.loadData(kDeck);
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        state.SkipWithError("the deck did not load");
        return;
    }
    qvn::bench::runFrames(state, window, [window](int i) {
        // To and fro between −160 and +160 points, about three seconds a sweep at 60 Hz.
        window->setProperty("drag", 160 * std::sin(i / 30.0));
    });
}
BENCHMARK(BM_DeckDragFrames)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return qvn::bench::runGLFrameBenchmarks(argc, argv, 0);
}
