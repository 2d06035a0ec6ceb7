// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace qvn {

/// Exponential moving average of a heading (degrees clockwise from north) along the shorter
/// arc, so 350° and 10° average to 0°, never 180°. A value; the owner serialises access.
struct CircularEMA
{
    explicit CircularEMA(double alpha)
        : alpha(alpha)
    {
    }

    double alpha = 0.25; ///< weight of a new sample, 0…1
    std::optional<double> value; ///< the current average in [0, 360); absent before a sample

    /// Feeds one heading and returns the new average. A heading that is not finite is
    /// ignored: the current average is returned (not-a-number while there is none).
    double update(double heading);
    void reset() { value.reset(); }

    /// x in [0, 360).
    static double normalize(double x);
    /// Signed turn from `from` to `to` in (−180, 180]; an exact half turn is +180.
    static double diff(double from, double to);
};

} // namespace qvn
