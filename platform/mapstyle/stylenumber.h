// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn::mapstyle {

/// The shortest decimal text that reads back as exactly `value` ("1", "0.85", "1e+21"), the form
/// the style evaluator uses wherever it turns a number into text. Non-finite values give "NaN",
/// "Infinity" or "-Infinity".
[[nodiscard]] QString shortestNumber(double value);

} // namespace qvn::mapstyle
