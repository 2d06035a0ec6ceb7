// SPDX-License-Identifier: MIT
#pragma once

#include "tools/campusgen/campusmodel.h"

namespace qvn::campus {

struct CampusOptions
{
    quint64 seed = 1; // same seed and scale, same campus (byte for byte in campus.json)
    int scale = 1; // 1: the sample campus (3 buildings); N: 3·N buildings, the extra ones of 4–7 levels
};

/// Builds the sample campus described in campusmodel.h. Pure function of the options: no
/// clock, no files, no global state. A scale below 1 counts as 1.
class CampusGenerator
{
public:
    [[nodiscard]] static CampusModel generate(const CampusOptions &options);
    [[nodiscard]] static CampusData generateData(const CampusOptions &options);
};

} // namespace qvn::campus
