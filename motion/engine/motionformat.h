// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace qvn {

/// `value` in fixed-point notation with `decimals` digits after ".", whatever the process's
/// locale ("-0.500", "12.0000"; never an exponent); "null" for NaN and infinities, so a
/// recording never holds a number JSON cannot read. Pure; any thread.
[[nodiscard]] QByteArray formatNumber(double value, int decimals);

/// `text` as one JSON string literal: quote, backslash and control characters escaped, "/"
/// written as "\/", everything else as UTF-8. A text that is no valid UTF-16 (a lone
/// surrogate) gives the empty literal "\"\"". Pure; any thread.
[[nodiscard]] QByteArray jsonQuoted(const QString &text);

/// Whether `text` holds no lone surrogate, so it converts to UTF-8 without loss.
[[nodiscard]] bool isWellFormedUtf16(const QString &text);

} // namespace qvn
