// SPDX-License-Identifier: MIT
// The navigate model's guidance entries: each hands over to `NavGuiding`.
#include "navigate/navguiding.h"
#include "navigate/navigatemodel.h"

namespace qvn {

// Gives callers of the navigate model one surface for turn-by-turn guidance while the guiding
// object does the work. Arguments go down and results come back unchanged, and the guiding pointer
// is used without a check, so it must be set before the first of these calls. The model keeps one
// piece of state here, whether the guide screen is visible, and has the idle timer worked out
// again when that is set.
void NavigateModel::startGuidance()
{
    m_guiding->startGuidance();
}

void NavigateModel::guideHandleFix(const MyLocation &position)
{
    m_guiding->guideHandleFix(position);
}

void NavigateModel::handleGuideState(const GuideState &previous)
{
    m_guiding->handleGuideState(previous);
}

void NavigateModel::guideApplyCurrentLocation()
{
    m_guiding->guideApplyCurrentLocation();
}

void NavigateModel::guideNextStep()
{
    m_guiding->guideNextStep();
}

std::optional<GuideInstruction> NavigateModel::currentInstruction() const
{
    return m_guiding->currentInstruction();
}

double NavigateModel::guideRemainingTime() const
{
    return m_guiding->guideRemainingTime();
}

bool NavigateModel::guideNeedsManualSteps() const
{
    return m_guiding->guideNeedsManualSteps();
}

QString NavigateModel::guidePositionNotice() const
{
    return m_guiding->guidePositionNotice();
}

QString NavigateModel::levelChangePhrase(const GuideLevelChange &change) const
{
    return m_guiding->levelChangePhrase(change);
}

void NavigateModel::endGuidance()
{
    m_guiding->endGuidance();
}

void NavigateModel::updateIdleTimer()
{
    m_guiding->updateIdleTimer();
}

void NavigateModel::setGuideScreenVisible(bool visible)
{
    // The flag is stored before the idle timer is updated, so that an update which looks at
    // visibility finds the new value. Setting the same value again still runs the update.
    m_guideScreenVisible = visible;
    updateIdleTimer();
}

void NavigateModel::guideReroute()
{
    m_guiding->guideReroute();
}

void NavigateModel::rerouteAfterReport()
{
    m_guiding->rerouteAfterReport();
}

void NavigateModel::applyReroute()
{
    m_guiding->applyReroute();
}

void NavigateModel::updateGuideFollow(bool recenter)
{
    m_guiding->updateGuideFollow(recenter);
}

void NavigateModel::guideUserPanned()
{
    m_guiding->guideUserPanned();
}

void NavigateModel::guideRecenter()
{
    m_guiding->guideRecenter();
}

void NavigateModel::toggleGuideOrientation()
{
    m_guiding->toggleGuideOrientation();
}

void NavigateModel::turnGuideCamera()
{
    m_guiding->turnGuideCamera();
}

} // namespace qvn
