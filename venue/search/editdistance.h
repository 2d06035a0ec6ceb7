// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace qvn {

/// Optimal-string-alignment distance of two byte strings (insertions, deletions, substitutions
/// and swaps of two adjacent bytes, each costing 1), bounded by k: returns k + 1 as soon as the
/// distance is known to exceed k (length difference above k, or a whole row above k).
/// Pure; allocates only for strings longer than 63 bytes.
int boundedEditDistance(std::string_view a, std::string_view b, int k);

} // namespace qvn
