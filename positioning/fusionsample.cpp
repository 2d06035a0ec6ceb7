// SPDX-License-Identifier: MIT
#include "positioning/fusionsample.h"

#include <cmath>

namespace qvn {

// Tests the time, then only the payload fields that the kind uses, so a NaN in an unrelated field
// does not matter.
bool FusionSample::isFinite() const
{
    if (!std::isfinite(t))
        return false;
    switch (kind) {
    case Kind::Accel:
        return std::isfinite(a);
    case Kind::Heading:
        return std::isfinite(deg) && std::isfinite(accuracy);
    case Kind::Altitude:
        return std::isfinite(m);
    case Kind::Pedometer:
        // The step total is an integer and cannot be NaN or infinite.
        return true;
    case Kind::Gps:
        return std::isfinite(lat) && std::isfinite(lon) && std::isfinite(accuracy);
    }
    // Reached only when kind holds none of the enumerators; append then refuses the sample.
    return false;
}

} // namespace qvn
