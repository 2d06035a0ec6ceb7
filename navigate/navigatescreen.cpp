// SPDX-License-Identifier: MIT
#include "navigate/navigatescreen.h"

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/async.h"
#include "core/friendlocationsource.h"
#include "core/invitelinkurl.h"
#include "core/types/jsoncodec.h"
#include "map/navedgeinsets.h"
#include "navigate/browselistheader.h"
#include "navigate/navhitlistmodel.h"
#include "navigate/navigatemodel.h"
#include "navigate/roomphotostore.h"
#include "platform/appstate/applicationstate.h"
#include "platform/feedback/feedback.h"
#include "platform/speech/speechrecognition.h"
#include "ui/paneldetent.h"
#include "ui/qmlservices.h"
#include "ui/themestore.h"
#include "venue/location/locationservice.h"
#include "venue/search/voicesearch.h"
#include "venue/store/venuestore.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>

// The screen's default Look Around sheet is the map module's: whatever shows the screen gets
// the map's QML types with it.
Q_IMPORT_QML_PLUGIN(Quorvane_MapPlugin)

namespace qvn {

// Drives the navigate screen for QML: it owns the model, voice search and hit list, and turns
// their state into the few values the view binds to. Model signals run the refresh methods, which
// work out a value afresh, compare it with the stored one and emit only on a difference. Actions
// from the view go the other way, into the model, and come back through those signals. Nothing
// works until the services have been accepted, so the entry points the view calls check for a
// model first. Slow work runs in detached coroutines that look again whether the screen still
// exists before touching it after a wait.
Q_LOGGING_CATEGORY(lcNavigateScreen, "qvn.navigate")

namespace {

// The list detent is held as a plain int, so the enum value is converted once here for comparing
// and setting.
constexpr int kHalf = int(PanelDetent::Half);

} // namespace

// Leaves the screen without a model; classBegin supplies the services when QML creates the object.
NavigateScreen::NavigateScreen(QObject *parent)
    : QObject(parent)
{
}

NavigateScreen::NavigateScreen(const Services &services, QObject *parent)
    : QObject(parent)
{
    start(services);
}

void NavigateScreen::classBegin()
{
    // A screen built with services in C++ has its model already, and a second start would replace
    // it and connect everything twice.
    if (m_model)
        return;
    // QML calls classBegin before it assigns the element's properties, so the model exists by the
    // time an initial value such as showing arrives.
    if (const Services *services = QmlServices::required<Services>(this, "NavigateScreen"))
        start(*services);
}

void NavigateScreen::start(const Services &services)
{
    // These three are dereferenced without checks later on, so none may be null. A debug build
    // stops at the assertion; a release build carries on with no model, and the view's calls then
    // do nothing.
    if (!services.clock || !services.speech || !services.venue) {
        qCCritical(lcNavigateScreen) << "the navigate screen's services lack a clock, speech or venue";
        Q_ASSERT_X(false, "NavigateScreen", "services without a clock, speech or venue");
        return;
    }
    m_s = services;
    if (!m_s.theme)
        m_s.theme = ThemeStore::shared();
    if (m_s.sampleRoomCode.isEmpty())
        m_s.sampleRoomCode = AppConfig::current().sampleRoomCode;

    NavigateModel::Services model;
    model.app = m_s.app;
    model.location = m_s.location;
    model.feedback = m_s.feedback;
    model.clock = m_s.clock;
    model.friends = m_s.friends;
    model.venue = m_s.venue;
    model.defaultBuildingCode = m_s.defaultBuildingCode;
    model.campusCentre = m_s.campusCentre;
    // The model comes first because the hit list is built on it. All three are children of the
    // screen and are deleted with it.
    m_model = new NavigateModel(std::move(model), this);
    m_voice = new VoiceSearch(*m_s.speech, *m_s.clock, m_s.feedback, this);
    m_hits = new NavHitListModel(*m_model, this);

    // Signals are connected before the first refreshes, so a change made during these calls is not
    // lost. The refreshes then pick up values that were already there and will send no signal.
    wireModel();
    wireApp();
    updateEdgeInsets();
    refreshMicAvailable();
    refreshLayers();
    refreshBrowseHeader();
    refreshEmptyState();
    // The guidance title is brought in line with the start value, too.
    refreshGuidanceState();
    // The refresh above does nothing when guidance starts out inactive, because that equals the
    // initial flags. A title left in the app by an earlier screen is therefore cleared here.
    if (m_s.app && !m_activelyGuiding)
        m_s.app->setGuidingTo(std::nullopt);
}

NavigateScreen::~NavigateScreen()
{
    // The clock needs no check: a timer id is only ever stored after start has accepted a clock.
    if (m_toastTimer)
        m_s.clock->cancel(*m_toastTimer);
    if (m_friendTimer)
        m_s.clock->cancel(*m_friendTimer);
    stopGuidanceCheck();
}

QObject *NavigateScreen::voiceObject() const
{
    return m_voice;
}

QAbstractItemModel *NavigateScreen::hits() const
{
    return m_hits;
}

RoomPhotoStore *NavigateScreen::roomPhotos() const
{
    return m_s.roomPhotos;
}

void NavigateScreen::wireModel()
{
    NavigateModel *m = m_model;
    // These are the model's inputs to the layer calculation. A new field in inputs() needs its
    // signal in this list, or the layers go stale until something else changes.
    for (auto signal : { &NavigateModel::routeSessionChanged, &NavigateModel::routeLoadingChanged,
             &NavigateModel::routeErrorChanged, &NavigateModel::pickingStartChanged,
             &NavigateModel::locatingForRouteChanged, &NavigateModel::guideChanged,
             &NavigateModel::searchActiveChanged, &NavigateModel::queryChanged, &NavigateModel::modeChanged })
        connect(m, signal, this, &NavigateScreen::refreshLayers);
    connect(m_voice, &VoiceSearch::isListeningChanged, this, &NavigateScreen::refreshLayers);
    // The header follows the panel mode, which refreshLayers has settled by the time it emits
    // this.
    connect(this, &NavigateScreen::layersChanged, this, &NavigateScreen::refreshBrowseHeader);
    connect(m, &NavigateModel::focusedBuildingChanged, this, &NavigateScreen::refreshBrowseHeader);
    connect(m, &NavigateModel::canteensChanged, this, &NavigateScreen::refreshBrowseHeader);
    connect(m, &NavigateModel::foodLoadingChanged, this, &NavigateScreen::refreshBrowseHeader);
    connect(&m->venue(), &VenueStore::indexChanged, this, &NavigateScreen::refreshBrowseHeader);
    connect(m, &NavigateModel::guideChanged, this, &NavigateScreen::refreshGuidanceState);
    connect(m, &NavigateModel::routeSessionChanged, this, &NavigateScreen::refreshGuidanceState);
    connect(m, &NavigateModel::queryChanged, this, &NavigateScreen::refreshEmptyState);
    connect(m, &NavigateModel::toastChanged, this, &NavigateScreen::onToastChanged);
    connect(m, &NavigateModel::modeChanged, this, &NavigateScreen::onModeChanged);
    // Search that ends inside the model must also take the focus away from the field, otherwise
    // the layers would still count it as focused.
    connect(m, &NavigateModel::searchActiveChanged, this, [this] {
        if (!m_model->searchActive())
            setSearchFocused(false);
    });
    connect(&m->venue(), &VenueStore::loadErrorChanged, this, &NavigateScreen::venueErrorChanged);
    connect(m_s.theme, &ThemeStore::marauderChanged, this,
        [this] { m_model->applyTheme(m_dark, m_s.theme->marauder()); });
    if (m_s.friends) {
        connect(m_s.friends, &FriendLocationSource::changed, this, &NavigateScreen::onFriendsChanged);
        scheduleFriendExpiry();
    }
    if (m_s.location) {
        // The model is the receiver here, so these connections end with the model and the screen
        // takes no part in location updates.
        connect(m_s.location, &LocationService::currentChanged, m, &NavigateModel::handleLocationUpdate);
        connect(m_s.location, &LocationService::headingChanged, m, &NavigateModel::headingDidChange);
    }
    if (m_s.applicationState) {
        // Speech recognition may have become available or unavailable while the app was in the
        // background, and no signal is connected here that would tell.
        connect(m_s.applicationState, &ApplicationState::willEnterForeground, this, [this] {
            refreshMicAvailable();
            detach(refreshAvoidEdges(), "avoided spots on return");
        });
    }
}

void NavigateScreen::wireApp()
{
    AppModel *app = m_s.app;
    if (!app)
        return;
    connect(app, &AppModel::pendingDestinationChanged, this, &NavigateScreen::consumePendingDestinations);
    connect(app, &AppModel::pendingFocusChanged, this, &NavigateScreen::consumePendingDestinations);
    connect(app, &AppModel::selectedTabChanged, this,
        [this] { m_model->setGuideScreenVisible(m_s.app->selectedTab() == AppTab::navigate); });
    connect(app, &AppModel::meChanged, this, &NavigateScreen::usernameChanged);
    connect(&app->settings(), &AppSettings::mapStyleChanged, this, [this] {
        // The floor stack needs the vector map.
        if (m_s.app->settings().mapStyle() != AppSettings::MapStyle::olvex)
            m_model->setFloorStack(false, false);
    });
}

// ---- view state ----

void NavigateScreen::setShowing(bool on)
{
    // A request made before the model exists is dropped, not remembered, so the view has to set it
    // again after start.
    if (on == m_onScreen || !m_model)
        return;
    m_onScreen = on;
    emit showingChanged();
    if (on) {
        // Without an app model there are no tabs, and being on screen alone counts as visible.
        m_model->setGuideScreenVisible(!m_s.app || m_s.app->selectedTab() == AppTab::navigate);
        detach(startTask(), "navigate screen start");
        scheduleGuidanceCheck();
    } else {
        // Hiding ends listening and the repeating guidance check. The route and the guidance in
        // the model are left alone.
        m_voice->stop();
        m_model->setGuideScreenVisible(false);
        stopGuidanceCheck();
    }
}

void NavigateScreen::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    // Before start the value is only stored; startTask passes it to the model later.
    if (m_model)
        m_model->applyTheme(m_dark, m_s.theme->marauder());
}

