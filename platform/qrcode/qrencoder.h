// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace qvn {

/// A QR code's modules: `size` × `size`, row by row, true for dark. A plain value.
struct QrMatrix
{
    int size = 0;
    std::vector<bool> dark;

    [[nodiscard]] bool at(int x, int y) const
    {
        return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)];
    }
};

/// Encodes text as a QR code: its UTF-8 bytes, error correction level M, the smallest version
/// that holds them. None when the text does not fit a QR code (or is empty). Pure, any thread.
[[nodiscard]] std::optional<QrMatrix> encodeQrCode(const QString &text);

/// The code as a grey picture: every module `scale` × `scale` pixels, pure black on pure white,
/// with a one-module white border, no smoothing (every pixel is 0 or 255). A null image when
/// the text cannot be encoded or `scale` is below 1. Any thread.
[[nodiscard]] QImage qrCodeImage(const QString &text, int scale);

} // namespace qvn
