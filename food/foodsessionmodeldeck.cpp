// SPDX-License-Identifier: MIT
// The deck of FoodSessionModel: eligibility, rebuild, filters, swipes saved in order, finish.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/failuretext.h"
#include "core/qvnapierror.h"
#include "food/foodsessionmodel.h"

#include <algorithm>

namespace qvn {

LunchEligibility FoodSessionModel::eligibility() const
{
    const MeDTO *me = m_app && m_app->me() ? &*m_app->me() : nullptr;
    return LunchEligibility(m_canteensById, m_canteenExtras, m_compatibleById, me);
}

bool FoodSessionModel::isCanteenOpen(const QString &canteenId) const
{
    return eligibility().isCanteenOpen(canteenId);
}

bool FoodSessionModel::isEligible(const DishDTO &dish) const
{
    return eligibility().isEligible(dish);
}

void FoodSessionModel::rebuildDeck()
{
    const QList<QString> swiped = m_extras && m_extras->me ? m_extras->me->swipedDishIds : QList<QString> {};
    const LunchDeckBuild build = buildLunchDeck(m_dishes, eligibility(), swiped, m_services.random);
    setEligibleCount(build.eligibleCount);
    setPending(build.pending);
    setSwipedVisible(build.swipedVisible);
}

QList<DishDTO> FoodSessionModel::deck() const
{
    return filterLunchDeck(m_pending, m_filters);
}

QString FoodSessionModel::progressText() const
{
    return lunchProgressText(deck().size(), m_swipedVisible);
}

void FoodSessionModel::setFilters(LunchFilters filters)
{
    if (filters == m_filters)
        return;
    const LunchFilters before = std::exchange(m_filters, filters);
    if (before.vegetarian != filters.vegetarian)
        Q_EMIT filterVegetarianChanged();
    if (before.vegan != filters.vegan)
        Q_EMIT filterVeganChanged();
    if (before.priceCap != filters.priceCap)
        Q_EMIT filterPriceCapChanged();
    Q_EMIT deckChanged();
}

void FoodSessionModel::setFilterVegetarian(bool on)
{
    setFilters({ on, m_filters.vegan, m_filters.priceCap });
}

void FoodSessionModel::setFilterVegan(bool on)
{
    setFilters({ m_filters.vegetarian, on, m_filters.priceCap });
}

void FoodSessionModel::setFilterPriceCap(bool on)
{
    setFilters({ m_filters.vegetarian, m_filters.vegan, on });
}

void FoodSessionModel::clearFilters()
{
    setFilters({});
}

void FoodSessionModel::swipe(const DishDTO &card, bool like)
{
    const DishDTO dish = card; // the card may be an entry of `pending`, which changes below
    QList<DishDTO> rest = m_pending;
    rest.removeIf([&dish](const DishDTO &each) { return each.id == dish.id; });
    setPending(rest);
    setSwipedVisible(m_swipedVisible + 1);
    enqueueSwipe(dish, like);
    if (!deck().isEmpty() || !m_pending.isEmpty())
        return; // more cards, or the filters hide the rest
    detach(finishSwiping(), "lunch finish");
}

void FoodSessionModel::enqueueSwipe(const DishDTO &dish, bool like)
{
    if (!m_session || !m_app)
        return; // not saved, not reported
    m_swipeQueue.append({ m_session->id, dish, like, QPointer<APIClient>(&m_app->api()) });
    if (!m_swipeChainRunning)
        detach(runSwipeChain(), "lunch swipe saves");
}

QCoro::Task<void> FoodSessionModel::runSwipeChain()
{
    // One save in flight at a time, in swipe order; a failure does not stop the later ones.
    QPointer<FoodSessionModel> self(this);
    m_swipeChainRunning = true;
    while (!m_swipeQueue.isEmpty()) {
        const PendingSwipe next = m_swipeQueue.first(); // stays queued while it is being saved
        const SwipeOutcome outcome = co_await saveSwipe(next);
        if (outcome.modelGone || !self)
            co_return; // the saves still queued went with the model
        m_swipeQueue.removeFirst();
        if (outcome.failure)
            swipeFailed(next, outcome.failure);
        else if (m_errorIsLostSwipe)
            setError(std::nullopt); // the connection is back: the card on top saves again
    }
    m_swipeChainRunning = false;
    m_swipesDrained.wakeAll();
}

namespace {

// A closed round (409), a cancelled request or an answer the server will give again
// (another 4xx, an answer that does not read) is not tried again; a lost connection, a
// time-out, a busy or failing server (408, 429, 5xx) may pass.
bool worthRetrying(const std::exception_ptr &failure)
{
    if (isConflictError(failure) || isCancellationError(failure))
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const QVNAPIError &error) {
        const int status = error.status();
        return error.kind() == QVNAPIError::Kind::http && (status == 408 || status == 429 || status >= 500);
    } catch (...) {
        return true;
    }
}

} // namespace

