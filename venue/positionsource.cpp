// SPDX-License-Identifier: MIT
#include "venue/positionsource.h"

namespace qvn {

PositionSource::~PositionSource() = default;

} // namespace qvn
