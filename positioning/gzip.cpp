// SPDX-License-Identifier: MIT
#include "positioning/gzip.h"

#include "positioning/logging.h"

#include <algorithm>
#include <array>
#include <limits>
#include <zlib.h>

namespace qvn {

namespace {

constexpr int kCompressionLevel = 4;

const std::array<uint32_t, 256> &crcTable()
{
    // A function-local static is built once, also when two threads ask at the same time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void appendLe32(QByteArray &out, uint32_t v)
{
    const char bytes[4]
        = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
    out.append(bytes, 4);
}

} // namespace

uint32_t Gzip::crc32(const char *data, size_t size)
{
    const auto &table = crcTable();
    uint32_t crc = 0xFFFFFFFFu;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The stored member is what remains when zlib fails, so it writes the header and trailer that
// zlib's gzip mode writes in deflateMember itself.
void Gzip::appendHeader(QByteArray &out)
{
    static constexpr char header[10] = { '\x1f', '\x8b', '\x08', 0, 0, 0, 0, 0, 0, '\xff' };
    out.append(header, sizeof header);
}

void Gzip::appendTrailer(const QByteArray &input, QByteArray &out)
{
    appendLe32(out, crc32(input));
    appendLe32(out, uint32_t(uint64_t(input.size()) & 0xFFFFFFFFu)); // ISIZE is modulo 2^32
}

bool Gzip::deflateMember(const QByteArray &input, QByteArray &out)
{
    z_stream zs {};
    // Window bits 15 + 16: zlib's gzip mode writes the header and the CRC-32/ISIZE trailer.
    // Level 4 instead of zlib's default 6: on recorded sensor JSON it is about three times
    // faster for ~7 % more bytes, and chunks are packed while the recorder keeps running.
    if (deflateInit2(&zs, kCompressionLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // No name, no comment, no time; OS 255 (unknown) instead of the build platform's code, so
    // the header bytes are the same everywhere. XFL stays 0 at level 4.
    gz_header header {};
    header.os = 255;
    if (deflateSetHeader(&zs, &header) != Z_OK) {
        deflateEnd(&zs);
        return false;
    }
    const qsizetype start = out.size();
    const auto *in = reinterpret_cast<const Bytef *>(input.constData());
    qsizetype remaining = input.size();
    int rc = Z_OK;
    do {
        // zlib counts in 32 bits: feed very large inputs in slices.
        const auto slice = uInt(std::min<qsizetype>(remaining, std::numeric_limits<uInt>::max() / 2));
        zs.next_in = const_cast<Bytef *>(in);
        zs.avail_in = slice;
        in += slice;
        remaining -= slice;
        const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            const qsizetype before = out.size();
            const uLong room = std::max<uLong>(deflateBound(&zs, zs.avail_in), 64 * 1024);
            out.resize(before + qsizetype(std::min<uLong>(room, std::numeric_limits<uInt>::max() / 2)));
            zs.next_out = reinterpret_cast<Bytef *>(out.data() + before);
            zs.avail_out = uInt(out.size() - before);
            rc = deflate(&zs, flush);
            out.resize(out.size() - qsizetype(zs.avail_out));
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&zs);
                out.resize(start);
                return false;
            }
        } while (zs.avail_in > 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    } while (remaining > 0);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out.resize(start);
        return false;
    }
    return true;
}

void Gzip::storedBody(const QByteArray &input, QByteArray &out)
{
    constexpr qsizetype kBlock = 0xFFFF;
    qsizetype offset = 0;
    do {
        const qsizetype len = std::min(kBlock, input.size() - offset);
        const bool last = offset + len >= input.size();
        const auto l = uint16_t(len);
        const auto nl = uint16_t(~l);
        const char head[5]
            = { char(last ? 1 : 0), char(l & 0xFF), char(l >> 8), char(nl & 0xFF), char(nl >> 8) };
        out.append(head, 5);
        out.append(input.constData() + offset, len);
        offset += len;
    } while (offset < input.size());
}

QByteArray Gzip::compress(const QByteArray &input)
{
    QByteArray out;
    out.reserve(input.size() / 2 + 64);
    if (deflateMember(input, out))
        return out;
    qCWarning(lcPositioning) << "deflate failed; writing stored blocks";
    return compressStored(input);
}

QByteArray Gzip::compressStored(const QByteArray &input)
{
    QByteArray out;
    out.reserve(input.size() + input.size() / 0xFFFF * 5 + 32);
    appendHeader(out);
    storedBody(input, out);
    appendTrailer(input, out);
    return out;
}

std::optional<QByteArray> Gzip::decompress(const QByteArray &member)
{
    z_stream zs {};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return std::nullopt;
    constexpr qsizetype kStep = 64 * 1024;
    QByteArray out;
    const auto *in = reinterpret_cast<const Bytef *>(member.constData());
    qsizetype remaining = member.size();
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (zs.avail_in == 0 && remaining > 0) {
            // zlib counts in 32 bits: feed very large members in slices.
            const auto slice = uInt(std::min<qsizetype>(remaining, std::numeric_limits<uInt>::max() / 2));
            zs.next_in = const_cast<Bytef *>(in);
            zs.avail_in = slice;
            in += slice;
            remaining -= slice;
        }
        const qsizetype before = out.size();
        out.resize(before + kStep);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        zs.avail_out = uInt(kStep);
        rc = inflate(&zs, Z_NO_FLUSH); // Z_BUF_ERROR once the input ends before the member does
        out.resize(out.size() - qsizetype(zs.avail_out));
    }
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0 && remaining == 0;
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

} // namespace qvn
