// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstdint>

namespace qvn {

/// One gzip member (RFC 1952) around a raw DEFLATE body (RFC 1951). We write the header and
/// the CRC-32/ISIZE trailer ourselves so the header bytes are fixed on every platform:
/// 1F 8B 08 00 00 00 00 00 00 FF (no flags, no time, XFL 0, OS unknown) — zlib's own gzip
/// mode would write a different OS byte. Pure functions; callable from any thread.
class Gzip
{
public:
    Gzip() = delete;

    /// The complete gzip member of `input` (any length, zero included). Never fails: when
    /// the encoder does, the body is made of stored blocks instead.
    [[nodiscard]] static QByteArray compress(const QByteArray &input);
    /// CRC-32 (ISO 3309 / ITU-T V.42, as gzip and zlib compute it); 0 for no bytes.
    [[nodiscard]] static uint32_t crc32(const char *data, size_t size);
    [[nodiscard]] static uint32_t crc32(const QByteArray &input)
    {
        return crc32(input.constData(), size_t(input.size()));
    }
    /// The member with a stored-block body (blocks of at most 65535 bytes, the last marked
    /// final; an empty input gives 01 00 00 FF FF). What `compress` falls back to.
    [[nodiscard]] static QByteArray compressStored(const QByteArray &input);

private:
    static bool deflateBody(const QByteArray &input, QByteArray &out);
    static void storedBody(const QByteArray &input, QByteArray &out);
    static void appendHeader(QByteArray &out);
    static void appendTrailer(const QByteArray &input, QByteArray &out);
};

} // namespace qvn
