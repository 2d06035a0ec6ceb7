// SPDX-License-Identifier: MIT
#include "tools/campusgen/writers/pngimage.h"

#include <QtEndian>
#include <zlib.h>

namespace qvn::campus {

namespace {

// Turns a pixel callback into a complete PNG held in memory. encodePng lays the rows out as raw
// bytes, deflates them in a single call, then writes the signature and three chunks, each framed
// by appendChunk. Numbers go through appendBigEndian, because PNG stores them most significant
// byte first. If compression fails, the result is an empty array.
void appendBigEndian(QByteArray &out, std::uint32_t value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

/// One chunk: length, type, data, and the CRC over type and data.
void appendChunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    appendBigEndian(
        out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray encodePng(int width, int height, const std::function<std::uint32_t(int x, int y)> &pixel)
{
    QByteArray raw;
    // A row is one filter byte plus three bytes per pixel: 64 × 40 needs 40 × 193 = 7720 bytes.
    raw.reserve(qsizetype(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixel(x, y);
            raw.append(char((rgb >> 16) & 0xff));
            raw.append(char((rgb >> 8) & 0xff));
            raw.append(char(rgb & 0xff));
        }
    }
    // packedSize enters compress2 as the buffer's capacity and comes back as the length used, so
    // packed must be cut to it before becoming a chunk.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()), 9)
        != Z_OK)
        return {};
    packed.truncate(qsizetype(packedSize));

    QByteArray header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header.append(char(8)); // bits per channel
    header.append(char(2)); // colour type: RGB
    header.append(3, char(0)); // compression, filter, no interlace

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace qvn::campus
