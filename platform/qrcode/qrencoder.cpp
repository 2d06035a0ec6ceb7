// SPDX-License-Identifier: MIT
#include "platform/qrcode/qrencoder.h"

// Turns text into a square grid of QR modules, and that grid into a greyscale image. Drawing goes
// through the encoder, so a text it refuses gives no grid and a null image. The macro stands
// before the ZXing includes because it can only affect headers read after it.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <cstring>
#include <exception>

namespace qvn {

namespace {

/// ZXing's QR writer maps the levels 1–8 two by two onto L, M, Q and H.
constexpr int kEccLevelMedium = 3;

} // namespace

std::optional<QrMatrix> encodeQrCode(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(kEccLevelMedium).setMargin(0);
        // Size 0 by 0 with no margin asks for the smallest symbol, one cell per module.
        const ZXing::BitMatrix bits = writer.encode(text.toStdString(), 0, 0);
        if (bits.width() <= 0 || bits.width() != bits.height())
            return std::nullopt;
        QrMatrix matrix;
        matrix.size = bits.width();
        matrix.dark.resize(std::size_t(matrix.size) * std::size_t(matrix.size));
        for (int y = 0; y < matrix.size; ++y)
            for (int x = 0; x < matrix.size; ++x)
                matrix.dark[std::size_t(y) * std::size_t(matrix.size) + std::size_t(x)] = bits.get(x, y);
        return matrix;
    } catch (const std::exception &) {
        // Too long for the largest version, or characters the writer refuses.
        return std::nullopt;
    }
}

QImage qrCodeImage(const QString &text, int scale)
{
    if (scale < 1)
        return {};
    const std::optional<QrMatrix> matrix = encodeQrCode(text);
    if (!matrix)
        return {};
    // One light module is added on each side: 21 modules at scale 4 give (21 + 2) * 4 = 92 pixels.
    const int side = (matrix->size + 2) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < matrix->size; ++y) {
        for (int x = 0; x < matrix->size; ++x) {
            if (!matrix->at(x, y))
                continue;
            // A pixel is one byte, so a dark module is "scale" bytes in each of "scale" rows. Each
            // row is looked up by scanLine because QImage pads rows to 4 bytes.
            for (int row = 0; row < scale; ++row)
                std::memset(image.scanLine((y + 1) * scale + row) + (x + 1) * scale, 0, std::size_t(scale));
        }
    }
    return image;
}

} // namespace qvn
