// SPDX-License-Identifier: MIT
#include "motion/engine/motionformat.h"

#include <charconv>
#include <cmath>

namespace qvn {

// Turns numbers and texts into JSON tokens. What JSON cannot carry gets a fixed substitute instead
// of an error: null for a non-finite number, the empty literal for a text with a lone surrogate.
// jsonQuoted therefore checks the text with isWellFormedUtf16 before converting it, then escapes
// it byte by byte.
QByteArray formatNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    // std::to_chars never consults the locale, unlike printf, so a comma-decimal locale
    // cannot leak into the file. 1e308 with 7 decimals needs ~320 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // Fails when the digits do not fit the buffer, as with a very large `decimals`; null keeps the
    // line readable as JSON.
    if (result.ec != std::errc())
        return QByteArrayLiteral("null");
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QByteArray(text, int(result.ptr - text));
}

bool isWellFormedUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half just checked, which the branch below would otherwise refuse
            // as a lone one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QByteArray jsonQuoted(const QString &text)
{
    if (!isWellFormedUtf16(text))
        return QByteArrayLiteral("\"\"");
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out.append('"');
    for (const char byte : utf8) {
        // The bytes of a multi-byte UTF-8 character are 0x80 and above. In a signed char they
        // would be negative and would wrongly pass the test for control characters below.
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 0xF]);
            } else {
                out.append(byte);
            }
        }
    }
    out.append('"');
    return out;
}

} // namespace qvn
