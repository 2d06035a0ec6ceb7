// SPDX-License-Identifier: MIT
#include "navigate/navigatemodel.h"

#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/friendlocationsource.h"
#include "core/types/friendlocation.h"
#include "map/mapscene.h"
#include "navigate/browsefollow.h"
#include "navigate/navcanteens.h"
#include "navigate/navfloors.h"
#include "navigate/navfollowing.h"
#include "navigate/navfriends.h"
#include "navigate/navguiding.h"
#include "navigate/navlivetracking.h"
#include "navigate/navoccupancy.h"
#include "navigate/navreporting.h"
#include "navigate/navroutedrawing.h"
#include "navigate/navrouting.h"
#include "navigate/navsearchhits.h"
#include "navigate/navsearching.h"
#include "navigate/navselecting.h"
#include "navigate/navstartpicking.h"
#include "navigate/navstudy.h"
#include "navigate/routereportrules.h"
#include "platform/clock/clock.h"
#include "platform/feedback/feedback.h"
#include "venue/location/locationservice.h"
#include "venue/store/venuestore.h"

namespace qvn {

// Holds the observable state of the map and navigation screen and joins the collaborators that
// work on it. Construction goes from the venue store and the scene to the collaborators and then
// to the scene callbacks, which call into them. start() loads the venue, picks a building and a
// floor and places the camera. After that, scene events and calls from outside pass through thin
// forwarding methods to the collaborators, while shared state is written through setters that
// store a value and emit its signal. The follow state and locate symbol are derived from several
// of these inputs and announced separately.
NavigateModel::NavigateModel(Services services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    // The clock and the venue factory are required, because both are used right below. The app
    // model, location service and feedback may be absent: their uses in this class check for null
    // first.
    Q_ASSERT(m_s.clock && m_s.venue);
    // An empty building code counts as not given and is filled from the app configuration; the
    // campus centre below gets the same treatment. Both must be settled here, since the scene and
    // the first focused building are made from them.
    if (m_s.defaultBuildingCode.isEmpty())
        m_s.defaultBuildingCode = AppConfig::current().defaultBuildingCode;
    if (!m_s.campusCentre)
        m_s.campusCentre = AppConfig::current().campusCentre;

    // The factory hands over a unique_ptr, but the store is to live as a QObject child. Releasing
    // it before setParent leaves the parent as the one owner; keeping both would delete it twice.
    // Children are deleted in the QObject destructor, after this class's own members, so the
    // collaborators go before the store and the scene.
    std::unique_ptr<VenueStore> venue = m_s.venue();
    m_venue = venue.release();
    m_venue->setParent(this);
    m_scene = new MapScene(*m_s.campusCentre, this);

    m_focusedBuilding = m_s.defaultBuildingCode;
    // The clock counts seconds while QDateTime wants whole milliseconds: 1000.25 becomes 1000250.
    // The cast drops anything finer than a millisecond.
    m_studyListAsOf = QDateTime::fromMSecsSinceEpoch(qint64(m_s.clock->now() * 1000), Qt::UTC);

    // Each collaborator receives a model whose constructor is still running. The venue store, the
    // scene, the focused building and the study time are already set, but collaborators created
    // further down do not exist yet, so a collaborator's constructor must not call a forwarding
    // method that leads to one of those.
    m_floors = std::make_unique<NavFloors>(*this);
    m_following = std::make_unique<NavFollowing>(*this);
    m_live = std::make_unique<NavLiveTracking>(*this);
    m_selecting = std::make_unique<NavSelecting>(*this);
    m_friends = std::make_unique<NavFriends>(*this);
    m_canteenData = std::make_unique<NavCanteens>(*this);
    m_occupancyData = std::make_unique<NavOccupancy>(*this);
    m_study = std::make_unique<NavStudy>(*this);
    m_reporting = std::make_unique<NavReporting>(*this);
    m_searcher = std::make_unique<NavSearching>(*this);
    m_routing = std::make_unique<NavRouting>(*this);
    m_startPicking = std::make_unique<NavStartPicking>(*this);
    m_guiding = std::make_unique<NavGuiding>(*this);
    m_routeDrawing = std::make_unique<NavRouteDrawing>(*this);

    // Installed after the collaborators, because the callbacks dereference them without a null
    // check.
    installSceneCallbacks();

    // The follow state and the locate symbol are derived: look again whenever an input moved,
    // announce only a real change.
    m_shownFollowState = followState();
    m_shownLocateIcon = locateIcon();
    // The braced list deduces a single type, so it takes only signals of this class with the same
    // signature. A signal with other parameters needs a connect of its own.
    for (auto signal : { &NavigateModel::liveTrackChanged, &NavigateModel::browseHeadingUpChanged,
             &NavigateModel::guideChanged })
        connect(this, signal, this, &NavigateModel::refreshFollowState);
    // Whether the scene is following is an input of the follow state that no signal of this class
    // reports, so the scene is watched directly.
    connect(m_scene, &MapScene::followChanged, this, &NavigateModel::refreshFollowState);
    // A newly gained or lost position can change the locate symbol even when the follow state
    // stays the same. Without a location service there is no position to watch.
    if (m_s.location)
        connect(m_s.location, &LocationService::currentChanged, this, &NavigateModel::refreshFollowState);
}

// Recomputes both derived values and compares them with the pair last announced. They are compared
// together since the symbol also depends on whether a position is known: with the state unchanged,
// a first position can still change the symbol and must be announced.
void NavigateModel::refreshFollowState()
{
    const int state = followState();
    const QString icon = locateIcon();
    if (state == m_shownFollowState && icon == m_shownLocateIcon)
        return;
    // The pair is stored before the signal goes out. A slot that causes another refresh then
    // compares against the new values and the call returns, instead of announcing the same change
    // again.
    m_shownFollowState = state;
    m_shownLocateIcon = icon;
    Q_EMIT followStateChanged();
}

NavigateModel::~NavigateModel()
{
    // Waiting tasks resume inside these cancels and return without touching the model.
    m_live->cancelLostWatch();
    m_searcher->cancelPendingSearch();
    // Removes the occupancy handler while the channel fields it reads still exist.
    m_occupancyData.reset();
}

void NavigateModel::installSceneCallbacks()
{
    // The callbacks hold a guarded pointer, not a bare this. The scene is a child of the model,
    // and the QObject destructor clears guarded pointers before it deletes children, so a callback
    // fired while the scene is being torn down does nothing.
    QPointer<NavigateModel> self(this);
    m_scene->onTapUnit = [self](const QString &unitId) {
        if (self)
            self->handleUnitTap(unitId);
    };
    m_scene->onTapMarker = [self](const QString &markerId) {
        if (self)
            self->handleMarkerTap(markerId);
    };
    m_scene->onTapEmpty = [self] {
        // With no unit selected, a tap on empty map returns early and the unit shapes are not
        // rebuilt for nothing.
        if (!self || !self->m_selectedUnitId)
            return;
        // The selection is cleared before the shapes are refreshed, so the refresh already runs
        // without a selected unit.
        self->m_selectedUnitId.reset();
        self->refreshUnitShapes();
    };
    // This callback has to give the scene an answer: the one from handleMapTap, or false once the
    // model is gone.
    m_scene->onTapPoint = [self](NavLonLat point) { return self ? self->handleMapTap(point) : false; };
    m_scene->onRegionChange = [self](NavLonLat center, double zoom, double pitch) {
        if (self)
            self->handleRegionChange(center, zoom, pitch);
    };
    m_scene->onTapFloor = [self](const QString &levelId) {
        if (self)
            self->pickFloor(levelId);
    };
    m_scene->onUserPan = [self] {
        if (!self)
            return;
        // A pan by the user is reported to guidance and to live tracking alike. No check is made
        // here of whether either is running, so both must accept the call at any time.
        self->guideUserPanned();
        self->sendLiveTrack(LiveTrackEvent::UserGesture);
    };
}

// ---- services ------------------------------------------------------------------------------

std::optional<MyLocation> NavigateModel::currentPosition() const
{
    // Both the app model and the location service must be present. If either is missing, the
    // position reads as none, as do the two headings below, and callers take their fallback:
    // referencePoint() uses the map centre and start() shows the campus.
    if (!m_s.app || !m_s.location)
        return std::nullopt;
    return m_s.location->current();
}

std::optional<double> NavigateModel::compassHeading() const
{
    if (!m_s.app || !m_s.location)
        return std::nullopt;
    return m_s.location->heading();
}

std::optional<double> NavigateModel::needleHeading() const
{
    if (!m_s.app || !m_s.location)
        return std::nullopt;
    return m_s.location->needleHeading();
}

void NavigateModel::hapticLight() const
{
    // Feedback is optional. Without it this call and the other haptic and announcement helpers
    // quietly do nothing, so callers need no check of their own.
    if (m_s.feedback)
        m_s.feedback->impact(ImpactStyle::Light);
}

void NavigateModel::hapticSelection() const
{
    if (m_s.feedback)
        m_s.feedback->selection();
}

void NavigateModel::hapticSuccess() const
{
    if (m_s.feedback)
        m_s.feedback->notify(NotificationType::Success);
}

void NavigateModel::announce(const QString &text) const
{
    if (m_s.feedback)
        m_s.feedback->announce(text);
}

// ---- start-up ------------------------------------------------------------------------------

QCoro::Task<> NavigateModel::start()
{
    // The model may be destroyed while this coroutine is suspended. Members are therefore touched
    // after a co_await only once this guard has been checked; a new await in this function needs
    // the same check behind it.
    QPointer<NavigateModel> self(this);
    // Again after a start that reached the venue and chose a floor: only what may have failed
    // since. A start that found no venue (the server down, nothing cached), or that looked for
    // its building while a retry was fetching the index again and so chose no floor, runs again
    // in full, so a retry brings the floors.
    if (m_started && m_startReachedVenue && m_venue->hasIndex() && m_levelId) {
        // When the building shapes are already there, a repeated start ends here without loading
        // anything or moving the camera.
        if (m_scene->buildingShapes().isEmpty()) {
            co_await m_venue->loadFootprints();
            if (!self)
                co_return;
            refreshBuildingShapes();
        }
        co_return;
    }
    m_started = true;
    co_await m_venue->load();
    if (!self)
        co_return;
    // Recorded even when it is false. This run still goes on to place the camera and refresh the
    // markers, while the false value makes the next call run in full again.
    m_startReachedVenue = m_venue->hasIndex();

    const std::optional<MyLocation> here = currentPosition();
    // A building named by the position wins; otherwise the coordinates are looked up among the
    // venue's buildings. If neither gives one, the focus stays as it was, which on a first start
    // is the default building. This has to come before the level choice below, which reads the
    // focused building.
    if (here) {
        if (here->building)
            setFocusedBuilding(*here->building);
        else if (const auto around = m_venue->buildingAt(here->lon, here->lat))
            setFocusedBuilding(around->code);
    }
    co_await m_venue->loadFootprints();
    if (!self)
        co_return;
    refreshBuildingShapes();

    // The ground level is the default, and the position's own level replaces it only if it belongs
    // to the focused building. With levels A and B and A as ground, a position on B gives B, while
    // a position on a level of another building leaves A. If the building is unknown, or has
    // neither a ground level nor a matching one, no level is selected.
    std::optional<QString> level;
    if (const auto building = m_venue->building(m_focusedBuilding)) {
        if (const auto ground = VenueStore::groundLevel(*building))
            level = ground->id;
        // The position is read afresh, because it may have changed or vanished while the venue and
        // the footprints were loading.
        const std::optional<MyLocation> now = currentPosition();
        if (now && now->levelId) {
            for (const VenueIndex::Level &l : building->levels) {
                if (l.id == *now->levelId) {
                    level = l.id;
                    break;
                }
            }
        }
    }
    if (level) {
        QString levelValue = *level;
        co_await selectLevel(levelValue);
        if (!self)
            co_return;
    }

    // Following ends before the opening camera is set, so the one-off view below is not given to a
    // map that is still following something.
    m_scene->stopFollowing();
    NavCameraCommand camera;
    // A new id sets this command apart from an earlier one with the same centre and zoom. Without
    // animation the map jumps to the opening view.
    camera.id = QUuid::createUuid();
    camera.animated = false;
    // With a position the map opens close, at zoom 18, centred on it. Without one it opens wider,
    // at 16.8, on the campus centre, which the constructor has filled in.
    if (const std::optional<MyLocation> now = currentPosition()) {
        camera.center = NavLonLat { now->lon, now->lat };
        camera.zoom = 18.0;
    } else {
        camera.center = *m_s.campusCentre;
        camera.zoom = 16.8;
    }
    m_scene->setCamera(camera);
    updateMapMe();
    refreshMarkers();
    // The walk graph and the avoided edges load in detached tasks, so start() completes without
    // waiting for either. Code that runs after start() must not assume that they are there.
    detach(loadGraphInBackground(), "walk graph load");
    detach(refreshAvoidEdges(false), "avoided edges refresh");
}

QCoro::Task<> NavigateModel::loadGraphInBackground()
{
    // Nothing of the model is touched after this await, which is why there is no guard here as in
    // start().
    co_await m_venue->loadGraph();
}

// ---- observed setters ------------------------------------------------------------------------

void NavigateModel::setFocusedBuilding(const QString &code)
{
    store(m_focusedBuilding, code, &NavigateModel::focusedBuildingChanged);
}

void NavigateModel::setLevelId(const std::optional<QString> &id)
{
    store(m_levelId, id, &NavigateModel::levelIdChanged);
}

void NavigateModel::setLevelFeatures(const QList<NavFeature> &features)
{
    // Stored and announced on every call, without a comparison, so even an equal list makes
    // observers read it again. The setters for the study rooms, the route session and the guide do
    // the same.
    m_levelFeatures = features;
    Q_EMIT levelFeaturesChanged();
}

void NavigateModel::setMode(const std::optional<NavMode> &mode)
{
    // The follow-up work hangs on the result of store, not on the call itself, so it is not run
    // for every write. By then the new mode is in place for modeDidChange to read.
    if (store(m_mode, mode, &NavigateModel::modeChanged))
        modeDidChange();
}

void NavigateModel::setSelection(const std::optional<NavSelection> &selection)
{
    // The comparison has to come before the assignment; afterwards the two would always be equal.
    // The new value is taken over in either case, and only the signal depends on the result.
    const bool changed = !(m_selection == selection);
    m_selection = selection;
    if (changed)
        Q_EMIT selectionChanged();
}

void NavigateModel::setZoom(double zoom)
{
    store(m_zoom, zoom, &NavigateModel::zoomChanged);
}

void NavigateModel::setIndoorZoom(bool on)
{
    store(m_indoorZoom, on, &NavigateModel::indoorZoomChanged);
}

void NavigateModel::setToast(const std::optional<QString> &toast)
{
    store(m_toast, toast, &NavigateModel::toastChanged);
}

void NavigateModel::setFloorStackOn(bool on)
{
    store(m_floorStackOn, on, &NavigateModel::floorStackOnChanged);
}

void NavigateModel::setQuery(const QString &query)
{
    // As with the mode, the search reacts after the new text is stored, and only when store
    // reports true.
    if (store(m_query, query, &NavigateModel::queryChanged))
        queryDidChange();
}

void NavigateModel::setSearchActive(bool active)
{
    store(m_searchActive, active, &NavigateModel::searchActiveChanged);
}

void NavigateModel::setResults(const QList<SearchHitDTO> &results)
{
    store(m_results, results, &NavigateModel::resultsChanged);
}

void NavigateModel::setSearching(bool searching)
{
    store(m_searching, searching, &NavigateModel::searchingChanged);
}

void NavigateModel::setPickingStart(bool picking)
{
    store(m_pickingStart, picking, &NavigateModel::pickingStartChanged);
}

void NavigateModel::setCanteens(const QList<CanteenDTO> &canteens)
{
    store(m_canteens, canteens, &NavigateModel::canteensChanged);
}

void NavigateModel::setCanteenImages(const QHash<QString, QString> &images)
{
    store(m_canteenImages, images, &NavigateModel::canteenImagesChanged);
}

void NavigateModel::setFoodLoading(bool loading)
{
    store(m_foodLoading, loading, &NavigateModel::foodLoadingChanged);
}

void NavigateModel::setFoodError(const std::optional<QString> &error)
{
    store(m_foodError, error, &NavigateModel::foodErrorChanged);
}

void NavigateModel::setOccupancy(const QHash<QString, OccupancyDTO> &occupancy)
{
    store(m_occupancy, occupancy, &NavigateModel::occupancyChanged);
}

void NavigateModel::setAllStudyRooms(const QList<NavStudyRoom> &rooms)
{
    m_allStudyRooms = rooms;
    Q_EMIT allStudyRoomsChanged();
    // The rebuild follows the store so that it works from the new rooms. Unlike the setters for
    // the sort and the free hours, this one does not ask for new markers, so a caller that needs
    // them must refresh them.
    rebuildStudyList();
}

void NavigateModel::setStudyRooms(const QList<NavStudyRoom> &rooms)
{
    m_studyRooms = rooms;
    Q_EMIT studyRoomsChanged();
}

void NavigateModel::setStudySort(StudySort sort)
{
    if (store(m_studySort, sort, &NavigateModel::studySortChanged)) {
        // The list is rebuilt first and the markers after it, so the markers are made when the new
        // order is in place. The setter for the free hours keeps the same order.
        rebuildStudyList();
        refreshMarkers();
    }
}

void NavigateModel::setStudyFreeForHours(int hours)
{
    if (store(m_studyFreeForHours, hours, &NavigateModel::studyFreeForHoursChanged)) {
        rebuildStudyList();
        refreshMarkers();
    }
}

void NavigateModel::setStudyListAsOf(const QDateTime &asOf)
{
    store(m_studyListAsOf, asOf, &NavigateModel::studyListAsOfChanged);
}

void NavigateModel::setStudyLoading(bool loading)
{
    store(m_studyLoading, loading, &NavigateModel::studyLoadingChanged);
}

void NavigateModel::setRouteSession(const std::optional<NavRouteSession> &session)
{
    m_routeSession = session;
    Q_EMIT routeSessionChanged();
}

void NavigateModel::setRouteLoading(bool loading)
{
    store(m_routeLoading, loading, &NavigateModel::routeLoadingChanged);
}

void NavigateModel::setRouteError(const std::optional<QString> &error)
{
    store(m_routeError, error, &NavigateModel::routeErrorChanged);
}

void NavigateModel::setPendingRouteDestination(const std::optional<Destination> &destination)
{
    store(m_pendingRouteDestination, destination, &NavigateModel::pendingRouteDestinationChanged);
}

void NavigateModel::setStepFreeFailed(bool failed)
{
    store(m_stepFreeFailed, failed, &NavigateModel::stepFreeFailedChanged);
}

void NavigateModel::setRouteVerticalOverride(const std::optional<RouteVertical> &vertical)
{
    store(m_routeVerticalOverride, vertical, &NavigateModel::routeVerticalOverrideChanged);
}

void NavigateModel::setLocatingForRoute(bool locating)
{
    store(m_locatingForRoute, locating, &NavigateModel::locatingForRouteChanged);
}

void NavigateModel::setGuide(const std::optional<GuideSession> &guide)
{
    // Each write emits, and the constructor ties guideChanged to refreshFollowState(). The follow
    // state is thus worked out again on every guidance update, but announced only if it differs.
    m_guide = guide;
    Q_EMIT guideChanged();
}

QString NavigateModel::liveTrackText() const
{
    // There is no default case, so a compiler can warn when a kind is added and not handled here.
    // Paused leaves the switch and takes the return at the end, which also gives the function a
    // result on every path.
    switch (m_liveTrack.kind()) {
    case LiveTrackState::Kind::Off:
        return QStringLiteral("off");
    case LiveTrackState::Kind::Live:
        return QStringLiteral("live");
    case LiveTrackState::Kind::Paused:
        break;
    }
    return QStringLiteral("paused");
}

QString NavigateModel::liveTrackPauseText() const
{
    // The reason is read only in the paused state; off and live give an empty string.
    if (m_liveTrack.kind() != LiveTrackState::Kind::Paused)
        return {};
    switch (m_liveTrack.reason()) {
    case LiveTrackPauseReason::UserMoved:
        return QStringLiteral("userMoved");
    case LiveTrackPauseReason::FloorPicked:
        return QStringLiteral("floorPicked");
    case LiveTrackPauseReason::RouteStarted:
        return QStringLiteral("routeStarted");
    case LiveTrackPauseReason::PositionLost:
        break;
    }
    return QStringLiteral("positionLost");
}

void NavigateModel::setLiveTrack(const LiveTrackState &state)
{
    // The constructor also ties this signal to refreshFollowState(), so a change of live tracking
    // can change the follow state and the locate symbol.
    store(m_liveTrack, state, &NavigateModel::liveTrackChanged);
}

void NavigateModel::setReportSheet(bool open)
{
    store(m_reportSheet, open, &NavigateModel::reportSheetChanged);
}

void NavigateModel::setReportScope(NavReportScope scope)
{
    store(m_reportScope, scope, &NavigateModel::reportScopeChanged);
}

void NavigateModel::setReportReason(const std::optional<RouteReportReason> &reason)
{
    store(m_reportReason, reason, &NavigateModel::reportReasonChanged);
}

void NavigateModel::setReportNote(const QString &note)
{
    store(m_reportNote, note, &NavigateModel::reportNoteChanged);
}

void NavigateModel::setReportPicking(bool picking)
{
    store(m_reportPicking, picking, &NavigateModel::reportPickingChanged);
}

void NavigateModel::setReportSegment(const std::optional<NavReportSegment> &segment)
{
    store(m_reportSegment, segment, &NavigateModel::reportSegmentChanged);
}

void NavigateModel::setReportSending(bool sending)
{
    store(m_reportSending, sending, &NavigateModel::reportSendingChanged);
}

void NavigateModel::setReportError(const std::optional<QString> &error)
{
    store(m_reportError, error, &NavigateModel::reportErrorChanged);
}

void NavigateModel::setReportQuick(bool quick)
{
    store(m_reportQuick, quick, &NavigateModel::reportQuickChanged);
}

void NavigateModel::setReportPhase(NavReportPhase phase)
{
    store(m_reportPhase, phase, &NavigateModel::reportPhaseChanged);
}

void NavigateModel::setBrowseHeadingUp(bool on)
{
    store(m_browseHeadingUp, on, &NavigateModel::browseHeadingUpChanged);
}

// ---- forwarded to the collaborators ----------------------------------------------------------

QCoro::Task<> NavigateModel::selectLevel(QString levelId)
{
    // This is not a coroutine itself: it returns the collaborator's task, and the caller awaits
    // that directly. The id is taken by value and moved on, so no reference to the caller's string
    // is left behind in a task that may outlive it.
    return m_floors->selectLevel(std::move(levelId));
}

QCoro::Task<> NavigateModel::switchBuilding(QString code, std::optional<QString> preferredLevel)
{
    return m_floors->switchBuilding(std::move(code), std::move(preferredLevel));
}

void NavigateModel::handleRegionChange(NavLonLat center, double zoom, double pitch)
{
    // The floors receive the new region first. The route drawing is given no zoom of its own, so
    // it works from what is already stored.
    m_floors->handleRegionChange(center, zoom, pitch);
    // Pins that overlap at one zoom may stand apart at another.
    m_routeDrawing->zoomChanged();
}

void NavigateModel::updateIndoorZoom(double zoom)
{
    m_floors->updateIndoorZoom(zoom);
}

void NavigateModel::refreshBuildingShapes()
{
    m_floors->refreshBuildingShapes();
}

void NavigateModel::refreshUnitShapes()
{
    m_floors->refreshUnitShapes();
}

void NavigateModel::refreshFadedFloors()
{
    m_floors->refreshFadedFloors();
}

QStringList NavigateModel::adjacentLevelIds(const QString &levelId) const
{
    return m_floors->adjacentLevelIds(levelId);
}

bool NavigateModel::canShowFloorStack() const
{
    return m_floors->canShowFloorStack();
}

void NavigateModel::setFloorStack(bool on, bool haptic)
{
    m_floors->setFloorStack(on, haptic);
}

QCoro::Task<> NavigateModel::refreshFloorStack()
{
    return m_floors->refreshFloorStack();
}

QCoro::Task<NavRing> NavigateModel::buildingFootprint(VenueIndex::Building building)
{
    return m_floors->buildingFootprint(std::move(building));
}

void NavigateModel::syncBuildingsMode()
{
    m_floors->syncBuildingsMode();
}

void NavigateModel::applyTheme(bool dark, bool marauder)
{
    m_floors->applyTheme(dark, marauder);
}

bool NavigateModel::checkThemePhrase(const QString &text, ThemeStore &theme)
{
    return m_floors->checkThemePhrase(text, theme);
}

void NavigateModel::handleLocationUpdate()
{
    m_following->handleLocationUpdate();
}

void NavigateModel::headingDidChange()
{
    m_following->headingDidChange();
}

int NavigateModel::followState() const
{
    // Worked out from four inputs on each call, with nothing cached here. Each of them has a
    // signal connected to refreshFollowState() in the constructor; a fifth input would need one
    // too, or its changes would go unannounced until something else triggers a refresh.
    return browsefollow::followState(
        m_guide.has_value(), m_liveTrack.isLive(), m_scene->follow().has_value(), m_browseHeadingUp);
}

QString NavigateModel::locateIcon() const
{
    return browsefollow::locateIcon(followState(), currentPosition().has_value());
}

void NavigateModel::locateMe()
{
    m_following->locateMe();
}

void NavigateModel::stopFollowing()
{
    m_following->stopFollowing();
}

void NavigateModel::updateBrowseFollow(bool recenter)
{
    m_following->updateBrowseFollow(recenter);
}

NavLonLat NavigateModel::referencePoint() const
{
    // There is always a result: the own position if known, otherwise the centre of the visible
    // map. Distances in the hit list are measured from here, so without a position they depend on
    // where the map has been moved.
    if (const auto here = currentPosition())
        return NavLonLat { here->lon, here->lat };
    return m_scene->visibleCenter();
}

void NavigateModel::sendLiveTrack(LiveTrackEvent event)
{
    m_live->send(event);
}

void NavigateModel::pickFloor(const QString &levelId)
{
    m_live->pickFloor(levelId);
}

void NavigateModel::updateMapMe()
{
    m_live->updateMapMe();
}

void NavigateModel::liveTrackHandleFix()
{
    m_live->handleFix();
}

void NavigateModel::modeDidChange()
{
    m_selecting->modeDidChange();
}

QCoro::Task<> NavigateModel::focusDestination(SearchHitDTO hit)
{
    return m_selecting->focusDestination(std::move(hit));
}

QCoro::Task<std::optional<SearchHitDTO>> NavigateModel::resolveDestination(Destination destination)
{
    return m_selecting->resolveDestination(std::move(destination));
}

void NavigateModel::handleMarkerTap(const QString &markerId)
{
    m_selecting->handleMarkerTap(markerId);
}

void NavigateModel::handleUnitTap(const QString &featureId)
{
    m_selecting->handleUnitTap(featureId);
}

bool NavigateModel::handleMapTap(NavLonLat point)
{
    return m_selecting->handleMapTap(point);
}

QList<FriendLocation> NavigateModel::visibleFriends() const
{
    return m_friends->visibleFriends();
}

void NavigateModel::queryDidChange()
{
    m_searcher->queryDidChange();
}

QCoro::Task<QList<SearchHitDTO>> NavigateModel::runSearch(QString text)
{
    return m_searcher->runSearch(std::move(text));
}

void NavigateModel::submitSearch()
{
    m_searcher->submitSearch();
}

QString NavigateModel::hitSubtitle(const SearchHitDTO &hit) const
{
    // The text rules know nothing of the venue; they get a function that turns a level id into its
    // name.
    return navsearchhits::subtitle(
        hit, [this](const QString &levelId) { return m_venue->levelName(levelId); });
}

void NavigateModel::selectHit(const SearchHitDTO &hit)
{
    m_searcher->selectHit(SearchHitDTO(hit)); // a copy: the pick clears the list `hit` may sit in
}

QCoro::Task<RouteOutcome> NavigateModel::requestRoute(Destination destination, NavLonLat start,
    std::optional<QString> startLevel, QString startLabel, bool keepGuidance, std::optional<bool> stepFree)
{
    return m_routing->requestRoute(
        std::move(destination), start, std::move(startLevel), std::move(startLabel), keepGuidance, stepFree);
}

void NavigateModel::clearRoute()
{
    // Start picking is superseded before the route goes, since a pick may still be waiting for a
    // position when the route is cleared.
    m_startPicking->supersede();
    m_routing->clearRoute();
}

void NavigateModel::refreshRoute()
{
    m_routing->refreshRoute();
}

bool NavigateModel::stepFree() const
{
    return m_routing->stepFree();
}

void NavigateModel::setStepFree(bool on)
{
    m_routing->setStepFree(on);
}

RouteVertical NavigateModel::routeVertical() const
{
    return m_routing->routeVertical();
}

void NavigateModel::setRouteVertical(RouteVertical vertical)
{
    m_routing->setRouteVertical(vertical);
}

void NavigateModel::saveRouteVerticalAsDefault()
{
    m_routing->saveRouteVerticalAsDefault();
}

void NavigateModel::routeTo(const Destination &destination)
{
    m_startPicking->routeTo(destination);
}

QCoro::Task<std::optional<MyLocation>> NavigateModel::waitForPosition(double timeoutS)
{
    return m_startPicking->waitForPosition(timeoutS);
}

void NavigateModel::useMyLocationAsStart()
{
    m_startPicking->useMyLocationAsStart();
}

void NavigateModel::useMapCentreAsStart()
{
    m_startPicking->useMapCentreAsStart();
}

void NavigateModel::changeStart()
{
    m_startPicking->changeStart();
}

void NavigateModel::swapStartAndDestination()
{
    m_startPicking->swapStartAndDestination();
}

// ---- route display on the map ----------------------------------------------------------------

void NavigateModel::refreshRouteLines()
{
    m_routeDrawing->refreshRouteLines();
}

void NavigateModel::refreshMarkers()
{
    m_routeDrawing->refreshMarkers();
}

QSet<QString> NavigateModel::routeLevelIds() const
{
    return m_routeDrawing->routeLevelIds();
}

QStringList NavigateModel::routeLevelIdList() const
{
    QStringList ids = routeLevelIds().values();
    // A QSet has no dependable order, so the ids are sorted to give the same list for the same
    // set. The comparison is by text, not by number: "10" comes before "2".
    ids.sort();
    return ids;
}

// ---- route problem reports and avoided spots ------------------------------------------------

void NavigateModel::openReportSheet()
{
    m_reporting->openSheet();
}

void NavigateModel::startReportSpotPick()
{
    m_reporting->startSpotPick();
}

void NavigateModel::startAvoidSpotPick()
{
    m_reporting->startAvoidSpotPick();
}

void NavigateModel::cancelReportPick()
{
    m_reporting->cancelPick();
}

void NavigateModel::reportProblemHere()
{
    m_reporting->problemHere();
}

bool NavigateModel::canSendReport() const
{
    return m_reporting->canSend();
}

QCoro::Task<bool> NavigateModel::sendReport()
{
    return m_reporting->send();
}

void NavigateModel::resetReport()
{
    m_reporting->reset();
}

std::optional<NavReportSegment> NavigateModel::reportSegmentNear(
    const std::optional<std::optional<QString>> &levelFilter, NavLonLat point, double toleranceM) const
{
    // Without a planned route there is nothing to match the point against, so the answer is none.
    if (!m_routeSession)
        return std::nullopt;
    // The filter has two layers. If it is absent, the shown floor is used; if it holds "B", only
    // "B" is passed on; if it is present but holds nothing, no level is passed on rather than the
    // shown floor. The qvn:: prefix is needed because the member of the same name would otherwise
    // hide the free function.
    return qvn::reportSegmentNear(
        m_routeSession->route, levelFilter ? *levelFilter : m_levelId, point, toleranceM);
}

QCoro::Task<> NavigateModel::refreshAvoidEdges(bool force)
{
    return m_reporting->refreshAvoidEdges(force);
}

QCoro::Task<> NavigateModel::rerouteAroundReportedSpot(NavReportPhase phase)
{
    return m_reporting->rerouteAroundReportedSpot(phase);
}

// ---- canteens, occupancy and study places -------------------------------------------------

QCoro::Task<> NavigateModel::loadCanteens()
{
    return m_canteenData->load();
}

QCoro::Task<> NavigateModel::loadOccupancy(QString building)
{
    return m_occupancyData->load(std::move(building));
}

void NavigateModel::subscribeOccupancy(const QString &building)
{
    m_occupancyData->subscribe(building);
}

std::optional<OccupancyDTO> NavigateModel::occupancyForFeature(const NavFeature &feature) const
{
    return m_occupancyData->forFeature(feature);
}

std::optional<QString> NavigateModel::studyOccupancyBand(const NavFeature &feature) const
{
    // The band is given in study mode only. An unset mode differs from study as well, so it also
    // gives none.
    if (m_mode != NavMode::study)
        return std::nullopt;
    if (const auto record = occupancyForFeature(feature))
        return record->band;
    return std::nullopt;
}

QCoro::Task<> NavigateModel::loadStudyRooms()
{
    return m_study->load();
}

void NavigateModel::rebuildStudyList()
{
    m_study->rebuild();
}

QCoro::Task<> NavigateModel::focusStudyRoom(NavStudyRoom room)
{
    return m_study->focus(std::move(room));
}

void NavigateModel::setMapEdgeInsets(const NavEdgeInsets &insets)
{
    m_scene->setEdgeInsets(insets);
}

const QSet<QString> &NavigateModel::avoidEdges() const
{
    // This hands out a reference into the reporting part, not a copy. A caller that keeps the set
    // across an await or a refresh should copy it, since the contents can change underneath.
    return m_reporting->avoidEdges();
}

double NavigateModel::avoidFetchedAt() const
{
    return m_reporting->avoidFetchedAt();
}

double NavigateModel::avoidRefreshS() const
{
    return m_reporting->avoidRefreshS();
}

bool NavigateModel::avoidLoading() const
{
    return m_reporting->avoidLoading();
}

const QSet<QString> &NavigateModel::avoidLocal() const
{
    return m_reporting->avoidLocal();
}

const LiveFloorFollower &NavigateModel::liveFloor() const
{
    return m_live->liveFloor();
}

const std::optional<QUuid> &NavigateModel::occupancyChannelToken() const
{
    // The destructor resets the occupancy part before the other members go, so this and the other
    // occupancy calls must not be used from then on: they dereference it unchecked.
    return m_occupancyData->occupancyChannelToken();
}

const std::optional<QString> &NavigateModel::occupancyChannel() const
{
    return m_occupancyData->occupancyChannel();
}

double NavigateModel::lastRegionBuildingCheck() const
{
    return m_floors->lastRegionBuildingCheck();
}

const QHash<QString, NavRing> &NavigateModel::footprints() const
{
    return m_floors->footprints();
}

const QList<NavUnitShape> &NavigateModel::fadedFloorShapes() const
{
    return m_floors->fadedFloorShapes();
}

const QString &NavigateModel::fadedFloorKey() const
{
    return m_floors->shownFadedFloorKey();
}

double NavigateModel::lastFootstepS() const
{
    // Until guidance sets it, this is the -1000 the guiding part starts with, not zero, so it
    // cannot be mistaken for a place at the start of the route.
    return m_guiding->lastFootstepS();
}

const std::optional<QString> &NavigateModel::lastGuideLevel() const
{
    return m_guiding->lastGuideLevel();
}

bool NavigateModel::positionWaitCancelled() const
{
    return m_startPicking->positionWaitCancelled();
}

int NavigateModel::routeGen() const
{
    return m_routing->routeGen();
}

const std::optional<NavRouteRequest> &NavigateModel::lastRouteRequest() const
{
    return m_routing->lastRouteRequest();
}

bool NavigateModel::liveLostWatchRunning() const
{
    return m_live->lostWatchRunning();
}

void NavigateModel::cancelPositionWait()
{
    m_startPicking->cancelPositionWait();
}

bool NavigateModel::dark() const
{
    return m_floors->dark();
}

const CircularEMA &NavigateModel::headingEMA() const
{
    return m_following->headingEMA();
}

void NavigateModel::frameVisibleFriends()
{
    m_friends->frameVisibleFriends();
}

void NavigateModel::restartHeadingSmoothing()
{
    m_following->restartHeadingSmoothing();
}

bool NavigateModel::reportPickTap(NavLonLat point)
{
    // The scene does not call this: its taps go to handleMapTap(), so a report pick sees a tap
    // only when some code passes it on here.
    return m_reporting->pickTap(point);
}

} // namespace qvn

#include "moc_navigatemodel.cpp"
