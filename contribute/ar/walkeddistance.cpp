// SPDX-License-Identifier: MIT
#include "contribute/ar/walkeddistance.h"

#include <cmath>

namespace qvn {

// Sums the steps between successive positions; a rejected jump still becomes the start of the next
// step.
void WalkedDistance::add(float x, float z)
{
    if (m_last) {
        const float step = std::hypot(x - m_last->first, z - m_last->second);
        if (step < 1.0f)
            m_walked += double(step);
    }
    m_last = { x, z };
}

} // namespace qvn
