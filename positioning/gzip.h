// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace qvn {

/// One gzip member (RFC 1952) around a DEFLATE body (RFC 1951), written by zlib's gzip mode
/// with a header fixed on every platform: 1F 8B 08 00 00 00 00 00 00 FF (no flags, no time,
/// XFL 0, OS unknown). Pure functions; callable from any thread.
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
    /// final; an empty input gives 01 00 00 FF FF), header and trailer written without zlib.
    /// What `compress` falls back to.
    [[nodiscard]] static QByteArray compressStored(const QByteArray &input);

    /// The bytes inside one whole gzip member, read by zlib's gzip reader: what `compress`
    /// writes, or a .gz file of one member. Nothing when `member` is no gzip, is cut short,
    /// fails its CRC or length check, or has bytes after the member. The one gunzip of the
    /// tests and tools (the app itself only writes gzip); the output is not capped.
    [[nodiscard]] static std::optional<QByteArray> decompress(const QByteArray &member);

private:
    static bool deflateMember(const QByteArray &input, QByteArray &out);
    static void storedBody(const QByteArray &input, QByteArray &out);
    static void appendHeader(QByteArray &out);
    static void appendTrailer(const QByteArray &input, QByteArray &out);
};

} // namespace qvn