void NavigateScreen::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
}

void NavigateScreen::setListDetent(int detent)
{
    // A number that is no panel detent is ignored, so the stored value can be compared with the
    // enum at any time.
    if (!panelDetentFromRaw(detent) || detent == m_listDetent)
        return;
    m_listDetent = detent;
    emit listDetentChanged();
}

void NavigateScreen::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    emit searchFocusedChanged();
    // Gaining focus opens search, but losing it does not close search, so results can stay up
    // without the keyboard.
    if (focused && m_model)
        m_model->setSearchActive(true);
    // Focus is a layer input of its own. With search already active the model has nothing to
    // report, so the refresh is made here.
    refreshLayers();
}

void NavigateScreen::setShowContribute(bool show)
{
    if (show == m_showContribute)
        return;
    m_showContribute = show;
    emit showContributeChanged();
}

void NavigateScreen::setShowInvite(bool show)
{
    if (show == m_showInvite)
        return;
    m_showInvite = show;
    emit showInviteChanged();
}

void NavigateScreen::setLookAroundAt(const std::optional<NavLonLat> &at)
{
    // Two empty values are equal, and two positions are equal only when both coordinates match
    // exactly. The presence test comes first, so neither side is read while empty.
    if (at.has_value() == m_lookAroundAt.has_value()
        && (!at || (at->lon == m_lookAroundAt->lon && at->lat == m_lookAroundAt->lat)))
        return;
    m_lookAroundAt = at;
    emit lookAroundChanged();
}

