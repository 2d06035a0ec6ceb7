// SPDX-License-Identifier: MIT
#pragma once

#include "core/appmodel.h"
#include "core/async.h"
#include "core/types/navlonlat.h"
#include "core/types/placerecords.h"
#include "core/types/routerecords.h"
#include "core/types/routevertical.h"
#include "core/types/searchhitdto.h"
#include "guidance/circularema.h"
#include "guidance/livefloorfollower.h"
#include "guidance/livetrackevent.h"
#include "guidance/livetrackstate.h"
#include "map/navedgeinsets.h"
#include "map/navunitshape.h"
#include "navigate/guideinstruction.h"
#include "navigate/guidesession.h"
#include "navigate/navreport.h"
#include "navigate/navroutesession.h"
#include "navigate/navrouting.h"
#include "navigate/navselection.h"
#include "navigate/navstudyroom.h"
#include "venue/location/mylocation.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace qvn {

class Clock;
class Feedback;
class FriendLocationSource;
class LocationService;
class MapScene;
class ThemeStore;
class VenueStore;
class NavFloors;
class NavFollowing;
class NavLiveTracking;
class NavSelecting;
class NavFriends;
class NavCanteens;
class NavOccupancy;
class NavStudy;
class NavReporting;
class NavSearching;
class NavRouting;
class NavStartPicking;
class NavGuiding;
class NavRouteDrawing;
struct FriendLocation;

