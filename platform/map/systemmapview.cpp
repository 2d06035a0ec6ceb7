// SPDX-License-Identifier: MIT
#include "platform/map/systemmapview.h"

namespace qvn::map {

SystemMapView::~SystemMapView() = default;

} // namespace qvn::map
