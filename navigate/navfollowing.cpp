// SPDX-License-Identifier: MIT
#include "navigate/navfollowing.h"

#include "map/mapscene.h"
#include "navigate/browsefollow.h"
#include "navigate/navigatemodel.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

#include <cmath>

namespace qvn {

const char *const NavFollowing::kNoLocation = "Location not available yet";

namespace {

constexpr double kBuildingFollowBelowZoom = 17;
// The heading-up camera turns once the smoothed heading is this far off its bearing.
constexpr double kHeadingTurn = 3;

} // namespace

void NavFollowing::handleLocationUpdate()
{
    m.updateMapMe();
    if (m.followState() != 0)
        updateBrowseFollow(false);
    const std::optional<MyLocation> here = m.currentPosition();
    if (here && m.guideActive())
        m.guideHandleFix(*here);
    if (here && here->building && !m.m_routeSession && *here->building != m.m_focusedBuilding
        && m.m_zoom < kBuildingFollowBelowZoom && !m.m_liveTrack.isLive())
        detach(m.switchBuilding(*here->building, here->levelId), "building follow");
    m.liveTrackHandleFix();
}

void NavFollowing::headingDidChange()
{
    const std::optional<double> heading = m.compassHeading();
    if (!heading)
        return;
    m.m_headingEMA.update(*heading);
    m.updateMapMe();
    if (m.m_guide) {
        m.turnGuideCamera();
        return;
    }
    const auto &follow = m.m_scene->follow();
    if (m.followState() == 2 && follow && m.m_headingEMA.value
        && std::abs(browsefollow::difference(*m.m_headingEMA.value, follow->bearing)) >= kHeadingTurn)
        updateBrowseFollow(false);
}

void NavFollowing::locateMe()
{
    if (m.guideActive()) {
        m.guideRecenter();
        return;
    }
    const std::optional<MyLocation> here = m.currentPosition();
    if (!here) {
        m.setToast(QString::fromLatin1(kNoLocation));
        LocationService *location = m.location();
        if (m.app() && location && location->authorization() == AuthorizationStatus::NotDetermined)
            location->requestWhenInUseAuthorization();
        if (m.m_liveTrack.isLive())
            m.sendLiveTrack(LiveTrackEvent::PositionLost);
        return;
    }
    if (!m.m_routeSession && !m.m_pickingStart) {
        m.sendLiveTrack(LiveTrackEvent::LocateTapped);
        return;
    }
    if (here->levelId && m.m_levelId != here->levelId)
        detach(m.selectLevel(*here->levelId), "locate floor switch");
    m.updateMapMe();
    m.m_scene->stopFollowing();
    NavCameraCommand camera;
    camera.id = QUuid::createUuid();
    camera.center = NavLonLat { here->lon, here->lat };
    camera.zoom = std::max(m.m_zoom, browsefollow::kMinZoom);
    camera.animated = true;
    m.m_scene->setCamera(camera);
}

void NavFollowing::stopFollowing()
{
    m.setBrowseHeadingUp(false);
    if (!m.m_guide && m.m_scene->follow())
        m.m_scene->setFollow(std::nullopt);
}

QList<NavLonLat> NavFollowing::buildingFill(const MyLocation &here) const
{
    // A position on a floor without a building code of its own is in the building shown.
    if (!here.building && !here.levelId)
        return {};
    const QString code = here.building.value_or(m.m_focusedBuilding);
    for (const NavBuildingShape &shape : m.m_scene->buildingShapes())
        if (shape.code == code)
            return browsefollow::fillAround({ here.lon, here.lat }, shape.polygons);
    return {};
}

void NavFollowing::updateBrowseFollow(bool recenter)
{
    if (m.m_guide || m.m_routeSession || m.m_pickingStart || !m.m_liveTrack.isLive())
        return;
    if (!m.currentPosition()) {
        stopFollowing();
        return;
    }
    double bearing = 0;
    if (m.m_browseHeadingUp) {
        if (m.m_headingEMA.value)
            bearing = *m.m_headingEMA.value;
        else if (const auto heading = m.compassHeading())
            bearing = *heading;
    }
    const std::optional<NavFollow> &current = m.m_scene->follow();
    NavFollow next = browsefollow::next(current, bearing, m.m_zoom, recenter, QUuid::createUuid());
    if (recenter || !current)
        next.keepInView = buildingFill(*m.currentPosition());
    if (current && *current == next)
        return;
    m.m_scene->setFollow(next);
}

} // namespace qvn