/// The one screen model of the navigate tab: owns the tab's venue store and its map scene
/// (the scene's only writer) and keeps everything the navigate screen shows. A thin class: it
/// holds the fields and their notification rule and wires the scene's callbacks; the logic of
/// each concern lives in a collaborator beside it (`NavFloors`: floors, buildings and room
/// shapes; `NavFollowing`: own position, follow and locate; `NavLiveTracking`: live tracking
/// floor by floor; `NavSelecting`: selection and destinations; `NavFriends`: friends on the
/// map; `NavSearching`: the search field; `NavRouting`: route requests and their options;
/// `NavStartPicking`: where a route starts; `NavGuiding`: turn-by-turn guidance;
/// `NavRouteDrawing`: the route lines, the rooms on the route and the map's markers).
///
/// Notification: every observed field has a NOTIFY signal raised only on a real change;
/// `levelFeatures`, `allStudyRooms`, `studyRooms`, `guide` and `routeSession` notify on every
/// write. `selection` compares by id only.
///
/// Async: operations are member coroutines of the model or a collaborator; those nobody awaits
/// run through `qvn::detach`. After every wait they check a `QPointer` to the model, so a task
/// that resumes after the model is gone returns without touching it; the destructor cancels
/// the position-lost watch. Older results never overwrite newer ones: `selectLevel` checks
/// `levelId`, faded floors `fadedFloorKey`, the floor stack `floorStackOn` + `focusedBuilding`,
/// `focusDestination` a `LatestOnly` ticket that every pick, tap and mode change renews, a
/// search its captured text, a route request its own ticket and `routeGen`, and `routeTo` a
/// ticket that a newer `routeTo` or `clearRoute` renews.
///
/// Threads: main thread only. Degrees for coordinates, seconds on the injected clock.
class NavigateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the navigate screen's owner with its services")
    Q_PROPERTY(QString focusedBuilding READ focusedBuilding NOTIFY focusedBuildingChanged)
    Q_PROPERTY(QString levelId READ levelIdText NOTIFY levelIdChanged)
    Q_PROPERTY(int levelFeatureCount READ levelFeatureCount NOTIFY levelFeaturesChanged)
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY modeChanged)
    Q_PROPERTY(QString selectionId READ selectionId NOTIFY selectionChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(bool indoorZoom READ indoorZoom NOTIFY indoorZoomChanged)
    Q_PROPERTY(QString toast READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool floorStackOn READ floorStackOn NOTIFY floorStackOnChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searchActive READ searchActive WRITE setSearchActive NOTIFY searchActiveChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool pickingStart READ pickingStart WRITE setPickingStart NOTIFY pickingStartChanged)
    Q_PROPERTY(bool foodLoading READ foodLoading NOTIFY foodLoadingChanged)
    Q_PROPERTY(QString foodError READ foodErrorText NOTIFY foodErrorChanged)
    Q_PROPERTY(int studyFreeForHours READ studyFreeForHours WRITE setStudyFreeForHours NOTIFY
            studyFreeForHoursChanged)
    Q_PROPERTY(bool studyLoading READ studyLoading NOTIFY studyLoadingChanged)
    Q_PROPERTY(bool hasRoute READ hasRoute NOTIFY routeSessionChanged)
    Q_PROPERTY(QStringList routeLevelIds READ routeLevelIdList NOTIFY routeSessionChanged)
    Q_PROPERTY(bool routeLoading READ routeLoading NOTIFY routeLoadingChanged)
    Q_PROPERTY(QString routeError READ routeErrorText NOTIFY routeErrorChanged)
    Q_PROPERTY(bool stepFreeFailed READ stepFreeFailed NOTIFY stepFreeFailedChanged)
    Q_PROPERTY(bool locatingForRoute READ locatingForRoute NOTIFY locatingForRouteChanged)
    Q_PROPERTY(bool guiding READ guideActive NOTIFY guideChanged)
    Q_PROPERTY(QString liveTrack READ liveTrackText NOTIFY liveTrackChanged)
    Q_PROPERTY(QString liveTrackPause READ liveTrackPauseText NOTIFY liveTrackChanged)
    Q_PROPERTY(bool reportSheet READ reportSheet WRITE setReportSheet NOTIFY reportSheetChanged)
    Q_PROPERTY(QString reportNote READ reportNote WRITE setReportNote NOTIFY reportNoteChanged)
    Q_PROPERTY(bool reportPicking READ reportPicking NOTIFY reportPickingChanged)
    Q_PROPERTY(bool reportSending READ reportSending NOTIFY reportSendingChanged)
    Q_PROPERTY(QString reportError READ reportErrorText NOTIFY reportErrorChanged)
    Q_PROPERTY(bool reportQuick READ reportQuick NOTIFY reportQuickChanged)
    Q_PROPERTY(bool browseHeadingUp READ browseHeadingUp NOTIFY browseHeadingUpChanged)
    Q_PROPERTY(int followState READ followState NOTIFY followStateChanged)
    Q_PROPERTY(QString locateIcon READ locateIcon NOTIFY followStateChanged)

public:
    /// What the model works with; none of it is owned. `clock` and `venue` are required; the
    /// rest may be absent (no app model: no position, default settings, no server; no location
    /// service: no position; no feedback: silent; no friend source: no friends).
    struct Services
    {
        QPointer<AppModel> app;
        LocationService *location = nullptr;
        Feedback *feedback = nullptr;
        Clock *clock = nullptr;
        FriendLocationSource *friends = nullptr;
        /// Makes the model's own venue store (not yet loaded); called once by the constructor.
        std::function<std::unique_ptr<VenueStore>()> venue;
        /// The building shown until the model knows better; empty: `AppConfig::current()`'s.
        QString defaultBuildingCode;
        /// Where the map opens without an own position; absent: `AppConfig::current()`'s.
        std::optional<NavLonLat> campusCentre;
    };

    /// Makes the venue store and the scene, sets every field to its start value and installs
    /// the scene's seven callbacks. Loads nothing and reads no position.
    explicit NavigateModel(Services services, QObject *parent = nullptr);
    ~NavigateModel() override;

    // ---- collaborators and services ----
    [[nodiscard]] VenueStore &venue() const { return *m_venue; }
    [[nodiscard]] MapScene &scene() const { return *m_scene; }
    [[nodiscard]] AppModel *app() const { return m_s.app; }
    void setApp(AppModel *app)
    {
        m_s.app = app;
        refreshFollowState();
    }
    [[nodiscard]] LocationService *location() const { return m_s.location; }
    [[nodiscard]] Clock &clock() const { return *m_s.clock; }
    [[nodiscard]] FriendLocationSource *friendSource() const { return m_s.friends; }
    [[nodiscard]] Feedback *feedback() const { return m_s.feedback; }
    /// Starts the compass smoothing afresh from the present heading (a guidance start).
    void restartHeadingSmoothing();
    /// A map tap while a route problem's spot is being picked; true when it was used.
    bool reportPickTap(NavLonLat point);
    [[nodiscard]] NavLonLat campusCentre() const { return *m_s.campusCentre; }
    /// The own position: the location service's current one, none without an app model.
    [[nodiscard]] std::optional<MyLocation> currentPosition() const;
    /// The compass heading and the filtered needle heading, degrees; none without an app model.
    [[nodiscard]] std::optional<double> compassHeading() const;
    [[nodiscard]] std::optional<double> needleHeading() const;
    /// A light impact, a selection tick (nothing without feedback).
    void hapticLight() const;
    void hapticSelection() const;
    /// A success notification haptic.
    void hapticSuccess() const;
    void announce(const QString &text) const;

    // ---- start-up ----
    /// Loads the venue, picks building and floor, places the camera; again after a failed
    /// load. A repeated start after a good one only adds missing building shapes.
    QCoro::Task<> start();
    [[nodiscard]] bool started() const { return m_started; }

    // ---- observed fields ----
    [[nodiscard]] const QString &focusedBuilding() const { return m_focusedBuilding; }
    void setFocusedBuilding(const QString &code);
    [[nodiscard]] const std::optional<QString> &levelId() const { return m_levelId; }
    [[nodiscard]] QString levelIdText() const { return m_levelId.value_or(QString()); }
    void setLevelId(const std::optional<QString> &id);
    [[nodiscard]] const QList<NavFeature> &levelFeatures() const { return m_levelFeatures; }
    [[nodiscard]] int levelFeatureCount() const { return int(m_levelFeatures.size()); }
    void setLevelFeatures(const QList<NavFeature> &features);
    [[nodiscard]] const std::optional<NavMode> &mode() const { return m_mode; }
    /// Stores the mode; a real change runs `modeDidChange`.
    void setMode(const std::optional<NavMode> &mode);
    [[nodiscard]] QString modeText() const { return m_mode ? navModeName(*m_mode) : QString(); }
    void setModeText(const QString &name) { setMode(navModeFromName(name)); }
    [[nodiscard]] const std::optional<NavSelection> &selection() const { return m_selection; }
    [[nodiscard]] QString selectionId() const { return m_selection ? m_selection->id() : QString(); }
    /// Always stores; notifies only when presence or id changed.
    void setSelection(const std::optional<NavSelection> &selection);
    [[nodiscard]] double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    [[nodiscard]] bool indoorZoom() const { return m_indoorZoom; }
    void setIndoorZoom(bool on);
    [[nodiscard]] const std::optional<QString> &toast() const { return m_toast; }
    [[nodiscard]] QString toastText() const { return m_toast.value_or(QString()); }
    /// The notice the screen shows (none hides it); no timer of its own.
    void setToast(const std::optional<QString> &toast);
    /// `setToast` for QML: the empty text hides the notice.
    Q_INVOKABLE void setToastText(const QString &text)
    {
        setToast(text.isEmpty() ? std::nullopt : std::optional(text));
    }
    [[nodiscard]] bool floorStackOn() const { return m_floorStackOn; }
    void setFloorStackOn(bool on);
    [[nodiscard]] const QString &query() const { return m_query; }
    /// A changed text schedules the search.
    void setQuery(const QString &query);
    [[nodiscard]] bool searchActive() const { return m_searchActive; }
    void setSearchActive(bool active);
    [[nodiscard]] const QList<SearchHitDTO> &results() const { return m_results; }
    void setResults(const QList<SearchHitDTO> &results);
    [[nodiscard]] bool searching() const { return m_searching; }
    void setSearching(bool searching);
    [[nodiscard]] bool pickingStart() const { return m_pickingStart; }
    void setPickingStart(bool picking);
    [[nodiscard]] const QList<CanteenDTO> &canteens() const { return m_canteens; }
    void setCanteens(const QList<CanteenDTO> &canteens);
    [[nodiscard]] const QHash<QString, QString> &canteenImages() const { return m_canteenImages; }
    void setCanteenImages(const QHash<QString, QString> &images);
    [[nodiscard]] bool foodLoading() const { return m_foodLoading; }
    void setFoodLoading(bool loading);
    [[nodiscard]] const std::optional<QString> &foodError() const { return m_foodError; }
    [[nodiscard]] QString foodErrorText() const { return m_foodError.value_or(QString()); }
    void setFoodError(const std::optional<QString> &error);
    [[nodiscard]] const QHash<QString, OccupancyDTO> &occupancy() const { return m_occupancy; }
    void setOccupancy(const QHash<QString, OccupancyDTO> &occupancy);
    [[nodiscard]] const QList<NavStudyRoom> &allStudyRooms() const { return m_allStudyRooms; }
    /// Always notifies, then filters and sorts the study list again.
    void setAllStudyRooms(const QList<NavStudyRoom> &rooms);
    [[nodiscard]] const QList<NavStudyRoom> &studyRooms() const { return m_studyRooms; }
    void setStudyRooms(const QList<NavStudyRoom> &rooms);
    [[nodiscard]] StudySort studySort() const { return m_studySort; }
    void setStudySort(StudySort sort);
    [[nodiscard]] int studyFreeForHours() const { return m_studyFreeForHours; }
    void setStudyFreeForHours(int hours);
    [[nodiscard]] const QDateTime &studyListAsOf() const { return m_studyListAsOf; }
    void setStudyListAsOf(const QDateTime &asOf);
    [[nodiscard]] bool studyLoading() const { return m_studyLoading; }
    void setStudyLoading(bool loading);
    [[nodiscard]] const std::optional<NavRouteSession> &routeSession() const { return m_routeSession; }
    [[nodiscard]] bool hasRoute() const { return m_routeSession.has_value(); }
    /// Always notifies.
    void setRouteSession(const std::optional<NavRouteSession> &session);
    [[nodiscard]] bool routeLoading() const { return m_routeLoading; }
    void setRouteLoading(bool loading);
    [[nodiscard]] const std::optional<QString> &routeError() const { return m_routeError; }
    [[nodiscard]] QString routeErrorText() const { return m_routeError.value_or(QString()); }
    void setRouteError(const std::optional<QString> &error);
    [[nodiscard]] const std::optional<Destination> &pendingRouteDestination() const
    {
        return m_pendingRouteDestination;
    }
    void setPendingRouteDestination(const std::optional<Destination> &destination);
    [[nodiscard]] bool stepFreeFailed() const { return m_stepFreeFailed; }
    void setStepFreeFailed(bool failed);
    [[nodiscard]] const std::optional<RouteVertical> &routeVerticalOverride() const
    {
        return m_routeVerticalOverride;
    }
    void setRouteVerticalOverride(const std::optional<RouteVertical> &vertical);
    [[nodiscard]] bool locatingForRoute() const { return m_locatingForRoute; }
    void setLocatingForRoute(bool locating);
    [[nodiscard]] const std::optional<GuideSession> &guide() const { return m_guide; }
    /// Always notifies.
    void setGuide(const std::optional<GuideSession> &guide);
    /// Guidance runs in an active state (guiding, floor change, off route).
    [[nodiscard]] bool guideActive() const { return m_guide && m_guide->state.isActive(); }
    [[nodiscard]] const LiveTrackState &liveTrack() const { return m_liveTrack; }
    /// "off", "live" or "paused".
    [[nodiscard]] QString liveTrackText() const;
    /// The pause reason while paused ("userMoved", "floorPicked", "routeStarted",
    /// "positionLost"), else empty.
    [[nodiscard]] QString liveTrackPauseText() const;
    void setLiveTrack(const LiveTrackState &state);
    [[nodiscard]] bool reportSheet() const { return m_reportSheet; }
    void setReportSheet(bool open);
    [[nodiscard]] NavReportScope reportScope() const { return m_reportScope; }
    void setReportScope(NavReportScope scope);
    [[nodiscard]] const std::optional<RouteReportReason> &reportReason() const { return m_reportReason; }
    void setReportReason(const std::optional<RouteReportReason> &reason);
    [[nodiscard]] const QString &reportNote() const { return m_reportNote; }
    void setReportNote(const QString &note);
    [[nodiscard]] bool reportPicking() const { return m_reportPicking; }
    void setReportPicking(bool picking);
    [[nodiscard]] const std::optional<NavReportSegment> &reportSegment() const { return m_reportSegment; }
    void setReportSegment(const std::optional<NavReportSegment> &segment);
    [[nodiscard]] bool reportSending() const { return m_reportSending; }
    void setReportSending(bool sending);
    [[nodiscard]] const std::optional<QString> &reportError() const { return m_reportError; }
    [[nodiscard]] QString reportErrorText() const { return m_reportError.value_or(QString()); }
    void setReportError(const std::optional<QString> &error);
    [[nodiscard]] bool reportQuick() const { return m_reportQuick; }
    void setReportQuick(bool quick);
    [[nodiscard]] NavReportPhase reportPhase() const { return m_reportPhase; }
    void setReportPhase(NavReportPhase phase);
    [[nodiscard]] bool browseHeadingUp() const { return m_browseHeadingUp; }
    void setBrowseHeadingUp(bool on);

    // ---- plain fields (not observed) ----
    [[nodiscard]] const std::optional<NavRouteRequest> &lastRouteRequest() const;
    [[nodiscard]] int routeGen() const;
    [[nodiscard]] double lastFootstepS() const;
    [[nodiscard]] bool positionWaitCancelled() const;
    [[nodiscard]] const CircularEMA &headingEMA() const;
    [[nodiscard]] const std::optional<QString> &lastGuideLevel() const;
    [[nodiscard]] double lastDrawnS() const { return m_lastDrawnS; }
    /// Where along the route the route line was last drawn from (metres; -1000 for never).
    void setLastDrawnS(double s) { m_lastDrawnS = s; }
    [[nodiscard]] bool guideScreenVisible() const { return m_guideScreenVisible; }
    [[nodiscard]] const LiveFloorFollower &liveFloor() const;
    /// A position-lost watch runs.
    [[nodiscard]] bool liveLostWatchRunning() const;
    [[nodiscard]] const QSet<QString> &avoidEdges() const;
    [[nodiscard]] double avoidFetchedAt() const;
    [[nodiscard]] double avoidRefreshS() const;
    [[nodiscard]] bool avoidLoading() const;
    [[nodiscard]] const QSet<QString> &avoidLocal() const;
    [[nodiscard]] bool dark() const;
    [[nodiscard]] const std::optional<QUuid> &occupancyChannelToken() const;
    [[nodiscard]] const std::optional<QString> &occupancyChannel() const;
    [[nodiscard]] const std::optional<QString> &selectedUnitId() const { return m_selectedUnitId; }
    void setSelectedUnitId(const std::optional<QString> &id) { m_selectedUnitId = id; }
    [[nodiscard]] const QStringList &routeUnitIds() const { return m_routeUnitIds; }
    void setRouteUnitIds(const QStringList &ids) { m_routeUnitIds = ids; }
    [[nodiscard]] double lastRegionBuildingCheck() const;
    [[nodiscard]] const QHash<QString, NavRing> &footprints() const;
    [[nodiscard]] const QList<NavUnitShape> &fadedFloorShapes() const;
    [[nodiscard]] const QString &fadedFloorKey() const;

    // ---- floors, buildings and room shapes ----
    QCoro::Task<> selectLevel(QString levelId);
    QCoro::Task<> switchBuilding(QString code, std::optional<QString> preferredLevel);
    void handleRegionChange(NavLonLat center, double zoom, double pitch);
    void updateIndoorZoom(double zoom);
    void refreshBuildingShapes();
    void refreshUnitShapes();
    void refreshFadedFloors();
    [[nodiscard]] QStringList adjacentLevelIds(const QString &levelId) const;
    [[nodiscard]] bool canShowFloorStack() const;
    Q_INVOKABLE void setFloorStack(bool on, bool haptic);
    QCoro::Task<> refreshFloorStack();
    QCoro::Task<NavRing> buildingFootprint(VenueIndex::Building building);
    void syncBuildingsMode();
    Q_INVOKABLE void applyTheme(bool dark, bool marauder);
    /// The voice search's transcript handler: a theme phrase switches the hidden theme (true);
    /// any other text becomes the search text (false).
    bool checkThemePhrase(const QString &text, ThemeStore &theme);

    // ---- own position, follow and locate ----
    Q_INVOKABLE void handleLocationUpdate();
    /// The compass handler: smooths the heading, pushes the own position, turns the browse
    /// camera.
    Q_INVOKABLE void headingDidChange();
    /// 0 not following, 1 north up, 2 heading up.
    [[nodiscard]] int followState() const;
    [[nodiscard]] QString locateIcon() const;
    Q_INVOKABLE void locateMe();
    /// What the screen's chrome covers of the map (the scene's `edgeInsets`): the cameras frame
    /// inside the rest from their next move on.
    void setMapEdgeInsets(const NavEdgeInsets &insets);
    Q_INVOKABLE void stopFollowing();
    void updateBrowseFollow(bool recenter);
    [[nodiscard]] NavLonLat referencePoint() const;

    // ---- live tracking ----
    void sendLiveTrack(LiveTrackEvent event);
    Q_INVOKABLE void backToLive() { sendLiveTrack(LiveTrackEvent::BackToLive); }
    Q_INVOKABLE void pickFloor(const QString &levelId);
    void updateMapMe();
    void liveTrackHandleFix();

    // ---- selection and destinations ----
    void modeDidChange();
    QCoro::Task<> focusDestination(SearchHitDTO hit);
    QCoro::Task<std::optional<SearchHitDTO>> resolveDestination(Destination destination);
    Q_INVOKABLE void handleMarkerTap(const QString &markerId);
    Q_INVOKABLE void handleUnitTap(const QString &featureId);
    bool handleMapTap(NavLonLat point);
    /// Renews the ticket a running `focusDestination` checks before it writes.
    void supersedeFocus() { m_focusTicket.invalidate(); }
    [[nodiscard]] LatestOnly &focusTicket() { return m_focusTicket; }

    // ---- friends ----
    /// The friends whose fix is at most 900 s old, ordered by user id; none without an app
    /// model or a friend source.
    [[nodiscard]] QList<FriendLocation> visibleFriends() const;
    /// Moves the camera to show the visible friends (entering the friends mode).
    void frameVisibleFriends();

    // ---- search ----
    /// Restarts the debounced search for `query` (run by `setQuery` on a real change).
    void queryDidChange();
    /// One search for `text`: the device's places, merged with the server's people, groups,
    /// courses and lecturers for texts of two characters or more. Never fails.
    QCoro::Task<QList<SearchHitDTO>> runSearch(QString text);
    /// The search field's return key.
    Q_INVOKABLE void submitSearch();
    /// The second line of a hit's row.
    [[nodiscard]] QString hitSubtitle(const SearchHitDTO &hit) const;
    /// What picking a hit does: a start while picking one, else a friend, a group or a place.
    void selectHit(const SearchHitDTO &hit);

    // ---- route planning ----
    /// The route to `destination` from `start` (degrees; `startLevel` none outdoors);
    /// `keepGuidance` for re-plans of a running guidance, `stepFree` none for the setting.
    /// The outcome tells the awaiting code whether it applied; the fields tell the screen.
    QCoro::Task<RouteOutcome> requestRoute(Destination destination, NavLonLat start,
        std::optional<QString> startLevel, QString startLabel, bool keepGuidance,
        std::optional<bool> stepFree);
    /// Ends everything route-related; a late answer or start wait applies nothing.
    Q_INVOKABLE void clearRoute();
    /// The shown route again from its own start.
    Q_INVOKABLE void refreshRoute();
    /// The step-free setting (false without an app model).
    [[nodiscard]] bool stepFree() const;
    /// Changes the setting and plans the shown route again.
    Q_INVOKABLE void setStepFree(bool on);
    /// The stairs-or-lift choice of the shown route: the override, else the setting.
    [[nodiscard]] RouteVertical routeVertical() const;
    /// Plans the shown route again with another stairs-or-lift choice (the setting stays).
    void setRouteVertical(RouteVertical vertical);
    /// Makes the shown route's stairs-or-lift choice the setting and the profile's.
    Q_INVOKABLE void saveRouteVerticalAsDefault();

    // ---- start picking ----
    /// Directions to `destination`: from the own position when one comes within 2.5 s, else
    /// the user picks a start.
    void routeTo(const Destination &destination);
    QCoro::Task<std::optional<MyLocation>> waitForPosition(double timeoutS);
    Q_INVOKABLE void useMyLocationAsStart();
    Q_INVOKABLE void useMapCentreAsStart();
    Q_INVOKABLE void changeStart();
    /// The shown route planned the other way round (nothing without one).
    Q_INVOKABLE void swapStartAndDestination();
    /// The locating state's cancel control: the wait ends at its next 0.15 s step.
    Q_INVOKABLE void cancelPositionWait();

    // ---- route display on the map ----
    /// Rebuilds `routeUnitIds` and the scene's route lines (full and dimmed), then raises
    /// `routeRevision` by 1.
    void refreshRouteLines();
    /// Rebuilds the scene's markers, then raises `markersRevision` by 1.
    void refreshMarkers();
    /// The floors the shown route walks on (not its stairs or lifts); empty without a route.
    [[nodiscard]] QSet<QString> routeLevelIds() const;
    /// `routeLevelIds` sorted, for the screen.
    [[nodiscard]] QStringList routeLevelIdList() const;
    [[nodiscard]] NavRouteDrawing &routeDrawing() const { return *m_routeDrawing; }

    // ---- route problem reports and avoided spots ----
    Q_INVOKABLE void openReportSheet();
    Q_INVOKABLE void startReportSpotPick();
    /// One tap from the route preview: pick the spot the route cannot pass.
    Q_INVOKABLE void startAvoidSpotPick();
    Q_INVOKABLE void cancelReportPick();
    /// The guidance's one-tap problem report: the spot where the user is, else picking it.
    Q_INVOKABLE void reportProblemHere();
    Q_INVOKABLE bool canSendReport() const;
    /// True when the server took the report; a call while one is on its way sends nothing.
    QCoro::Task<bool> sendReport();
    Q_INVOKABLE void resetReport();
    /// The route piece within `toleranceM` of `point`: on legs without a level or on
    /// `levelFilter`'s level (not given: the shown level).
    [[nodiscard]] std::optional<NavReportSegment> reportSegmentNear(
        const std::optional<std::optional<QString>> &levelFilter, NavLonLat point, double toleranceM) const;
    /// Fetches the avoided spots when `force` or the list is stale; one fetch at a time.
    QCoro::Task<> refreshAvoidEdges(bool force);
    QCoro::Task<> rerouteAroundReportedSpot(NavReportPhase phase);

    // ---- canteens, occupancy and study places ----
    QCoro::Task<> loadCanteens();
    QCoro::Task<> loadOccupancy(QString building);
    void subscribeOccupancy(const QString &building);
    /// The occupancy record of a room: under its id, else under its room code.
    [[nodiscard]] std::optional<OccupancyDTO> occupancyForFeature(const NavFeature &feature) const;
    /// The room's band for the study tint; none outside the study mode.
    [[nodiscard]] std::optional<QString> studyOccupancyBand(const NavFeature &feature) const;
    QCoro::Task<> loadStudyRooms();
    /// Filters and sorts `allStudyRooms` into `studyRooms`, as of now.
    void rebuildStudyList();
    QCoro::Task<> focusStudyRoom(NavStudyRoom room);

    // ---- turn-by-turn guidance ----
    /// Starts guidance on the shown route (nothing without one).
    Q_INVOKABLE void startGuidance();
    /// One position for the running guidance (nothing unless it is active).
    void guideHandleFix(const MyLocation &position);
    /// Reacts to the guidance state that followed `previous`: feedback, floor, line, camera.
    void handleGuideState(const GuideState &previous);
    /// The check that lets an aging beacon position pause guidance; the screen showing
    /// guidance calls it every 5 s.
    Q_INVOKABLE void guideApplyCurrentLocation();
    /// The banner's Next step button.
    Q_INVOKABLE void guideNextStep();
    /// The banner's instruction; none without a session or without steps.
    [[nodiscard]] std::optional<GuideInstruction> currentInstruction() const;
    /// Seconds left: the route's duration scaled by the share still ahead; 0 without one.
    [[nodiscard]] double guideRemainingTime() const;
    /// The banner shows the Next step button and the position notice.
    [[nodiscard]] bool guideNeedsManualSteps() const;
    [[nodiscard]] QString guidePositionNotice() const;
    [[nodiscard]] QString levelChangePhrase(const GuideLevelChange &change) const;
    /// Ends guidance: the follow camera and the awake screen go.
    Q_INVOKABLE void endGuidance();
    /// Keeps the screen awake exactly while guidance is active on screen.
    void updateIdleTimer();
    /// The screen came on or went off screen.
    Q_INVOKABLE void setGuideScreenVisible(bool visible);
    /// A new route from the own position, keeping guidance; one at a time.
    Q_INVOKABLE void guideReroute();
    /// The re-plan after a route-problem report during guidance: from the own position, else
    /// from the user's place on the route, overtaking a re-plan under way (planned before the
    /// reported spot was avoided).
    void rerouteAfterReport();
    /// Puts the route just stored as `routeSession` into the running guidance.
    void applyReroute();
    /// Brings the scene's follow camera in line with the guidance state; `recenter` forces
    /// it back onto the user.
    void updateGuideFollow(bool recenter);
    void guideUserPanned();
    Q_INVOKABLE void guideRecenter();
    /// North up / heading up for guidance (the setting).
    Q_INVOKABLE void toggleGuideOrientation();
    /// The guidance part of a compass change.
    void turnGuideCamera();

Q_SIGNALS:
    void focusedBuildingChanged();
    void levelIdChanged();
    void levelFeaturesChanged();
    void modeChanged();
    void selectionChanged();
    void zoomChanged();
    void indoorZoomChanged();
    void toastChanged();
    void floorStackOnChanged();
    void queryChanged();
    void searchActiveChanged();
    void resultsChanged();
    void searchingChanged();
    void pickingStartChanged();
    void canteensChanged();
    void canteenImagesChanged();
    void foodLoadingChanged();
    void foodErrorChanged();
    void occupancyChanged();
    void allStudyRoomsChanged();
    void studyRoomsChanged();
    void studySortChanged();
    void studyFreeForHoursChanged();
    void studyListAsOfChanged();
    void studyLoadingChanged();
    void routeSessionChanged();
    void routeLoadingChanged();
    void routeErrorChanged();
    void pendingRouteDestinationChanged();
    void stepFreeFailedChanged();
    void routeVerticalOverrideChanged();
    void locatingForRouteChanged();
    void guideChanged();
    void liveTrackChanged();
    void reportSheetChanged();
    void reportScopeChanged();
    void reportReasonChanged();
    void reportNoteChanged();
    void reportPickingChanged();
    void reportSegmentChanged();
    void reportSendingChanged();
    void reportErrorChanged();
    void reportQuickChanged();
    void reportPhaseChanged();
    void browseHeadingUpChanged();
    /// `followState` or `locateIcon` may have changed (their inputs did).
    void followStateChanged();

private:
    void installSceneCallbacks();
    void refreshFollowState();
    QCoro::Task<> loadGraphInBackground();
    /// Stores `value` and raises `changed` when it differs from `field`.
    template <typename T> bool store(T &field, const T &value, void (NavigateModel::*changed)())
    {
        if (field == value)
            return false;
        field = value;
        Q_EMIT(this->*changed)();
        return true;
    }

    Services m_s;
    std::unique_ptr<NavFloors> m_floors;
    std::unique_ptr<NavFollowing> m_following;
    std::unique_ptr<NavLiveTracking> m_live;
    std::unique_ptr<NavSelecting> m_selecting;
    std::unique_ptr<NavFriends> m_friends;
    std::unique_ptr<NavCanteens> m_canteenData;
    std::unique_ptr<NavOccupancy> m_occupancyData;
    std::unique_ptr<NavStudy> m_study;
    std::unique_ptr<NavReporting> m_reporting;
    std::unique_ptr<NavSearching> m_searcher;
    std::unique_ptr<NavRouting> m_routing;
    std::unique_ptr<NavStartPicking> m_startPicking;
    std::unique_ptr<NavGuiding> m_guiding;
    std::unique_ptr<NavRouteDrawing> m_routeDrawing;

    // The fields in their order of declaration of the navigate model's field table.
    VenueStore *m_venue = nullptr; ///< child
    MapScene *m_scene = nullptr; ///< child
    QString m_focusedBuilding;
    std::optional<QString> m_levelId;
    QList<NavFeature> m_levelFeatures;
    std::optional<NavMode> m_mode;
    std::optional<NavSelection> m_selection;
    double m_zoom = 16.6;
    bool m_indoorZoom = false;
    std::optional<QString> m_toast;
    bool m_floorStackOn = false;
    QString m_query;
    bool m_searchActive = false;
    QList<SearchHitDTO> m_results;
    bool m_searching = false;
    bool m_pickingStart = false;
    QList<CanteenDTO> m_canteens;
    QHash<QString, QString> m_canteenImages;
    bool m_foodLoading = false;
    std::optional<QString> m_foodError;
    QHash<QString, OccupancyDTO> m_occupancy;
    QList<NavStudyRoom> m_allStudyRooms;
    QList<NavStudyRoom> m_studyRooms;
    StudySort m_studySort = StudySort::best;
    int m_studyFreeForHours = 0;
    QDateTime m_studyListAsOf;
    bool m_studyLoading = false;
    std::optional<NavRouteSession> m_routeSession;
    bool m_routeLoading = false;
    std::optional<QString> m_routeError;
    std::optional<Destination> m_pendingRouteDestination;
    bool m_stepFreeFailed = false;
    std::optional<RouteVertical> m_routeVerticalOverride;
    bool m_locatingForRoute = false;
    std::optional<GuideSession> m_guide;
    double m_lastDrawnS = -1000;
    bool m_guideScreenVisible = true;
    LiveTrackState m_liveTrack = LiveTrackState::off();
    bool m_reportSheet = false;
    NavReportScope m_reportScope = NavReportScope::route;
    std::optional<RouteReportReason> m_reportReason;
    QString m_reportNote;
    bool m_reportPicking = false;
    std::optional<NavReportSegment> m_reportSegment;
    bool m_reportSending = false;
    std::optional<QString> m_reportError;
    bool m_reportQuick = false;
    NavReportPhase m_reportPhase = NavReportPhase::preview;
    // `app` is m_s.app.
    bool m_started = false;
    /// A start got as far as the venue's index; until one does, `start` runs again in full.
    bool m_startReachedVenue = false;
    std::optional<QString> m_selectedUnitId;
    QStringList m_routeUnitIds;
    bool m_browseHeadingUp = false;

    LatestOnly m_focusTicket;
    int m_shownFollowState = 0;
    QString m_shownLocateIcon;
};

} // namespace qvn
