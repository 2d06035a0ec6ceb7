// SPDX-License-Identifier: MIT
// Avatar benchmarks (targets from the avatar's budget):
//  - BM_Figure132: the "ada" figure (long hair, shirt, glasses) drawn at 132 points at scale 2
//    into an image, as a profile header draws it. Target: at most 1 ms.
//  - BM_NewPin: a friend pin rendered at scale 2 (a new name each time, so never cached).
//    Target: at most 2 ms.
//  - BM_CachedPin: the same pin served from the marker cache. Target: at most 5 µs.
//  - BM_Rings136: one frame of the profile's two presence rings (136 points, line 16, gap 3;
//    hours at 1.4 laps with its second lap and shadow, streak at 0.6) at scale 2. Target: at
//    most 1 ms.
//  - BM_PickedPhoto12Mpx: a 4000 × 3000 camera JPEG picked for the avatar: read from its file
//    upright within the reader's caps, its centre square cropped to 1024² and encoded as the
//    upload, on a thread-pool thread as the editor does it (the GUI thread only waits here).
//    Target: at most 300 ms. Reports the file's size (MB).
//  - BM_CropEncode12Mpx: the crop and encoding alone, on the photo as read: where the time of
//    the one above is not.
#include "profile/avatareditorstate.h"
#include "profile/avatarpainter.h"
#include "profile/avatarpins.h"
#include "profile/pickedphotoreader.h"
#include "profile/ringlapitem.h"
#include "profile/stats/engine/ringgeometry.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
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

void BM_Rings136(benchmark::State &state)
{
    QImage image(272, 272, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const RingGeometry rings;
    const QColor colours[] = { QColor(0x33, 0x76, 0x91), QColor(0x4E, 0x95, 0xB0), QColor(0x2B, 0x3F, 0x9E),
        QColor(0x50, 0x68, 0xD0) };
    const double progress[] = { 1.4, 0.6 };
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        for (int i = 0; i < 2; ++i) {
            const double inset = (rings.diameter - rings.ringDiameter(i)) / 2;
            RingLapItem::paintRing(p, QPointF(inset, inset), rings.ringDiameter(i), progress[i],
                colours[2 * i], colours[2 * i + 1], rings.lineWidth);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Rings136)->Unit(benchmark::kMicrosecond);

/// A photo-like 4000 × 3000 JPEG (quality 92, about as large as a phone camera's): gradients,
/// shapes and sensor-like noise, so the decoder meets detail rather than flat colour.
QString writeCameraPhoto(const QString &path)
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor(0xBF, 0xDB, 0xEC));
    sky.setColorAt(1, QColor(0x4F, 0x86, 0xA8));
    p.fillRect(picture.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x5D, 0x7C));
    p.drawEllipse(QPointF(2000, 2900), 1100, 900);
    p.setBrush(QColor(0xE2, 0xB4, 0x8F));
    p.drawEllipse(QPointF(2000, 1400), 500, 620);
    p.end();
    QRandomGenerator noise(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int d = int(noise.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(
                qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
        }
    }
    picture.save(path, "JPG", 92);
    return path;
}

void BM_PickedPhoto12Mpx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeCameraPhoto(dir.filePath(QStringLiteral("camera.jpg")));
    for (auto _ : state) {
        const auto upload = QtConcurrent::run([&path] {
            const QImage image = PickedPhotoReader::read(path);
            return AvatarEditorState::croppedJPEG(image, 1, AvatarEditorState::kUploadSide);
        }).result();
        if (!upload) {
            state.SkipWithError("the photo was not read or encoded");
            break;
        }
        benchmark::DoNotOptimize(upload->constData());
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_PickedPhoto12Mpx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CropEncode12Mpx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QImage image
        = PickedPhotoReader::read(writeCameraPhoto(dir.filePath(QStringLiteral("camera.jpg"))));
    for (auto _ : state) {
        const auto upload = AvatarEditorState::croppedJPEG(image, 1, AvatarEditorState::kUploadSide);
        benchmark::DoNotOptimize(upload->constData());
    }
}
BENCHMARK(BM_CropEncode12Mpx)->Unit(benchmark::kMillisecond);

} // namespace
