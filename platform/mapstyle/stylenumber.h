// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn::mapstyle {

/// A number as the style format writes it (ECMAScript's Number to String): the fewest digits
/// that read back as exactly `value`, plain from 1e-6 up to below 1e21 ("1", "0.85",
/// "0.000001", "100000000000000000000"), otherwise in exponent form with a signed, unpadded
/// exponent ("1e-7", "1.5e+21"). The evaluator uses it wherever it turns a number into text.
/// Non-finite values give "NaN", "Infinity" or "-Infinity"; -0 gives "0". Pure; any thread.
[[nodiscard]] QString shortestNumber(double value);

} // namespace qvn::mapstyle
