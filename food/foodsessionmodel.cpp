// SPDX-License-Identifier: MIT
// The session operations of FoodSessionModel: state, start, refresh, apply, rounds, reset.
// The deck is in foodsessionmodeldeck.cpp, live updates in foodsessionmodellive.cpp, the
// result queries in foodsessionmodelqueries.cpp.
#include "food/foodsessionmodel.h"

#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/failuretext.h"
#include "food/foodscreenservices.h"
#include "platform/clock/systemclock.h"
#include "platform/feedback/feedback.h"

namespace qvn {

FoodSessionModel::FoodSessionModel(QObject *parent)
    : FoodSessionModel(
        FoodScreenServices::installed() ? FoodScreenServices::installed()->model : Services {}, parent)
{
    if (const FoodScreenServices *installed = FoodScreenServices::installed())
        m_screenApp = installed->app;
}

FoodSessionModel::FoodSessionModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_services.clock = m_ownClock.get();
    }
    if (!m_services.random)
        m_services.random = systemLunchRandom();
}

FoodSessionModel::~FoodSessionModel()
{
    // The handler goes and the poll ends; coroutines still waiting on the model end once it is
    // gone (their QPointer checks), without touching it.
    stopLive();
    m_swipeRetryToken.cancel();
}

template <typename T>
bool FoodSessionModel::assign(T &field, const T &value, void (FoodSessionModel::*changed)())
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(this->*changed)();
    return true;
}

bool FoodSessionModel::isClosed(const FoodSessionDTO &session)
{
    return session.isDecided();
}

void FoodSessionModel::setPhase(Phase phase)
{
    assign(m_phase, phase, &FoodSessionModel::phaseChanged);
}

void FoodSessionModel::setGroup(const std::optional<GroupDTO> &group)
{
    assign(m_group, group, &FoodSessionModel::groupChanged);
}

void FoodSessionModel::setSession(const std::optional<FoodSessionDTO> &session)
{
    assign(m_session, session, &FoodSessionModel::sessionChanged);
}

void FoodSessionModel::setExtras(const std::optional<FoodSessionExtras> &extras)
{
    m_extras = extras;
    Q_EMIT extrasChanged(); // on every assignment
}

void FoodSessionModel::setPending(const QList<DishDTO> &pending)
{
    if (assign(m_pending, pending, &FoodSessionModel::pendingChanged))
        Q_EMIT deckChanged();
}

void FoodSessionModel::setEligibleCount(qint64 count)
{
    assign(m_eligibleCount, count, &FoodSessionModel::eligibleCountChanged);
}

void FoodSessionModel::setSwipedVisible(qint64 count)
{
    if (assign(m_swipedVisible, count, &FoodSessionModel::swipedVisibleChanged))
        Q_EMIT deckChanged();
}

void FoodSessionModel::setLoading(bool loading)
{
    assign(m_isLoading, loading, &FoodSessionModel::isLoadingChanged);
}

void FoodSessionModel::setError(const std::optional<QString> &error)
{
    m_errorIsLostSwipe = false;
    assign(m_error, error, &FoodSessionModel::errorChanged);
}

void FoodSessionModel::clearErrorAfterFetch()
{
    if (!m_errorIsLostSwipe)
        setError(std::nullopt);
}

void FoodSessionModel::setNoCanteensOpen(bool none)
{
    assign(m_noCanteensOpen, none, &FoodSessionModel::noCanteensOpenChanged);
}

void FoodSessionModel::setCelebrate(bool celebrate)
{
    assign(m_celebrate, celebrate, &FoodSessionModel::celebrateChanged);
}

void FoodSessionModel::setStartFailed(bool failed)
{
    assign(m_startFailed, failed, &FoodSessionModel::startFailedChanged);
}

bool FoodSessionModel::beginBusy(Busy action)
{
    if (m_running.contains(action))
        return false;
    const Busy before = busy();
    m_running.append(action);
    if (busy() != before)
        Q_EMIT busyChanged();
    return true;
}

void FoodSessionModel::endBusy(Busy action)
{
    const Busy before = busy();
    m_running.removeOne(action);
    if (busy() != before)
        Q_EMIT busyChanged();
}

void FoodSessionModel::failWith(const std::exception_ptr &failure)
{
    if (isCancellationError(failure))
        return; // a cancellation never produces a text
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        setError(failureText(error, tr("The lunch service did not answer. Try again in a moment.")));
    } catch (...) {
        setError(failureText(std::runtime_error("unknown failure"), QString()));
    }
}

std::optional<NavLonLat> FoodSessionModel::currentPosition() const
{
    if (!m_app || !m_services.currentLocation)
        return std::nullopt;
    const std::optional<MyLocation> here = m_services.currentLocation();
    if (!here)
        return std::nullopt;
    return NavLonLat { here->lon, here->lat };
}

// ---- start ----

