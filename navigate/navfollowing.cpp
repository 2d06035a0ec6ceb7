// SPDX-License-Identifier: MIT
#include "navigate/navfollowing.h"

#include "map/mapscene.h"
#include "navigate/browsefollow.h"
#include "navigate/navigatemodel.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

#include <cmath>

namespace qvn {

// Passes position fixes, compass headings and locate taps on to guidance, live tracking or the map
// camera. With guidance present, headings turn its camera and a locate tap recentres it; otherwise
// the browse camera is served by updateBrowseFollow. That method builds a follow from the smoothed
// heading, the zoom and the building outline, and hands it to the scene only when it differs from
// the present one. The smoothed heading is the one value kept here between calls.
const char *const NavFollowing::kNoLocation = "Location not available yet";

namespace {

// The test is strict: at zoom 16.9 a fix in another building moves the focus there, at 17 the
// building shown stays.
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
    if (here && here->building && !m.routeSession() && *here->building != m.focusedBuilding()
        && m.zoom() < kBuildingFollowBelowZoom && !m.liveTrack().isLive())
        detach(m.switchBuilding(*here->building, here->levelId), "building follow");
    m.liveTrackHandleFix();
}

void NavFollowing::headingDidChange()
{
    const std::optional<double> heading = m.compassHeading();
    if (!heading)
        return;
    // Smoothed before the branch, so the guidance camera and the browse camera both work with a
    // value that includes this heading.
    m_headingEMA.update(*heading);
    m.updateMapMe();
    if (m.guide()) {
        m.turnGuideCamera();
        return;
    }
    const auto &follow = m.scene().follow();
    // Measured against the bearing the camera has, not the last heading, so slow turns add up:
    // with the camera at 90, 92 does nothing and 93 turns it.
    if (m.followState() == 2 && follow && m_headingEMA.value
        && std::abs(browsefollow::difference(*m_headingEMA.value, follow->bearing)) >= kHeadingTurn)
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
        if (m.liveTrack().isLive())
            m.sendLiveTrack(LiveTrackEvent::PositionLost);
        return;
    }
    // Without a route or a start being picked, live tracking handles the tap. The rest of this
    // method is a single camera move that follows nothing afterwards.
    if (!m.routeSession() && !m.pickingStart()) {
        m.sendLiveTrack(LiveTrackEvent::LocateTapped);
        return;
    }
    if (here->levelId && m.levelId() != here->levelId)
        detach(m.selectLevel(*here->levelId), "locate floor switch");
    m.updateMapMe();
    m.scene().stopFollowing();
    NavCameraCommand camera;
    camera.id = QUuid::createUuid();
    camera.center = NavLonLat { here->lon, here->lat };
    // The larger of the two zooms, so a tap may bring the camera closer but never moves it out.
    camera.zoom = std::max(m.zoom(), browsefollow::kMinZoom);
    camera.animated = true;
    m.scene().setCamera(camera);
}

void NavFollowing::stopFollowing()
{
    m.setBrowseHeadingUp(false);
    // While a guide exists the follow belongs to guidance, so only the heading-up mode is cleared.
    if (!m.guide() && m.scene().follow())
        m.scene().setFollow(std::nullopt);
}

QList<NavLonLat> NavFollowing::buildingFill(const MyLocation &here) const
{
    // A position on a floor without a building code of its own is in the building shown.
    if (!here.building && !here.levelId)
        return {};
    const QString code = here.building.value_or(m.focusedBuilding());
    for (const NavBuildingShape &shape : m.scene().buildingShapes())
        if (shape.code == code)
            return browsefollow::fillAround({ here.lon, here.lat }, shape.polygons);
    return {};
}

void NavFollowing::updateBrowseFollow(bool recenter)
{
    if (m.guide() || m.routeSession() || m.pickingStart() || !m.liveTrack().isLive())
        return;
    if (!m.currentPosition()) {
        stopFollowing();
        return;
    }
    // North up unless heading-up is on; then the smoothed heading comes first and the raw compass
    // fills in until there is one.
    double bearing = 0;
    if (m.browseHeadingUp()) {
        if (m_headingEMA.value)
            bearing = *m_headingEMA.value;
        else if (const auto heading = m.compassHeading())
            bearing = *heading;
    }
    const std::optional<NavFollow> &current = m.scene().follow();
    NavFollow next = browsefollow::next(current, bearing, m.zoom(), recenter, QUuid::createUuid());
    // Also while the building's outline is still missing (the locate came before the venue
    // loaded): the camera would otherwise keep the follow's plain zoom until the next recentre.
    if (recenter || !current || current->keepInView.isEmpty()) {
        next.keepInView = buildingFill(*m.currentPosition());
        next.fillsFreeArea = !next.keepInView.isEmpty();
    }
    if (current && *current == next)
        return;
    m.scene().setFollow(next);
}

void NavFollowing::restartHeadingSmoothing()
{
    // Old headings go first so they cannot pull on the new start. Without a compass heading
    // nothing is fed in until headingDidChange gets one.
    m_headingEMA.reset();
    if (const auto heading = m.compassHeading())
        m_headingEMA.update(*heading);
}

} // namespace qvn