void NavigateScreen::openLookAround(double lon, double lat)
{
    // The limits themselves are allowed: 180 and 90 pass, 180.5 does not. The finite test is
    // needed because NaN compares false and would slip past both range checks.
    if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180 || std::abs(lat) > 90)
        return;
    setLookAroundAt(NavLonLat { lon, lat });
}

QString NavigateScreen::inviteURLText() const
{
    // The link is built from the app's own configuration when there is an app, so it matches the
    // server that issued the invite.
    const AppConfig config = m_s.app ? m_s.app->api().config() : AppConfig::current();
    const auto url = inviteLinkURL(m_invite, config);
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}

QString NavigateScreen::username() const
{
    return m_s.app && m_s.app->me() ? m_s.app->me()->username : QString();
}

QString NavigateScreen::venueError() const
{
    return m_model ? m_model->venue().loadErrorText() : QString();
}

// ---- derived ----

NavScreenInputs NavigateScreen::inputs() const
{
    NavScreenInputs in;
    const NavigateModel &m = *m_model;
    in.guide = m.guide().has_value();
    in.routeSession = m.routeSession().has_value();
    in.routeLoading = m.routeLoading();
    in.routeError = m.routeError().has_value();
    in.pickingStart = m.pickingStart();
    in.locatingForRoute = m.locatingForRoute();
    in.searchActive = m.searchActive();
    in.searchFocused = m_searchFocused;
    in.queryEmpty = m.query().isEmpty();
    in.listening = m_voice->isListening();
    in.mode = m.mode();
    // Friends count only while their mode is on; in another mode, fixes that arrive do not alter
    // the layers.
    in.friendsVisible = in.mode == NavMode::friends && !m.visibleFriends().isEmpty();
    return in;
}

