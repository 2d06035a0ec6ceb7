// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace qvn {

/// One QR code found in a picture: its text (UTF-8 decoded) and its error correction level as
/// the code states it ("L", "M", "Q" or "H").
struct QrReading
{
    QString text;
    QString errorCorrection;
    friend bool operator==(const QrReading &, const QrReading &) = default;
};

/// The QR codes in a grey picture (one byte per pixel, `stride` bytes per row), in the order
/// the reader finds them; other symbologies are not looked for. Rotated, scaled and noisy codes
/// are read; a buffer that is too small for its size, or empty, reads as nothing. Pure, any
/// thread; a 1280 × 720 frame takes a few milliseconds.
[[nodiscard]] QList<QrReading> readQrCodes(const uchar *grey, int width, int height, qsizetype stride);

/// The same for any picture, converted to grey first. A null picture reads as nothing.
[[nodiscard]] QList<QrReading> readQrCodes(const QImage &image);

} // namespace qvn
