// SPDX-License-Identifier: MIT
#include "venue/location/positionsource.h"

namespace qvn {

PositionSource::~PositionSource() = default;

} // namespace qvn

#include "moc_positionsource.cpp"