void NavigateScreen::refreshLayers()
{
    if (!m_model)
        return;
    const NavScreenInputs in = inputs();
    Layers next;
    next.searchEngaged = navSearchEngaged(in);
    const auto list = navBrowseListMode(in);
    next.browseListMode = list ? navModeName(*list) : QString();
    next.modeLayer = navModeLayerName(navModeLayer(in));
    next.screenState = navScreenStateName(navScreenState(in));
    const bool modeChanged = in.mode != m_layersMode;
    // Remembered even when the layers turn out equal. Otherwise a later change with another cause
    // would pass for a mode change and move the panel.
    m_layersMode = in.mode;
    if (next == m_layers)
        return;
    // The panel rises or sinks only through a mode change. A list that goes away because search
    // opened, with the mode unchanged, is neither.
    const bool rises = modeChanged && m_layers.browseListMode.isEmpty() && !next.browseListMode.isEmpty();
    const bool sinks = modeChanged && !m_layers.browseListMode.isEmpty() && next.browseListMode.isEmpty();
    m_layers = next;
    // While sinking, the panel keeps its old mode so that its content and title stay put during
    // the slide; panelSank clears them afterwards. In the other cases the mode is set before
    // layersChanged, because the header refresh reads it.
    if (!sinks)
        setPanelMode(next.browseListMode);
    emit layersChanged();
    if (rises)
        emit panelRisesWithMode();
    if (sinks)
        emit panelSinksWithMode();
}

void NavigateScreen::panelSank()
{
    // A mode that came back while the panel slid out owns the panel already.
    if (m_layers.browseListMode.isEmpty() && !m_panelMode.isEmpty()) {
        setPanelMode(QString());
        // No layersChanged follows here, so the header has to be refreshed by hand.
        refreshBrowseHeader();
    }
}

void NavigateScreen::setPanelMode(const QString &mode)
{
    if (m_panelMode == mode)
        return;
    m_panelMode = mode;
    emit panelModeChanged();
}

void NavigateScreen::refreshBrowseHeader()
{
    QString title;
    QString trailing;
    // The panel's mode is used, not the model's, so a sinking panel keeps its title. With no panel
    // mode both texts become empty.
    if (const std::optional<NavMode> mode = navModeFromName(m_panelMode)) {
        const QString &code = m_model->focusedBuilding();
        const auto building = m_model->venue().building(code);
        title = qvn::browseListTitle(*mode, code, building ? std::optional(building->name) : std::nullopt);
        trailing = qvn::browseListTrailing(*mode, m_model->foodLoading(), m_model->canteens());
    }
    if (title == m_browseTitle && trailing == m_browseTrailing)
        return;
    m_browseTitle = title;
    m_browseTrailing = trailing;
    emit browseHeaderChanged();
}

void NavigateScreen::refreshGuidanceState()
{
    const auto &guide = m_model->guide();
    const bool active = guide && guide->state.isActive();
    const bool arrived = guide && guide->state.kind() == GuideState::Kind::Arrived;
    const bool activeChanged = active != m_activelyGuiding;
    // Arrival can change while the active flag does not, so either one is enough to emit.
    if (!activeChanged && arrived == m_guidanceArrived)
        return;
    m_activelyGuiding = active;
    m_guidanceArrived = arrived;
    emit guidanceStateChanged();
    // The app's title is written only when guidance turns on or off. A session without a
    // destination at hand falls back to the generic text.
    if (activeChanged && m_s.app) {
        const auto &session = m_model->routeSession();
        m_s.app->setGuidingTo(active
                ? std::optional(session ? session->destination.title : QStringLiteral("your destination"))
                : std::nullopt);
    }
}

void NavigateScreen::refreshEmptyState()
{
    const NavEmptySearch next = navEmptySearch(m_model->query(), m_s.sampleRoomCode);
    if (next.symbol == m_empty.symbol && next.message == m_empty.message)
        return;
    m_empty = next;
    emit emptyStateChanged();
}

