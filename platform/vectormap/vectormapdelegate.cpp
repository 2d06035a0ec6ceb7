// SPDX-License-Identifier: MIT
#include "platform/vectormap/vectormapdelegate.h"

namespace qvn::vectormap {

VectorMapDelegate::~VectorMapDelegate() = default;

} // namespace qvn::vectormap
