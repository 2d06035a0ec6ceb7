// SPDX-License-Identifier: MIT
// The launch lockup, drawn on every display frame while the splash shows:
//  - BM_LockupFrame/<look>: one frame into a 390 x 140 canvas at device pixel ratio 3 (an
//    image of 1170 x 420), the background filled first as the item's image is. The frames
//    walk through the usual splash (ready at 0.35 s, finished at 0.85 s) 1/60 s apart, so
//    waves, the pop and the highlight all occur. Target: at most 4 ms.
//  - BM_FillTable: the pin's fill table, built once per process on the first frame (for
//    scale; no target).
#include "shell/launch/lockupdrawing.h"
#include "shell/launch/splashtimeline.h"
#include "ui/pinpaths.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

void BM_LockupFrame(benchmark::State &state)
{
    const LockupLook look { state.range(0) == 1, state.range(0) == 2, state.range(0) == 3 };
    const LockupFont font = LockupFont::forTheme(look.parchment);
    LockupShapes::brand();
    QImage image(1170, 420, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    int frame = 0;
    for (auto _ : state) {
        const double t = (frame++ % 60) / 60.0;
        const SplashFrameValues v = SplashTimeline::frameValues(
            t, 0, t >= 0.35 ? std::optional(0.35) : std::nullopt, look.reduceMotion);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        LockupDrawing::draw(painter, QSizeF(390, 140), v, font, look);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LockupFrame)
    ->ArgName("look")
    ->Arg(0) // light
    ->Arg(1) // dark
    ->Arg(2) // parchment
    ->Arg(3) // reduce motion
    ->Unit(benchmark::kMillisecond);

void BM_FillTable(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LockupFillTable::build(PinPaths::outline()));
}
BENCHMARK(BM_FillTable)->Unit(benchmark::kMillisecond);

} // namespace
