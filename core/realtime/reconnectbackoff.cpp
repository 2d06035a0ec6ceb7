// SPDX-License-Identifier: MIT
#include "core/realtime/reconnectbackoff.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Members initialise in declaration order, so the cap is raised to the already clamped initial
// delay.
ReconnectBackoff::ReconnectBackoff(int initialMs, int maxMs, double jitter)
    : m_initialMs(std::max(1, initialMs))
    , m_maxMs(std::max(m_initialMs, maxMs))
    , m_jitter(std::clamp(jitter, 0.0, 1.0))
{
}

int ReconnectBackoff::nextDelayMs(double random01)
{
    // The limit of 30 keeps the power finite however long the outage lasts.
    const double exponent = std::min(m_attempt, 30);
    const double base = std::min(double(m_maxMs), m_initialMs * std::pow(2.0, exponent));
    ++m_attempt;
    const double factor = 1.0 - m_jitter * std::clamp(random01, 0.0, 1.0);
    return std::max(1, int(std::lround(base * factor)));
}

} // namespace qvn
