// SPDX-License-Identifier: MIT
#include "platform/frameticker/frameticker.h"

namespace qvn {

FrameTicker::~FrameTicker() = default;

} // namespace qvn

#include "moc_frameticker.cpp"