void NavigateScreen::refreshMicAvailable()
{
    const bool available = m_s.speech->recognizerAvailable(QStringLiteral("en-US"));
    if (available == m_micAvailable)
        return;
    m_micAvailable = available;
    emit micAvailableChanged();
}

void NavigateScreen::setInviteLoading(bool loading)
{
    if (loading == m_inviteRunning)
        return;
    m_inviteRunning = loading;
    emit inviteLoadingChanged();
}

// ---- toast and the guidance check ----

void NavigateScreen::onToastChanged()
{
    const std::optional<QString> &toast = m_model->toast();
    // Setting the text that is already showing leaves the running timer alone, so it does not
    // extend the toast and is not announced twice.
    if (toast == m_toastShown)
        return;
    if (m_toastTimer) {
        m_s.clock->cancel(*m_toastTimer);
        m_toastTimer.reset();
    }
    m_toastShown = toast;
    if (!toast)
        return;
    if (m_s.feedback)
        m_s.feedback->announce(*toast);
    // One timer per text: a replacing toast gets its whole time, and only the text the timer
    // was started for is cleared.
    QPointer<NavigateScreen> self(this);
    m_toastTimer = m_s.clock->callAfter(kToastS, [self, text = *toast] {
        if (!self)
            return;
        // The id is dropped first because this timer has fired. Clearing the toast below comes
        // back into onToastChanged, which would otherwise cancel a spent id.
        self->m_toastTimer.reset();
        if (self->m_model->toast() == text)
            self->m_model->setToast(std::nullopt);
    });
}

// Repeats by arming a one-shot timer again after each check. Any pending timer is stopped first,
// so at most one chain runs even if this is called twice.
void NavigateScreen::scheduleGuidanceCheck()
{
    stopGuidanceCheck();
    QPointer<NavigateScreen> self(this);
    m_guidanceTimer = m_s.clock->callAfter(kGuidanceCheckS, [self] {
        if (!self)
            return;
        self->m_guidanceTimer.reset();
        self->m_model->guideApplyCurrentLocation();
        // Both are tested again because the check may have hidden or destroyed the screen;
        // re-arming then would keep the chain running after stopGuidanceCheck.
        if (self && self->m_onScreen)
            self->scheduleGuidanceCheck();
    });
}

void NavigateScreen::stopGuidanceCheck()
{
    if (m_guidanceTimer) {
        m_s.clock->cancel(*m_guidanceTimer);
        m_guidanceTimer.reset();
    }
}

void NavigateScreen::onFriendsChanged()
{
    // Markers depend on friends only in friends mode. The layers and the next expiry are worked
    // out in any mode.
    if (m_model->mode() == NavMode::friends)
        m_model->refreshMarkers();
    refreshLayers();
    scheduleFriendExpiry();
}

// Finds the next moment at which a friend's fix starts or stops being visible and sets one timer
// for it, since mere ageing sends no signal. Needs the friends service, so callers run only when
// it is set.
void NavigateScreen::scheduleFriendExpiry()
{
    if (m_friendTimer) {
        m_s.clock->cancel(*m_friendTimer);
        m_friendTimer.reset();
    }
    const double now = m_s.clock->now();
    std::optional<double> due;
    for (const FriendLocation &fix : m_s.friends->friendLocations()) {
        if (!fix.timestamp.isValid())
            continue;
        // Seconds the fix lies ahead of now; negative for the past. A fix from 20 s ago gives -20,
        // and its wait becomes the visible period less 20 s.
        const double ahead = double(fix.timestamp.toMSecsSinceEpoch()) / 1000 - now;
        double wait = 0;
        if (ahead > kFriendFixFutureToleranceSeconds)
            wait = ahead - kFriendFixFutureToleranceSeconds; // comes into range
        else if (ahead >= -kFriendFixVisibleSeconds)
            wait = kFriendFixVisibleSeconds + ahead; // ages off
        else
            continue; // already too old
        if (!std::isfinite(wait))
            continue;
        // Just past the boundary, where the age rule has turned.
        wait += 0.001;
        // Only the nearest boundary is kept. When it fires, onFriendsChanged calls back here and
        // finds the one after it.
        due = due ? std::min(*due, wait) : wait;
    }
    if (!due)
        return;
    QPointer<NavigateScreen> self(this);
    m_friendTimer = m_s.clock->callAfter(*due, [self] {
        if (!self)
            return;
        self->m_friendTimer.reset();
        self->onFriendsChanged();
    });
}

