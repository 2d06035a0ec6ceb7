// SPDX-License-Identifier: MIT
#include "navigate/navroutepanelheights.h"

#include <cmath>

namespace qvn {

// Turns accepted heights into new resting heights: the available height and the panel's reports
// end in `update()`, which derives from all four stored values and then notifies.
void NavRoutePanelHeights::setAvailableHeight(double height)
{
    if (!std::isfinite(height) || height == m_available)
        return;
    m_available = height;
    update();
}

void NavRoutePanelHeights::reportHeader(double height)
{
    report(m_header, height);
}

void NavRoutePanelHeights::reportSummary(double height)
{
    report(m_summary, height);
}

void NavRoutePanelHeights::reportSteps(double height)
{
    report(m_steps, height);
}

void NavRoutePanelHeights::report(double &stored, double measured)
{
    // A dropped report leaves `stored` alone, so small drifts add up: from 60, 60.3 is dropped but
    // 60.6 accepted.
    if (!routePanelHeightMoved(stored, measured))
        return;
    stored = measured;
    update();
}

void NavRoutePanelHeights::update()
{
    m_heights = routePanelHeights(m_header, m_summary, m_steps, m_available);
    emit heightsChanged();
}

} // namespace qvn

#include "moc_navroutepanelheights.cpp"
