// SPDX-License-Identifier: MIT
#include "contribute/screens/missionscreenmodel.h"

#include "contribute/ar/arassisttracker.h"
#include "contribute/screens/contributemapview.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/lanediagram.h"
#include "contribute/screens/missionscreenrules.h"
#include "contribute/screens/missionunits.h"
#include "contribute/screens/stopcard.h"
#include "contribute/walk/contributecontroller.h"
#include "core/async.h"
#include "platform/feedback/feedback.h"
#include "positioning/service/sensorrecorder.h"
#include "ui/qmlservices.h"
#include "venue/store/venuestore.h"

#include <QCoroSignal>
#include <QScopeGuard>

namespace qvn {

namespace {

// Sets how stale the clock-driven texts may get on screen; taps do not depend on it, as they read
// the clock themselves.
constexpr double kMissionTickSeconds = 1.0;

using Phase = ContributeController::Phase;

// Missing text becomes an invalid variant, which QML sees as undefined and can tell apart from an
// empty string.
QVariant optionalValue(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

MissionScreenModel::MissionScreenModel(QObject *parent)
    : QObject(parent)
{
}

MissionScreenModel::~MissionScreenModel()
{
    // The screen is held by a QPointer and may already be gone, clock included. The flags say
    // whether a token is still pending, so a spent one is not cancelled.
    if (m_screen && m_screen->clock()) {
        if (m_ticking)
            m_screen->clock()->cancel(m_tick);
        if (m_longPressPending)
            m_screen->clock()->cancel(m_longPress);
    }
}

void MissionScreenModel::setServices(const Services &services)
{
    // Marking the services as read keeps setScreen from replacing these with the engine's. The
    // reload does nothing until a screen with a controller is set, so the two calls may come in
    // either order.
    m_services = services;
    m_servicesRead = true;
    reloadUnitsIfNeeded();
}

ContributeController *MissionScreenModel::controller() const
{
    // Looked up through the screen each time rather than stored. The getters test the result and
    // fall back to an empty, zero or false value, so QML can bind before a screen is set.
    return m_screen ? m_screen->controller() : nullptr;
}

double MissionScreenModel::now() const
{
    return m_screen && m_screen->clock() ? m_screen->clock()->now() : 0;
}

void MissionScreenModel::setScreen(ContributeScreen *screen)
{
    if (screen == m_screen)
        return;
    // The old controller, recorder and camera must be disconnected first, or they would go on
    // refreshing a model that now shows another screen.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The long press and the tick are cancelled while m_screen still points to the old screen,
    // because their tokens belong to that screen's clock.
    cancelLongPress();
    if (m_screen && m_screen->clock() && m_ticking)
        m_screen->clock()->cancel(m_tick);
    m_ticking = false;
    // Forgetting the level keeps the new screen's first stop from being announced as a floor
    // change against the old screen's last one.
    m_stopLevel.reset();
    m_screen = screen;
    // The engine is asked at most once, on the first change of screen. If it offers nothing,
    // makeVenueStore stays empty and reloadUnitsIfNeeded returns early.
    if (!m_servicesRead) {
        if (const Services *services = QmlServices::of<Services>(this))
            m_services = *services;
        m_servicesRead = true;
    }
    if (ContributeController *c = controller()) {
        const auto refresh = [this] { controllerChanged(); };
        // One slot serves these signals, so a single action may run it several times. That stays
        // cheap for the rooms, because an unchanged key stops the reload.
        for (auto signal : { &ContributeController::changed, &ContributeController::phaseChanged,
                 &ContributeController::missionChanged, &ContributeController::nextIndexChanged,
                 &ContributeController::messageChanged, &ContributeController::lastTapAtChanged,
                 &ContributeController::reroutingChanged, &ContributeController::arViewOnChanged,
                 &ContributeController::lastPlateChanged, &ContributeController::arEnabledChanged })
            m_connections << connect(c, signal, this, refresh);
        // Recorder and camera updates go straight to changed and skip the floor check and the room
        // reload that controllerChanged adds.
        m_connections << connect(
            &c->recorder(), &SensorRecorder::statsChanged, this, &MissionScreenModel::changed)
                      << connect(&c->recorder(), &SensorRecorder::rangingErrorChanged, this,
                             &MissionScreenModel::changed);
        for (auto signal : { &ARAssistTracker::runningChanged, &ARAssistTracker::stateChanged,
                 &ARAssistTracker::wallLeftChanged, &ARAssistTracker::wallRightChanged })
            m_connections << connect(&c->ar(), signal, this, &MissionScreenModel::changed);
    }
    emit screenChanged();
    controllerChanged();
    // Starts the once-a-second chain on the new screen's clock; without a clock or a controller it
    // returns without scheduling.
    tick();
}

void MissionScreenModel::controllerChanged()
{
    // Runs before changed is emitted, so a floor notice is already set when QML reads the message.
    // If showing it signals messageChanged, this method is re-entered, but the new level is stored
    // by then and is compared with itself.
    watchStopLevel();
    emit changed();
    reloadUnitsIfNeeded();
}

void MissionScreenModel::tick()
{
    // The token that led here is spent, so the flag drops before the early return; otherwise a
    // later cancel would use a stale token.
    m_ticking = false;
    if (!m_screen || !m_screen->clock() || !controller())
        return;
    emit changed();
    // The time left, the beacon pill and the big button's label move with the clock.
    QPointer<MissionScreenModel> self(this);
    // Each tick schedules the next one. The weak pointer makes a callback that outlives the model
    // do nothing.
    m_tick = m_screen->clock()->callAfter(kMissionTickSeconds, [self] {
        if (self)
            self->tick();
    });
    m_ticking = true;
}

void MissionScreenModel::watchStopLevel()
{
    ContributeController *c = controller();
    // Outside recording the baseline is dropped, so each walk begins with a silent first sighting.
    if (!c || c->phase() != Phase::recording) {
        m_stopLevel.reset();
        return;
    }
    const ContributeCheckpoint *stop = c->currentCheckpoint();
    // The outer optional says whether a stop was seen, the inner one whether it has a level. A
    // stop without a level therefore still counts as a sighting. For example, unset then "A"
    // stores "A" silently; "A" then "B" hands both to the floor-change rule.
    const std::optional<QString> level = stop ? stop->levelId : std::nullopt;
    // The first sighting only sets the baseline.
    const std::optional<std::optional<QString>> before = std::exchange(m_stopLevel, level);
    if (!before)
        return;
    if (const auto notice
        = MissionScreenRules::floorChangeMessage(*before, level, stop ? stop->levelName : std::nullopt)) {
        // A controller implies a screen, so m_screen needs no test here, but the feedback may be
        // null. The message is shown either way.
        if (Feedback *feedback = m_screen->feedback())
            feedback->notify(NotificationType::Success);
        c->showMessage(notice);
    }
}

void MissionScreenModel::setDark(bool dark)
{
    // The look is part of the room key, since the shapes are built for it. A real change therefore
    // reloads the rooms, while setting the same value again costs nothing.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    reloadUnitsIfNeeded();
}

void MissionScreenModel::setParchment(bool parchment)
{
    if (parchment == m_parchment)
        return;
    m_parchment = parchment;
    emit darkChanged();
    reloadUnitsIfNeeded();
}

int MissionScreenModel::phase() const
{
    // Without a controller the phase reads 0, the idle value.
    const ContributeController *c = controller();
    return c ? int(c->phase()) : 0;
}

bool MissionScreenModel::hasMission() const
{
    const ContributeController *c = controller();
    return c && c->mission();
}

QString MissionScreenModel::missionId() const
{
    const ContributeController *c = controller();
    return c ? c->missionId() : QString();
}

QString MissionScreenModel::message() const
{
    const ContributeController *c = controller();
    return c ? c->message().value_or(QString()) : QString();
}

QString MissionScreenModel::title() const
{
    const ContributeController *c = controller();
    // The rule receives a pointer into the controller's mission, valid for this call, or null for
    // each part that is missing.
    return MissionScreenRules::title(c && c->mission() ? &*c->mission() : nullptr,
        c ? c->currentCheckpoint() : nullptr, m_screen ? m_screen->building() : QString());
}

int MissionScreenModel::total() const
{
    const ContributeController *c = controller();
    return c && c->mission() ? int(c->mission()->checkpoints.size()) : 0;
}

int MissionScreenModel::done() const
{
    return int(MissionScreenRules::done(total(), nextIndex()));
}

int MissionScreenModel::dots() const
{
    return int(MissionScreenRules::dots(total()));
}

QString MissionScreenModel::counterText() const
{
    return MissionScreenRules::counterText(done(), total());
}

QString MissionScreenModel::counterLabel() const
{
    return MissionScreenRules::counterLabel(done(), total());
}

QString MissionScreenModel::timeLeftText() const
{
    const ContributeController *c = controller();
    // Without a mission the text is the one for 0 metres, so the label is never empty for want of
    // a walk.
    if (!c || !c->mission())
        return MissionScreenRules::timeLeftText(0);
    // The distance since the last anchor goes in as well, so the estimate can move between stops
    // and not just at confirmations. The later comparison tells the rule whether a stop is still
    // ahead.
    const double metres = MissionScreenRules::walkLeftM(
        &*c->mission(), c->nextIndex(), c->remainingRouteM(), c->distanceSinceAnchor());
    return MissionScreenRules::timeLeftText(metres, c->nextIndex() < total());
}

QString MissionScreenModel::briefingLine() const
{
    const ContributeController *c = controller();
    if (!c || !c->mission())
        return {};
    // The last cumulative value is the length of the whole route. With index 0 and nothing walked,
    // the line describes the full walk even if it is read midway; an empty route gives 0.
    const std::vector<double> &cumulative = c->mission()->route.cumulative();
    const double metres
        = MissionScreenRules::walkLeftM(&*c->mission(), 0, cumulative.empty() ? 0.0 : cumulative.back(), 0);
    return MissionScreenRules::briefingLine(metres, qint64(c->mission()->checkpoints.size()));
}

bool MissionScreenModel::explore() const
{
    const ContributeController *c = controller();
    return c && c->mission() && c->mission()->explore;
}

bool MissionScreenModel::arEnabled() const
{
    const ContributeController *c = controller();
    return c && c->arEnabled();
}

QVariantList MissionScreenModel::pills() const
{
    const ContributeController *c = controller();
    if (!c)
        return {};
    // The state is copied into a plain struct, the time included, so the rule that picks the pills
    // needs neither the controller nor a clock.
    MissionPillInput in;
    in.message = c->message();
    in.seemsLost = c->seemsLost();
    // At the first stop there may be no previous one; the label then keeps its default.
    if (const ContributeCheckpoint *previous = c->previousCheckpoint())
        in.previousLabel = previous->label;
    in.cameraRunning = c->ar().running();
    in.cameraState = c->ar().state();
    in.arViewOn = c->arViewOn();
    in.lastPlate = c->lastPlate();
    in.aligned = c->alignment().has_value();
    in.onMissionLevel = c->onMissionLevel();
    const RecorderStats &stats = c->recorder().stats();
    in.lastScanAt = stats.lastScanAt;
    in.beaconsInLastScan = stats.beaconsInLastScan;
    in.rangingError = c->recorder().rangingError();
    in.now = now();
    QVariantList rows;
    for (const MissionPill &pill : MissionScreenRules::pills(in))
        rows << QVariantMap { { QStringLiteral("id"), pill.id }, { QStringLiteral("text"), pill.text },
            { QStringLiteral("kind"), pill.kind }, { QStringLiteral("symbol"), pill.symbol } };
    return rows;
}

bool MissionScreenModel::hasStop() const
{
    const ContributeController *c = controller();
    return c && c->currentCheckpoint();
}

QVariantMap MissionScreenModel::card() const
{
    const ContributeController *c = controller();
    const ContributeCheckpoint *stop = c ? c->currentCheckpoint() : nullptr;
    if (!stop)
        return {};
    QVariantList rows;
    const std::vector<StopCard::PassRow> passed = StopCard::passRows(*stop);
    // Stops at the shorter of the list and the limit, keeping the first rows: with six rows and a
    // limit of four, the last two are left out.
    for (size_t i = 0; i < passed.size() && i < size_t(StopCard::kPassRowsShown); ++i)
        rows << QVariantMap { { QStringLiteral("side"), passed[i].side },
            { QStringLiteral("text"), StopCard::passRowText(passed[i]) } };
    // Computed once so that the number and the distance text in the same card cannot disagree.
    const int metres = metresToStop();
    return {
        { QStringLiteral("metres"), metres },
        { QStringLiteral("distance"), StopCard::distanceText(metres) },
        { QStringLiteral("heading"), StopCard::headingText(*stop) },
        { QStringLiteral("direction"), optionalValue(StopCard::directionLine(*stop)) },
        { QStringLiteral("floorChange"), optionalValue(StopCard::floorChangeText(*stop)) },
        { QStringLiteral("laneHint"), StopCard::laneHint(*stop) },
        { QStringLiteral("lane"), laneRaw(stop->lane) },
        { QStringLiteral("widthM"), StopCard::diagramWidthM(*stop) },
        { QStringLiteral("offsetM"), StopCard::diagramOffsetM(*stop) },
        { QStringLiteral("rows"), rows },
        { QStringLiteral("stopLine"), StopCard::stopLine(*stop) },
        { QStringLiteral("landmarks"), optionalValue(StopCard::landmarksLine(*stop)) },
    };
}

QVariant MissionScreenModel::wallLeft() const
{
    // An unmeasured wall goes out as an invalid variant, the form LaneDiagramLayout takes for no
    // measurement.
    const ContributeController *c = controller();
    const std::optional<double> wall = c ? c->ar().wallLeft() : std::nullopt;
    return wall ? QVariant(*wall) : QVariant();
}

QVariant MissionScreenModel::wallRight() const
{
    const ContributeController *c = controller();
    const std::optional<double> wall = c ? c->ar().wallRight() : std::nullopt;
    return wall ? QVariant(*wall) : QVariant();
}

namespace {

double lastAnchorS(const ContributeController &c)
{
    // The empty case needs its own branch because back() on an empty container is undefined
    // behaviour.
    return c.anchors().empty() ? 0.0 : c.anchors().back().s;
}

} // namespace

int MissionScreenModel::metresToStop() const
{
    const ContributeController *c = controller();
    if (!c)
        return 0;
    // nearStop passes the same four inputs to its own rule, so the metres shown and the near state
    // rest on the same measurement.
    return int(MissionScreenRules::metresToStop(
        c->canMeasureDistance(), c->nextCheckpointS(), lastAnchorS(*c), c->distanceSinceAnchor()));
}

bool MissionScreenModel::nearStop() const
{
    const ContributeController *c = controller();
    return c
        && MissionScreenRules::nearStop(
            c->canMeasureDistance(), c->nextCheckpointS(), lastAnchorS(*c), c->distanceSinceAnchor());
}

bool MissionScreenModel::recentTap() const
{
    const ContributeController *c = controller();
    // The answer turns false through the passing of time alone, with no signal from the
    // controller. The tick's changed is what lets the button label follow.
    return c && MissionScreenRules::recentTap(c->lastTapAt(), now());
}

QString MissionScreenModel::bigButtonLabel() const
{
    const ContributeController *c = controller();
    const ContributeCheckpoint *stop = c ? c->currentCheckpoint() : nullptr;
    if (!stop)
        return {};
    return MissionScreenRules::bigButtonLabel(recentTap(), c->suggestsArrival(), stop->label);
}

bool MissionScreenModel::canUndo() const
{
    return MissionScreenRules::canUndo(nextIndex());
}

QString MissionScreenModel::feedbackLevelId() const
{
    const ContributeController *c = controller();
    if (!c || !c->mission())
        return {};
    const ContributeCheckpoint *stop = c->currentCheckpoint();
    // The stop's own level wins, so feedback on a walk across floors is filed under the floor of
    // the current stop; the mission's level is the fallback.
    return stop && stop->levelId ? *stop->levelId : c->mission()->levelId;
}

int MissionScreenModel::nextIndex() const
{
    const ContributeController *c = controller();
    return c ? int(c->nextIndex()) : 0;
}

bool MissionScreenModel::rerouting() const
{
    const ContributeController *c = controller();
    return c && c->rerouting();
}

bool MissionScreenModel::arViewOn() const
{
    const ContributeController *c = controller();
    return c && c->arViewOn();
}

QVariant MissionScreenModel::mapContent() const
{
    const ContributeController *c = controller();
    if (!c)
        return {};
    // The position source may be unset and is tested before the call; the content is then built
    // without a live position.
    std::optional<PositionSnapshot> live;
    if (c->positionSource())
        live = c->positionSource()();
    const std::optional<WalkMapContent> content = WalkMapContent::forMission(c->progressInput(), live);
    return content ? QVariant::fromValue(*content) : QVariant();
}

QString MissionScreenModel::floorName() const
{
    // Builds the whole map content to read one name, so the name and the map come from the same
    // rule.
    const QVariant content = mapContent();
    return content.isValid() ? content.value<WalkMapContent>().floorName : QString();
}

bool MissionScreenModel::cameraButton() const
{
    // The phase is tested as well as the device, so the button disappears when recording ends;
    // cameraPath repeats this test before acting.
    return m_screen && m_screen->worldTracking() && phase() == int(Phase::recording);
}

QVariant MissionScreenModel::units() const
{
    return QVariant::fromValue(m_units);
}

QSet<QString> MissionScreenModel::highlightNames() const
{
    const ContributeController *c = controller();
    return MissionUnits::highlightNames(c ? c->currentCheckpoint() : nullptr);
}

void MissionScreenModel::setFollow(bool follow)
{
    if (follow == m_follow)
        return;
    m_follow = follow;
    emit followChanged();
}

void MissionScreenModel::setShowBlocked(bool show)
{
    if (show == m_showBlocked)
        return;
    m_showBlocked = show;
    emit showBlockedChanged();
}

void MissionScreenModel::setConfirmStop(bool on)
{
    if (on == m_confirmStop)
        return;
    m_confirmStop = on;
    emit confirmStopChanged();
}

void MissionScreenModel::start()
{
    if (ContributeController *c = controller())
        c->startWalk();
}

void MissionScreenModel::close()
{
    // A hold still waiting on the clock must not confirm a stop on the controller that is about to
    // be reset.
    cancelLongPress();
    if (ContributeController *c = controller())
        c->reset();
}

void MissionScreenModel::confirm()
{
    if (ContributeController *c = controller())
        c->confirmCheckpoint();
}

bool MissionScreenModel::tap()
{
    if (!controller())
        return false;
    // Read now, not at the last tick: a double tap lands well within one second.
    if (recentTap()) {
        if (Feedback *feedback = m_screen->feedback())
            feedback->notify(NotificationType::Warning);
        // Emitted so the button label is read again at the same moment as the refusal, rather than
        // up to a second later.
        emit changed();
        return false;
    }
    confirm();
    return true;
}

void MissionScreenModel::pressBegan()
{
    // Dropping an earlier timer first keeps at most one long press pending, even if a press begins
    // twice without ending.
    cancelLongPress();
    m_pressed = true;
    m_pressMovedAway = false;
    m_longPressFired = false;
    // Without a clock there is no long press, but the flags are already set, so the release still
    // counts as a tap.
    if (!m_screen || !m_screen->clock())
        return;
    QPointer<MissionScreenModel> self(this);
    m_longPress = m_screen->clock()->callAfter(MissionScreenRules::kLongPress, [self] {
        if (self)
            self->longPressElapsed();
    });
    // The token means something only while this flag is set, which is why the cancelling code
    // tests the flag and not the token.
    m_longPressPending = true;
}

void MissionScreenModel::pressMoved(double distance)
{
    // Written as a negated comparison so that a NaN distance counts as moved away. With a slop of
    // 10 points, 10 keeps the press and 10.5 ends it. Moving back does not revive it, because
    // m_pressMovedAway stays set until the next press.
    if (!m_pressed || !(distance <= MissionScreenRules::kLongPressSlop)) {
        if (m_pressed)
            m_pressMovedAway = true;
        cancelLongPress();
    }
}

void MissionScreenModel::pressEnded()
{
    cancelLongPress();
    // Decided before m_pressed is cleared. A still finger lifted after 0.3 s is a tap; one lifted
    // after the 0.5 s hold is not, as the hold has already confirmed and a tap would act a second
    // time.
    const bool wasTap = m_pressed && !m_pressMovedAway && !m_longPressFired;
    m_pressed = false;
    if (wasTap)
        tap();
}

void MissionScreenModel::pressCancelled()
{
    cancelLongPress();
    // With the press cleared, a pressEnded that still arrives afterwards is not taken for a tap.
    m_pressed = false;
}

void MissionScreenModel::longPressElapsed()
{
    // The timer has fired, so its token is spent and must no longer be cancelled.
    m_longPressPending = false;
    if (!m_pressed || m_pressMovedAway)
        return;
    // Set before confirming, so the release that follows is not handled as another tap.
    m_longPressFired = true;
    // A held press confirms even right after a confirmation: holding is the deliberate way.
    confirm();
}

void MissionScreenModel::cancelLongPress()
{
    // If the screen or its clock is gone there is nothing to cancel, but the flag is cleared all
    // the same.
    if (m_longPressPending && m_screen && m_screen->clock())
        m_screen->clock()->cancel(m_longPress);
    m_longPressPending = false;
}

void MissionScreenModel::confirmNow()
{
    confirm();
}

void MissionScreenModel::missed()
{
    if (ContributeController *c = controller())
        c->skipCheckpoint();
}

void MissionScreenModel::undo()
{
    if (ContributeController *c = controller())
        c->undoLastCheckpoint();
}

void MissionScreenModel::dismissMessage()
{
    // Showing no message is how the current one is cleared; message() then reads as an empty
    // string.
    if (ContributeController *c = controller())
        c->showMessage(std::nullopt);
}

void MissionScreenModel::askStop()
{
    setConfirmStop(true);
}

void MissionScreenModel::stopAndUpload()
{
    // The dialog flag drops before the walk is finished, so handlers that react to the ending
    // already see the dialog closed.
    setConfirmStop(false);
    if (ContributeController *c = controller())
        c->finish(QStringLiteral("aborted"));
}

void MissionScreenModel::keepGoing()
{
    setConfirmStop(false);
}

void MissionScreenModel::showWholeWalk()
{
    setFollow(false);
    // A counter rather than a flag: a second request still notifies when following is already off
    // and setFollow emits nothing.
    ++m_overviewRequest;
    emit overviewRequestChanged();
}

void MissionScreenModel::cameraPath()
{
    if (ContributeController *c = controller(); c && cameraButton())
        c->setARView(true);
}

void MissionScreenModel::backToMap()
{
    // The controller turns the view and the door-sign reading off (under the tracker's lock),
    // and only where the camera tracks the world.
    if (ContributeController *c = controller())
        c->setARView(false);
}

void MissionScreenModel::reloadUnitsIfNeeded()
{
    // Returning before the key is stored matters here and below: a later call, once a controller
    // or map content exists, still sees a new key and loads.
    if (!m_services.makeVenueStore || !controller())
        return;
    const QVariant content = mapContent();
    if (!content.isValid())
        return;
    const QString level = content.value<WalkMapContent>().levelId;
    const QSet<QString> names = highlightNames();
    // The key joins what the built rooms depend on. Level "A" in the light parchment look gives
    // "A|", the highlight key, then "|false|parchment"; a change to one part is enough to reload.
    const QString key = level + u'|' + MissionUnits::highlightKey(names)
        + QLatin1String(m_dark ? "|true" : "|false") + QLatin1String(m_parchment ? "|parchment" : "");
    if (key == m_unitsKey)
        return;
    // Stored before the load starts, so the refreshes that arrive while it runs do not start the
    // same load again.
    m_unitsKey = key;
    loadUnits(level, names, m_dark, m_parchment);
}

void MissionScreenModel::loadUnits(QString level, QSet<QString> names, bool dark, bool parchment)
{
    // The store is made on the first load and kept, so later keys reuse it.
    if (!m_store)
        m_store = m_services.makeVenueStore();
    if (!m_store)
        return;
    // Raising the generation makes earlier loads stale at once. They are not stopped; they find
    // the mismatch at their next check and leave without writing.
    const quint64 generation = ++m_unitsGeneration;
    setUnitsLoading(true);
    QPointer<MissionScreenModel> self(this);
    // The lambda takes parameters instead of captures on purpose: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The shared store likewise lives until the load ends, even if the model goes
    // first.
    detach(
        [](QPointer<MissionScreenModel> self, std::shared_ptr<VenueStore> store, quint64 generation,
            QString level, QSet<QString> names, bool dark, bool parchment) -> QCoro::Task<> {
            // However the newest load ends (written, or failed on the way), it is no longer
            // under way; an older one leaves the flag to the newest.
            const auto ended = qScopeGuard([self, generation] {
                // Runs on every way out, including an exception, so the model may already be gone
                // and is tested first.
                if (self && generation == self->m_unitsGeneration)
                    self->setUnitsLoading(false);
            });
            co_await store->load();
            // A load already under way (an earlier key's: the look often arrives just after
            // the screen) makes this one return at once; the rooms come once that one ends.
            while (store->isLoading()) {
                // The signal reports any change of the flag, so the loop asks again after each
                // wake-up. The model may have been destroyed during the wait.
                co_await qCoro(store.get(), &VenueStore::isLoadingChanged);
                if (!self)
                    co_return;
            }
            // After a suspension neither the model nor the generation can be taken for granted, so
            // both are tested before the next step, here and after the features arrive.
            if (!self || generation != self->m_unitsGeneration)
                co_return;
            const QList<NavFeature> features = co_await store->features(level);
            // Only the newest load writes: the floor, the stop or the look may have changed.
            if (!self || generation != self->m_unitsGeneration)
                co_return;
            // Rooms and revision are both in place before the signal, so a handler reads a
            // matching pair. The guard above lowers the loading flag after that, so loading never
            // ends with the old rooms still shown.
            self->m_units = MissionUnits::build(features, dark, parchment, names);
            ++self->m_unitsRevision;
            emit self->unitsChanged();
        }(self, m_store, generation, std::move(level), std::move(names), dark, parchment),
        "load the walk's rooms");
}

void MissionScreenModel::setUnitsLoading(bool loading)
{
    // A newer load that starts while one is running finds the flag already true, so QML sees one
    // unbroken loading period.
    if (loading == m_unitsLoading)
        return;
    m_unitsLoading = loading;
    emit unitsLoadingChanged();
}

} // namespace qvn

#include "moc_missionscreenmodel.cpp"