void NavigateScreen::onModeChanged()
{
    // Turning a mode off leaves the list where it is.
    if (!m_model->mode())
        return;
    if (m_listDetent == kHalf) {
        // The detent would not change, so its signal would stay silent. The counter gives the view
        // something that changes with each new mode.
        ++m_listBump;
        emit listBumpChanged();
        return;
    }
    // Sent ahead of the new value so the view can prepare to animate the change that follows.
    emit listDetentAnimated();
    setListDetent(kHalf);
}

// ---- tasks ----

QCoro::Task<> NavigateScreen::startTask()
{
    QPointer<NavigateScreen> self(this);
    // App, theme and transcript handler are set before the first wait, so the model's start
    // already runs with them.
    m_model->setApp(m_s.app);
    m_model->applyTheme(m_dark, m_s.theme->marauder());
    m_voice->setOnTranscript(
        [this](const QString &text, bool) { return m_model->checkThemePhrase(text, *m_s.theme); });
    co_await m_model->start();
    if (!self)
        co_return;
    consumePendingDestinations();
}

void NavigateScreen::consumePendingDestinations()
{
    AppModel *app = m_s.app;
    if (!app || !m_model)
        return;
    if (const std::optional<Destination> destination = app->pendingDestination()) {
        // Cleared before routing, because clearing signals back into this method. The nested call
        // finds no destination, so the route is requested once; the local copy keeps the value.
        app->setPendingDestination(std::nullopt);
        m_model->routeTo(*destination);
    }
    if (const std::optional<Destination> focus = app->pendingFocus()) {
        app->setPendingFocus(std::nullopt);
        detach(focusPendingDestination(*focus), "pending focus");
    }
}

void NavigateScreen::showDestination(const Destination &destination)
{
    if (m_model)
        detach(focusPendingDestination(destination), "show destination");
}

// The destination is taken by value: the coroutine outlives its caller's argument across the
// waits. The venue is loaded first so the lookup has data, and a destination that resolves to
// nothing ends quietly.
QCoro::Task<> NavigateScreen::focusPendingDestination(Destination destination)
{
    QPointer<NavigateScreen> self(this);
    co_await m_model->venue().load();
    if (!self)
        co_return;
    const std::optional<SearchHitDTO> hit = co_await m_model->resolveDestination(destination);
    if (!self || !hit)
        co_return;
    co_await m_model->focusDestination(*hit);
}

QCoro::Task<> NavigateScreen::venueRetryTask()
{
    QPointer<NavigateScreen> self(this);
    co_await m_model->venue().retry();
    if (!self)
        co_return;
    // Start runs again whatever the retry brought, provided the screen still exists.
    co_await m_model->start();
}

QCoro::Task<> NavigateScreen::refreshAvoidEdges()
{
    co_await m_model->refreshAvoidEdges(true);
}

// Uses the app without a check; inviteSheetShown makes sure there is one.
QCoro::Task<> NavigateScreen::createInvite()
{
    QPointer<NavigateScreen> self(this);
    // QCoro runs a task at once up to its first wait, so this flag is up before the caller returns
    // and blocks a second request.
    setInviteLoading(true);
    std::optional<InviteDTO> answer;
    try {
        answer = co_await m_s.app->api().createInvite();
    } catch (const std::exception &) {
        // A failed or unreadable answer leaves the sheet without a link; the next showing
        // asks again.
    }
    if (!self)
        co_return;
    setInviteLoading(false);
    // A sheet closed meanwhile takes nothing (closing aborts the invite); one shown again
    // since takes this answer.
    if (!m_showInvite)
        co_return;
    // An answer with neither code nor link counts as none. Storing it would stop inviteSheetShown
    // from asking again.
    if (answer && answer->code.isEmpty() && !answer->url)
        answer.reset();
    if (answer == m_invite)
        co_return;
    m_invite = answer;
    emit inviteChanged();
}

// ---- actions ----

void NavigateScreen::chipAction(const QString &mode)
{
    if (!m_model)
        return;
    const std::optional<NavMode> tapped = navModeFromName(mode);
    if (!tapped)
        return;
    // Tapping the chip of the current mode switches it off; another chip replaces the mode.
    // Unknown names were turned away above.
    m_model->setMode(m_model->mode() == tapped ? std::nullopt : tapped);
}

void NavigateScreen::micAction()
{
    if (!m_model)
        return;
    if (m_voice->isListening())
        m_voice->stop();
    else
        m_voice->start();
    // Runs after stopping as well, so search stays open when listening ends.
    m_model->setSearchActive(true);
}

