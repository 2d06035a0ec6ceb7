// SPDX-License-Identifier: MIT
#include "venue/location/campuspresence.h"

namespace qvn {

// Reduces sharing changes and region reports to ordered platform actions. Both events end in enter
// or leave, which act only when m_onCampus flips, so repeated reports give an empty list. State
// changes before the list is returned, so the caller must carry out every list it gets.
CampusPresence::Actions CampusPresence::setSharing(bool enabled, const Context &context)
{
    m_sharing = enabled;
    if (enabled && context.authorizedAlways && context.circleMonitoringAvailable)
        return { Action::MonitorRegions, Action::RequestRegionStates };
    // Regions about to be stopped send no exit report, so an old "inside" would otherwise survive
    // until sharing resumes.
    m_insideBeacons = false;
    m_insideCircle = false;
    Actions actions { Action::StopRegions };
    actions << leave(context);
    return actions;
}

CampusPresence::Actions CampusPresence::regionState(
    const QString &identifier, bool inside, const Context &context)
{
    if (identifier == QLatin1String(beaconRegionId))
        m_insideBeacons = inside;
    else if (identifier == QLatin1String(circleRegionId))
        m_insideCircle = inside;
    else
        return {};
    const bool insideAny = m_insideBeacons || m_insideCircle;
    if (m_sharing && context.authorizedAlways && insideAny)
        return enter(context);
    // Leaving one region while still inside the other does not end the campus stay.
    if (!insideAny)
        return leave(context);
    return {};
}

CampusPresence::Actions CampusPresence::enter(const Context &context)
{
    if (m_onCampus)
        return {};
    m_onCampus = true;
    Actions actions { Action::StartCampusUpdates, Action::PostCampusEntered };
    if (context.appInBackground)
        actions << Action::StartSampling;
    return actions;
}

CampusPresence::Actions CampusPresence::leave(const Context &context)
{
    if (!m_onCampus)
        return {};
    m_onCampus = false;
    Actions actions { Action::StopSampling, Action::StopCampusUpdates };
    if (!context.started)
        actions << Action::StopProvider;
    return actions;
}

} // namespace qvn
