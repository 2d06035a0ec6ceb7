// SPDX-License-Identifier: MIT
#include "positioning/stepdetector.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// A sample first moves the low-pass filter, then joins the window whose running sums std() reads,
// and last drives the armed step logic, so the window also fills on samples that complete no step.
// stationary() builds on std() and on the sample and step times stored here, and never changes
// them.
bool StepDetector::add(double t, double a)
{
    if (!std::isfinite(a) || !std::isfinite(t))
        return false;
    // A gap counts as at most 0.2 s, and time running backwards does not move the filter.
    const double dt = m_lastT ? std::clamp(t - *m_lastT, 0.0, 0.2) : 0.0;
    m_lastT = t;
    if (dt > 0)
        m_s += dt / (dt + tau) * (a - m_s);

    m_win.push_back({ t, a });
    m_sum += a;
    m_sum2 += a * a;
    while (m_winStart + 1 < m_win.size() && t - m_win[m_winStart].t > stillWindowS) {
        m_sum -= m_win[m_winStart].a;
        m_sum2 -= m_win[m_winStart].a * m_win[m_winStart].a;
        ++m_winStart;
    }
    // Compact lazily so appends stay amortised constant time.
    if (m_winStart > 512) {
        m_win.erase(m_win.begin(), m_win.begin() + std::ptrdiff_t(m_winStart));
        m_winStart = 0;
    }

    if (!m_armed) {
        if (m_s < lo)
            m_armed = true;
        return false;
    }
    // A crossing that comes too early leaves the detector armed, so it still counts on a later
    // sample if the filtered value is above hi then.
    if (m_s > hi && t - m_lastStepT >= minInterval) {
        ++m_steps;
        m_lastStepT = t;
        m_armed = false;
        return true;
    }
    return false;
}

double StepDetector::std() const
{
    const size_t n = m_win.size() - m_winStart;
    if (n < 2)
        return 0;
    const double mean = m_sum / double(n);
    return std::sqrt(std::max(m_sum2 / double(n) - mean * mean, 0.0));
}

bool StepDetector::stationary(double t) const
{
    if (!m_lastT || t - *m_lastT > 2)
        return false;
    return std() < stillStd && t - m_lastStepT > stillNoStepS;
}

} // namespace qvn