QCoro::Task<FoodSessionModel::SwipeOutcome> FoodSessionModel::saveSwipe(PendingSwipe swipe)
{
    QPointer<FoodSessionModel> self(this);
    Clock &clock = *m_services.clock;
    const CancelToken token = m_swipeRetryToken;
    std::exception_ptr failure;
    for (qsizetype attempt = 0;; ++attempt) {
        if (!swipe.api)
            co_return SwipeOutcome { false, failure }; // the client went: nothing more can be sent
        try {
            co_await swipe.api->swipe(swipe.sessionId, swipe.dish.id, swipe.like);
            co_return SwipeOutcome {};
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return SwipeOutcome { true, failure };
        if (attempt >= qsizetype(kSwipeRetrySeconds.size()) || !worthRetrying(failure))
            co_return SwipeOutcome { false, failure };
        // Cancelled only by the destructor, which is still running: touch nothing.
        if (!co_await qvn::sleep(clock, kSwipeRetrySeconds[std::size_t(attempt)], token))
            co_return SwipeOutcome { true, failure };
    }
}

void FoodSessionModel::swipeFailed(const PendingSwipe &swipe, const std::exception_ptr &failure)
{
    if (isConflictError(failure)) {
        detach(advanceToRecommendation(), "lunch advance"); // the round takes no more swipes
        return;
    }
    ++m_swipesLost;
    // The vote is not lost silently: the card comes back on top, to be cast again.
    if (m_session && m_session->id == swipe.sessionId
        && std::none_of(m_pending.begin(), m_pending.end(),
            [&swipe](const DishDTO &each) { return each.id == swipe.dish.id; })) {
        QList<DishDTO> pending = m_pending;
        pending.prepend(swipe.dish);
        setPending(pending);
        setSwipedVisible(std::max<qint64>(0, m_swipedVisible - 1));
    }
    // A cancellation counts like any other failure here.
    const QString tryAgain = tr("Swipe it again in a moment.");
    QString reason;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        reason = failureText(error, tryAgain);
    } catch (...) {
        reason = tryAgain;
    }
    setError(tr("Swipe not saved: %1").arg(reason));
    m_errorIsLostSwipe = true;
}

QCoro::Task<void> FoodSessionModel::advanceToRecommendation()
{
    if (m_phase != Phase::swiping)
        co_return;
    QPointer<FoodSessionModel> self(this);
    setPhase(Phase::recommendation);
    co_await refresh();
    if (!self)
        co_return;
    startLive();
}

QCoro::Task<void> FoodSessionModel::finishSwiping()
{
    if (m_phase != Phase::swiping)
        co_return;
    QPointer<FoodSessionModel> self(this);
    setPhase(Phase::recommendation); // the deck goes at once
    const quint64 lostBefore = m_swipesLost;
    while (m_swipeChainRunning) {
        co_await m_swipesDrained.wait();
        if (!self)
            co_return;
    }
    if (m_swipesLost != lostBefore) {
        // A vote did not reach the server: marking the user done would close their round
        // without it. The deck shows again with the card back on top.
        setPhase(Phase::swiping);
        co_return;
    }
    if (m_session && m_app) {
        const QString id = m_session->id;
        const QList<DishDTO> remaining = deck(); // dishes hidden by the filters are not sent
        QList<QString> ids;
        ids.reserve(remaining.size());
        for (const DishDTO &dish : remaining)
            ids.append(dish.id);
        if (!ids.isEmpty()) {
            try {
                co_await m_app->api().swipeBatch(id, ids);
            } catch (...) {
                // ignored: the done request below still ends the user's round
            }
            if (!self || !m_app)
                co_return;
        }
        const quint64 seq = nextSnapshotSeq();
        std::optional<FoodSessionSnapshot> snapshot;
        std::exception_ptr failure;
        try {
            snapshot = co_await m_app->api().markDone(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (snapshot)
            applyAnswer(seq, *snapshot);
        else if (!isConflictError(failure))
            failWith(failure);
    }
    co_await refresh();
    if (!self)
        co_return;
    startLive();
}

} // namespace qvn