void NavigateScreen::cancelAction()
{
    if (!m_model)
        return;
    m_voice->stop();
    m_model->setQuery(QString());
    m_model->setSearchActive(false);
    setSearchFocused(false);
    // While a start is being picked, search is part of planning the route, so cancelling it gives
    // up the route too.
    if (m_model->pickingStart())
        m_model->clearRoute();
}

void NavigateScreen::submitAction()
{
    if (m_model)
        m_model->submitSearch();
}

void NavigateScreen::reportSearchBarHeight(double height)
{
    if (!navSearchBarHeightMoved(m_searchBarH, height))
        return;
    m_searchBarH = height;
    emit searchBarHChanged();
}

void NavigateScreen::reportMapCover(const QString &part, double x, double y, double width, double height)
{
    const QRectF rect(x, y, width, height);
    // A part not seen before reads as an empty rectangle, so a first report of 0, 0, 0, 0 is
    // ignored. Parts are replaced but never removed: one that disappears has to report an empty
    // rectangle to stop covering the map.
    if (m_mapCovers.value(part) == rect)
        return;
    m_mapCovers.insert(part, rect);
    updateEdgeInsets();
}

void NavigateScreen::reportMapSize(double width, double height)
{
    const QSizeF size(width, height);
    if (m_mapSize == size)
        return;
    m_mapSize = size;
    updateEdgeInsets();
}

void NavigateScreen::updateEdgeInsets()
{
    const QList<QRectF> covers = m_mapCovers.values();
    // Sizes reported before start are kept, and start calls this method again to hand them to the
    // model.
    if (m_model)
        m_model->setMapEdgeInsets(NavEdgeInsets::fromChrome(m_mapSize, covers));
    const double top = NavEdgeInsets::bottomChromeTop(m_mapSize, covers);
    if (top != m_bottomChromeTop) {
        m_bottomChromeTop = top;
        emit bottomChromeTopChanged();
    }
}

void NavigateScreen::selectHitAt(int row)
{
    if (!m_model)
        return;
    if (const std::optional<SearchHitDTO> hit = m_hits->hit(row))
        m_model->selectHit(*hit);
}

void NavigateScreen::useMapCentreAsStart()
{
    if (m_model)
        m_model->useMapCentreAsStart();
}

void NavigateScreen::venueRetry()
{
    if (m_model)
        detach(venueRetryTask(), "venue retry");
}

void NavigateScreen::detailContentHeight(double height)
{
    const double next = navDetailSheetHeight(m_detailSheetH, height);
    if (next == m_detailSheetH)
        return;
    m_detailSheetH = next;
    emit detailSheetHChanged();
}

void NavigateScreen::detailDismissed()
{
    if (!m_model)
        return;
    m_model->setSelection(std::nullopt);
    // The unit shapes are redrawn only if a unit was selected, whereas the markers are refreshed
    // each time, after the selection is gone.
    if (m_model->selectedUnitId()) {
        m_model->setSelectedUnitId(std::nullopt);
        m_model->refreshUnitShapes();
    }
    m_model->refreshMarkers();
    // Back to the default height, so the next place does not open with the height measured for
    // this one.
    if (m_detailSheetH != kNavDetailSheetDefaultH) {
        m_detailSheetH = kNavDetailSheetDefaultH;
        emit detailSheetHChanged();
    }
}

void NavigateScreen::guide(const Destination &destination)
{
    if (!m_model)
        return;
    m_model->setSelection(std::nullopt);
    m_model->routeTo(destination);
    // The sheet goes away with the selection; what its closing does follows the route request.
    detailDismissed();
}

void NavigateScreen::guideTo(const QVariantMap &destination)
{
    Destination parsed;
    // A map that does not decode as a destination is dropped without any change to selection or
    // route.
    try {
        parsed = decodeJson<Destination>(QJsonObject::fromVariantMap(destination));
    } catch (const std::exception &) {
        return;
    }
    guide(parsed);
}

void NavigateScreen::inviteSheetShown()
{
    // One invite is enough: showing the sheet again reuses the stored one, and a request still
    // running is not doubled.
    if (!m_model || !m_s.app || m_invite || m_inviteRunning)
        return;
    detach(createInvite(), "invite");
}

} // namespace qvn

#include "moc_navigatescreen.cpp"
