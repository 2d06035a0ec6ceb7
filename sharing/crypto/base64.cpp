// SPDX-License-Identifier: MIT
#include "sharing/crypto/base64.h"

#include <array>
#include <cstdint>

namespace qvn {

namespace {

// Converts between raw bytes and padded Base64 text. Encoding is left to Qt, while decoding walks
// the text in groups of four against a 256-entry table built at compile time, so one lookup both
// rejects and translates a character. The QString overload converts to Latin-1 and then joins the
// same byte decoder.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> makeDecodeTable()
{
    std::array<std::int8_t, 256> table {};
    // Filled first because a zero entry would read as the valid value of "A".
    for (auto &entry : table)
        entry = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

} // namespace

QString Base64::encode(QByteArrayView bytes)
{
    return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64());
}

std::optional<QByteArray> Base64::decode(QByteArrayView text)
{
    const qsizetype length = text.size();
    if (length % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    // At most two characters count as padding; in "A===" the second character stays a data
    // position and fails the lookup.
    if (length > 0 && text[length - 1] == '=')
        padding = (length > 1 && text[length - 2] == '=') ? 2 : 1;

    QByteArray out;
    out.reserve(length / 4 * 3);
    for (qsizetype group = 0; group < length; group += 4) {
        const bool last = group + 4 == length;
        const qsizetype dataChars = last ? 4 - padding : 4;
        std::uint32_t bits = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            bits <<= 6;
            if (i >= dataChars)
                continue; // padding position, checked to be "=" above
            const std::int8_t value = kDecodeTable[static_cast<unsigned char>(text[group + i])];
            if (value == kInvalid)
                return std::nullopt; // includes "=" anywhere but the final padding
            bits |= static_cast<std::uint32_t>(value);
        }
        // "TQ==" gives T = 19 and Q = 16, so bits is 0x4D0000 after four shifts and only this
        // byte, 0x4D or "M", is written.
        out.append(static_cast<char>((bits >> 16) & 0xff));
        if (dataChars > 2)
            out.append(static_cast<char>((bits >> 8) & 0xff));
        if (dataChars > 3)
            out.append(static_cast<char>(bits & 0xff));
    }
    return out;
}

std::optional<QByteArray> Base64::decode(const QString &text)
{
    // Non-Latin-1 characters become "?", which the alphabet does not hold.
    return decode(QByteArrayView(text.toLatin1()));
}

} // namespace qvn
