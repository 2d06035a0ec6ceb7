// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

namespace qvn {

/// Reading a photo the user picked, within caps that keep a hostile or huge file harmless.
struct PickedPhotoReader
{
    /// A larger file is refused unread.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
    /// A picture declaring more pixels is refused undecoded.
    static constexpr qint64 kMaxPixels = 60LL * 1000 * 1000;
    /// The shorter side is scaled down to this while decoding: the upload's crop at the
    /// largest zoom needs 3 × 1024 pixels at most.
    static constexpr int kMaxShortSide = 4096;

    /// `source` is a local path or a "file:" address. The picture turned as its orientation
    /// tag says, scaled while decoding so its shorter side is at most kMaxShortSide; a null
    /// image for a missing, oversized or undecodable file. Any thread.
    [[nodiscard]] static QImage read(const QString &source);
    /// The same for the `size` bytes of an open device.
    [[nodiscard]] static QImage read(QIODevice &device, qint64 size);
};

} // namespace qvn
