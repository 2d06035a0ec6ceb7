// SPDX-License-Identifier: MIT
#include "platform/location/locationmanager.h"

namespace qvn {

LocationManager::~LocationManager() = default;

} // namespace qvn

#include "moc_locationmanager.cpp"
