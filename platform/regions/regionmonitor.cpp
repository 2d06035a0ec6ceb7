// SPDX-License-Identifier: MIT
#include "platform/regions/regionmonitor.h"

namespace qvn {

RegionMonitor::~RegionMonitor() = default;

} // namespace qvn
