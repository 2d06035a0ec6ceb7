// SPDX-License-Identifier: MIT
// Avatar benchmarks (targets from the avatar's budget):
//  - BM_Figure132: the "ada" figure (long hair, shirt, glasses) drawn at 132 points at scale 2
//    into an image, as a profile header draws it. Target: at most 1 ms.
//  - BM_NewPin: a friend pin rendered at scale 2 (a new name each time, so never cached).
//    Target: at most 2 ms.
//  - BM_CachedPin: the same pin served from the marker cache. Target: at most 5 µs.
#include "profile/avatarpainter.h"
#include "profile/avatarpins.h"
#include "ui/appfonts.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

void BM_Figure132(benchmark::State &state)
{
    QImage image(264, 264, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    AvatarPicture picture;
    picture.figure = AvatarSpec::preset(QStringLiteral("ada"));
    picture.colors = AvatarColors::resolve(false, false);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        AvatarPainter::paint(p, QRectF(0, 0, 132, 132), picture);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Figure132)->Unit(benchmark::kMicrosecond);

FriendPinRequest pin(const QString &name)
{
    FriendPinRequest request;
    AvatarDTO avatar;
    avatar.kind = QStringLiteral("preset");
    avatar.presetId = QStringLiteral("jo");
    request.avatar = avatar;
    request.name = name;
    request.caption = name.section(u' ', 0, 0);
    request.pose = AvatarPose::eating;
    request.live = true;
    request.scale = 2;
    return request;
}

void BM_NewPin(benchmark::State &state)
{
    // Across every run of this function (the iteration estimate, each repetition): a name
    // counted per run would come again and be served from the cache.
    static int n = 0;
    for (auto _ : state) {
        const QImage image = AvatarPins::render(pin(QStringLiteral("Grace %1").arg(++n)));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_NewPin)->Unit(benchmark::kMicrosecond);

void BM_CachedPin(benchmark::State &state)
{
    const FriendPinRequest request = pin(QStringLiteral("Grace Hopper"));
    (void)AvatarPins::render(request);
    for (auto _ : state) {
        const QImage image = AvatarPins::render(request);
        benchmark::DoNotOptimize(image.cacheKey());
    }
}
BENCHMARK(BM_CachedPin)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AppFonts::registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
