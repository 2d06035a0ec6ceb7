// SPDX-License-Identifier: MIT
#pragma once

namespace qvn {

/// `value` rounded to `decimals` places, halves away from zero (−71.25 → −71.3 at one place,
/// 12.0625 → 12.063 at three). Every number the app rounds for the wire or a recording goes
/// through here, so the same reading is written alike everywhere. Non-finite values pass
/// through unchanged.
[[nodiscard]] double roundToDecimals(double value, int decimals);

} // namespace qvn
