// SPDX-License-Identifier: MIT
#include "platform/motion/motionsensors.h"

namespace qvn {

MotionSensors::~MotionSensors() = default;

} // namespace qvn

#include "moc_motionsensors.cpp"
