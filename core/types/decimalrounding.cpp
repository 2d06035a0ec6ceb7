// SPDX-License-Identifier: MIT
#include "core/types/decimalrounding.h"

#include <cmath>

namespace qvn {

double roundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    // std::round sends halves away from zero.
    return std::round(value * scale) / scale;
}

} // namespace qvn
