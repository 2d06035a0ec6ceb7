// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectormapview.h"

namespace qvn::vectormap {

VectorMapView::~VectorMapView() = default;

} // namespace qvn::vectormap
