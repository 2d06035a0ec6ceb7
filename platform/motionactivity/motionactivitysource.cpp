// SPDX-License-Identifier: MIT
#include "platform/motionactivity/motionactivitysource.h"

namespace qvn {

MotionActivitySource::~MotionActivitySource() = default;

} // namespace qvn

#include "moc_motionactivitysource.cpp"
