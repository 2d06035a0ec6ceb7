// SPDX-License-Identifier: MIT
#pragma once

// Small pictures for the avatar editor's tests, made in code so each test shows what it holds.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

namespace qvn::test {

/// `width` × `height`, the left half red and the right half blue.
inline QImage halvesImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

/// A camera-style Exif block (APP1): orientation 6 (stored turned a quarter to the left, shown
/// turned right) and a GPS position, 52°31' N.
inline QByteArray exifBlock()
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    // IFD0 at 8: two entries (12 bytes each), next IFD 0 → the GPS IFD at 8 + 2 + 24 + 4 = 38.
    u16(2);
    u16(0x0112), u16(3), u32(1), u16(6), u16(0); // orientation
    u16(0x8825), u16(4), u32(1), u32(38); // GPS IFD
    u32(0);
    // GPS IFD at 38: two entries, then the latitude's rationals at 38 + 2 + 24 + 4 = 68.
    u16(2);
    u16(0x0001), u16(2), u32(2), tiff.append("N\0\0\0", 4); // latitude ref
    u16(0x0002), u16(5), u32(3), u32(68); // latitude
    u32(0);
    for (quint32 v : { 52u, 1u, 31u, 1u, 0u, 1u })
        u32(v);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

/// A JPEG of `stored` with the Exif block right after its start marker.
inline QByteArray jpegWithExif(const QImage &stored)
{
    const QByteArray plain = encoded(stored, "jpeg");
    return plain.left(2) + exifBlock() + plain.mid(2);
}

/// The application segments' markers (0xE0…0xEF) of a JPEG, up to its image data.
inline QList<int> appMarkers(const QByteArray &jpeg)
{
    QList<int> markers;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xff) {
        const int marker = quint8(jpeg[at + 1]);
        if (marker == 0xda) // start of scan: the pixels follow
            break;
        if (marker >= 0xe0 && marker <= 0xef)
            markers.append(marker);
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return markers;
}

} // namespace qvn::test
