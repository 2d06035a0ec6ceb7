// SPDX-License-Identifier: MIT
// The add-a-friend sheet's QR work. Budgets: reading one 1280×720 camera frame (a turned invite
// code on a grey scene) ≤ 15 ms; encoding a 200-character invite link and drawing it as the
// sheet's 220-point code at scale 2 ≤ 2 ms.
#include "platform/qrcode/qrencoder.h"
#include "platform/qrcode/qrreader.h"
#include "socials/qrcodeitem.h"

#include <QPainter>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

QString inviteLink(int length)
{
    QString link = QStringLiteral("https://quorvane.example/invite/");
    while (link.size() < length)
        link += QChar(char16_t(u'a' + link.size() % 26));
    return link;
}

void BM_ReadFrame(benchmark::State &state)
{
    const QImage code = qrCodeImage(inviteLink(60), 8);
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(QColor(0x5a, 0x63, 0x6e));
    {
        QPainter painter(&frame);
        painter.translate(640, 360);
        painter.rotate(10);
        painter.drawImage(-code.width() / 2, -code.height() / 2, code);
    }
    for (auto _ : state) {
        const QList<QrReading> read = readQrCodes(frame);
        if (read.isEmpty())
            state.SkipWithError("the code was not read");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadFrame)->Unit(benchmark::kMillisecond);

void BM_EncodeAndDraw(benchmark::State &state)
{
    QImage target(440, 440, QImage::Format_RGB32);
    int n = 0;
    for (auto _ : state) {
        QrCodeItem item;
        item.setSize(QSizeF(440, 440));
        item.setText(inviteLink(200) + QString::number(n++ % 10)); // a new text each round
        QPainter painter(&target);
        item.paint(&painter);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_EncodeAndDraw)->Unit(benchmark::kMillisecond);

} // namespace