QCoro::Task<void> FoodSessionModel::start(std::optional<GroupDTO> group, AppModel &app)
{
    if (!beginBusy(Busy::start))
        co_return; // a double tap: the first start goes on
    QPointer<FoodSessionModel> self(this);
    QPointer<AppModel> appRef(&app);
    co_await startSession(std::move(group), appRef);
    if (!self)
        co_return;
    setLoading(false);
    endBusy(Busy::start);
}

void FoodSessionModel::startWith(const QString &groupId)
{
    AppModel *app = m_screenApp ? m_screenApp.data() : m_app.data();
    if (!app)
        return;
    std::optional<GroupDTO> group;
    if (!groupId.isEmpty()) {
        for (const GroupDTO &candidate : app->groups()) {
            if (candidate.id == groupId)
                group = candidate;
        }
        if (!group && m_group && m_group->id == groupId)
            group = m_group;
        if (!group) {
            setError(tr("That group is not in your list any more."));
            return;
        }
    }
    detach(start(std::move(group), *app), "lunch start");
}

QCoro::Task<void> FoodSessionModel::startSession(std::optional<GroupDTO> group, QPointer<AppModel> app)
{
    QPointer<FoodSessionModel> self(this);
    m_app = app;
    setGroup(group);
    setError(std::nullopt);
    setNoCanteensOpen(false);
    setCelebrate(false);
    setStartFailed(false);
    // Counts of an earlier session would make a failed start look like votes being counted.
    setPending({});
    setEligibleCount(0);
    setSwipedVisible(0);
    setLoading(true);
    setPhase(Phase::swiping);
    if (!app)
        co_return;

    // Both loads run at once (tasks start eagerly); the canteens are awaited first.
    APIClient &api = app->api();
    QCoro::Task<FoodCanteensAnswer> canteensLoad = api.foodCanteens();
    QCoro::Task<FoodDishesAnswer> dishesLoad = api.foodDishes();
    std::optional<FoodCanteensAnswer> canteens;
    std::optional<FoodDishesAnswer> dishes;
    std::exception_ptr failure;
    try {
        canteens = co_await std::move(canteensLoad);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        dishes = co_await std::move(dishesLoad);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (!self || !m_app)
        co_return;
    if (failure) {
        failWith(failure);
        setStartFailed(true);
        co_return;
    }

    QHash<QString, CanteenDTO> byId;
    for (const CanteenDTO &canteen : canteens->canteens) {
        if (!byId.contains(canteen.id)) // the first of equal ids wins
            byId.insert(canteen.id, canteen);
    }
    assign(m_canteensById, byId, &FoodSessionModel::canteensByIdChanged);
    m_canteenExtras = canteens->extras;
    Q_EMIT canteenExtrasChanged(); // on every assignment
    assign(m_dishes, dishes->dishes, &FoodSessionModel::dishesChanged);
    assign(m_compatibleById, dishes->compatible, &FoodSessionModel::compatibleByIdChanged);

    const quint64 seq = nextSnapshotSeq();
    std::optional<QString> groupId; // named: GCC 12 destroys a temporary argument of a coroutine twice
    if (group)
        groupId = group->id;
    std::optional<FoodSessionSnapshot> snapshot;
    try {
        const QByteArray answer = co_await m_app->api().startFoodSession(groupId);
        snapshot = APIClient::decodeSnapshot(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_app)
        co_return;
    if (failure) {
        failWith(failure);
        setStartFailed(true);
        co_return;
    }
    applyAnswer(seq, *snapshot);

    bool anyOpen = false;
    for (const CanteenDTO &canteen : canteens->canteens) {
        if (isCanteenOpen(canteen.id)) {
            anyOpen = true;
            break;
        }
    }
    if (!canteens->canteens.isEmpty() && !anyOpen) {
        setNoCanteensOpen(true);
        setPending({});
        co_return;
    }

    const bool done = m_extras && m_extras->me && m_extras->me->done;
    if ((m_session && isClosed(*m_session)) || done) {
        setPhase(Phase::recommendation);
        co_await refresh();
        if (!self)
            co_return;
        startLive();
        co_return;
    }
    rebuildDeck();
    startLive();
    if (m_pending.isEmpty() && m_eligibleCount > 0)
        co_await finishSwiping(); // every eligible dish was swiped already
}

// ---- snapshots ----

bool FoodSessionModel::applyAnswer(quint64 seq, const FoodSessionSnapshot &snapshot)
{
    if (seq < m_appliedSeq)
        return false; // a newer answer is shown already
    m_appliedSeq = seq;
    const bool wasClosed = m_session && isClosed(*m_session);
    setSession(snapshot.dto);
    setExtras(snapshot.extras);
    // A round that ended with no dish anyone liked is decided too, but there is nothing to
    // celebrate: its answer carries a recommendation without a top pick.
    const bool endedEmpty = snapshot.dto.recommendation && !snapshot.dto.recommendation->top;
    if (isClosed(snapshot.dto) && !wasClosed && m_phase == Phase::recommendation && !endedEmpty) {
        setCelebrate(true);
        if (m_services.feedback)
            m_services.feedback->notify(NotificationType::Success);
    }
    return true;
}

void FoodSessionModel::apply(const FoodSessionSnapshot &snapshot)
{
    applyAnswer(nextSnapshotSeq(), snapshot);
}

void FoodSessionModel::enterRound(const FoodSessionSnapshot &snapshot)
{
    apply(snapshot);
    setCelebrate(false);
    rebuildDeck();
    setPhase(Phase::swiping);
    startLive();
}

// ---- refresh ----

QCoro::Task<void> FoodSessionModel::refresh()
{
    if (!m_session || !m_app)
        co_return;
    QPointer<FoodSessionModel> self(this);
    const quint64 wanted = ++m_refreshAsked;
    if (m_refreshRunning) {
        // Covered by the request queued behind the one in flight.
        while (m_refreshDone < wanted) {
            co_await m_refreshWaiters.wait();
            if (!self)
                co_return;
        }
        co_return;
    }
    m_refreshRunning = true;
    while (m_refreshDone < m_refreshAsked && m_session && m_app) {
        const quint64 covers = m_refreshAsked;
        co_await fetchAndApply();
        if (!self)
            co_return;
        m_refreshDone = covers;
        m_refreshWaiters.wakeAll();
    }
    m_refreshRunning = false;
    m_refreshDone = m_refreshAsked; // without a session there is nothing left to fetch
    m_refreshWaiters.wakeAll();
}

QCoro::Task<void> FoodSessionModel::fetchAndApply()
{
    QPointer<FoodSessionModel> self(this);
    const QString id = m_session->id;
    const std::optional<NavLonLat> near = currentPosition();
    const quint64 seq = nextSnapshotSeq();
    std::optional<FoodSessionSnapshot> snapshot;
    std::exception_ptr failure;
    try {
        snapshot = co_await m_app->api().foodSession(id, near);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        failWith(failure);
        co_return;
    }
    if (!applyAnswer(seq, *snapshot))
        co_return; // older than what is shown
    if (m_phase == Phase::swiping && isClosed(*m_session)) {
        // The round ended while the deck showed. This answer is the refresh the move to the
        // result would make, so only the phase and the live updates follow.
        setPhase(Phase::recommendation);
        startLive();
    }
    clearErrorAfterFetch();
}

// ---- rounds ----

QCoro::Task<void> FoodSessionModel::decide()
{
    if (!m_session || !m_app || !beginBusy(Busy::decide))
        co_return;
    QPointer<FoodSessionModel> self(this);
    std::exception_ptr failure;
    try {
        co_await m_app->api().decide(m_session->id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        failWith(failure);
    else
        co_await refresh();
    if (!self)
        co_return;
    endBusy(Busy::decide);
}

QCoro::Task<void> FoodSessionModel::newRound()
{
    if (!m_session || !m_app || !beginBusy(Busy::newRound))
        co_return;
    QPointer<FoodSessionModel> self(this);
    co_await replaceRound(Busy::newRound);
    if (!self)
        co_return;
    endBusy(Busy::newRound);
}

QCoro::Task<void> FoodSessionModel::restart()
{
    if (!m_session || !m_app || !beginBusy(Busy::restart))
        co_return;
    QPointer<FoodSessionModel> self(this);
    co_await replaceRound(Busy::restart);
    if (!self)
        co_return;
    endBusy(Busy::restart);
}

QCoro::Task<void> FoodSessionModel::replaceRound(Busy action)
{
    QPointer<FoodSessionModel> self(this);
    stopLive();
    const QString id = m_session->id;
    std::optional<FoodSessionSnapshot> snapshot;
    std::exception_ptr failure;
    try {
        if (action == Busy::newRound)
            snapshot = co_await m_app->api().newRound(id);
        else
            snapshot = co_await m_app->api().restartSession(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        failWith(failure);
        if (action == Busy::newRound)
            startLive(); // back on the current session; a failed restart stays stopped
        co_return;
    }
    // The server made the new round before it answered: an answer to a refresh sent meanwhile
    // may have come first, maybe from before the change. Either way this one shows the round
    // the user asked for, and answers still on their way are older than it.
    applyAnswer(nextSnapshotSeq(), *snapshot);
    setCelebrate(false);
    rebuildDeck();
    setPhase(Phase::swiping);
    startLive();
}

QCoro::Task<void> FoodSessionModel::setDestination(QString canteenId)
{
    if (!m_session || !m_app)
        co_return;
    try {
        co_await m_app->api().setDestination(m_session->id, canteenId);
    } catch (...) {
        // the outcome changes nothing, a failure included
    }
}

void FoodSessionModel::reset()
{
    stopLive();
    m_appliedSeq = nextSnapshotSeq(); // answers still on their way belong to the left session
    setSession(std::nullopt);
    setExtras(std::nullopt);
    setPending({});
    setCelebrate(false);
    setError(std::nullopt);
    setStartFailed(false);
    setPhase(Phase::groups);
}

} // namespace qvn

#include "moc_foodsessionmodel.cpp"
