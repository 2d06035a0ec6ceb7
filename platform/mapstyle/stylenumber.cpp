// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylenumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qvn::mapstyle {

QString shortestNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // The shortest round-tripping digits in exponent form ("d.ddde±xx"), laid out afresh below:
    // the C++ library picks fixed or exponent form by length and pads the exponent.
    char buffer[64];
    const auto [end, ec]
        = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific);
    if (ec != std::errc())
        return QString::number(value, 'g', 17);
    const std::string text(buffer, end);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, e);
    if (digits.size() > 1)
        digits.erase(1, 1); // the decimal point after the first digit
    const int k = int(digits.size());
    const int n = std::atoi(text.c_str() + e + 1) + 1; // the point sits after n digits
    std::string out = value < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(std::size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, std::size_t(n)) + '.' + digits.substr(std::size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(std::size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace qvn::mapstyle
