// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// Hours as a short text: "45 min", "2 h", "2 h 15 min". The total is rounded to whole minutes
/// first (halves away from zero) and then split, so 1.995 h reads "2 h", never "1 h 60 min";
/// under an hour it is never "0 min" (at least "1 min"). Values that are not finite or below
/// zero count as 0; plain decimal integers without grouping.
[[nodiscard]] QString formatCampusHours(double hours);

/// Hours as the presence statistics write them: "0 h" for nothing, "15 min" under an hour,
/// "2 h", "2 h 30 min". The total is rounded to whole minutes first (halves away from zero) and
/// then split, so 1.9999 h reads "2 h" and 0.9999 h "1 h". Unlike `formatCampusHours`, a short
/// stay may read "0 min". Values that are not finite or not above zero read "0 h"; huge values
/// are capped before any integer conversion.
[[nodiscard]] QString formatHours(double hours);

} // namespace qvn
