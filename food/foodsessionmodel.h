// SPDX-License-Identifier: MIT
#pragma once

#include "core/appmodel.h"
#include "core/async.h"
#include "core/types/lunchrecords.h"
#include "core/types/profilerecords.h"
#include "food/engine/lunchdeck.h"
#include "food/engine/lunchresultqueries.h"
#include "food/lunchwaitlist.h"
#include "platform/clock/clock.h"
#include "venue/location/mylocation.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace qvn {

class APIClient;
class Feedback;
class RealtimeClient;

/// The group lunch flow as one observable model, shared by the group list, the deck and the
/// result screen: which screen shows, the session and its extras, today's canteens and dishes,
/// the user's deck with its quick filters, and the live updates of the session.
///
/// Main thread only. Every operation that talks to the server is a member coroutine; its
/// requests go through the app model's client (held weakly: once the app is gone they do
/// nothing). The model may be destroyed while any of them runs: nothing touches it afterwards,
/// and the destructor removes its relay handler and ends its poll.
///
/// Ordering rules:
///  - swipes are saved one at a time, in swipe order (a FIFO drained by one task); a save that
///    fails stays at the head of the queue and is tried again after each of
///    kSwipeRetrySeconds (on the clock); one that still fails puts its card back on top of the
///    deck with "Swipe not saved: …", and a finish waiting for it leaves the round open;
///  - at most one session refresh is in flight, plus at most one queued behind it that covers
///    every refresh asked for meanwhile (a burst of messages costs two requests);
///  - every snapshot request takes a sequence number when sent; an answer older than the last
///    applied one is dropped, so a slow answer never turns a decided session back to open;
///  - start, decide, newRound and restart are ignored while the same one runs (`busy`).
///
/// Observed fields notify only on a real change, except `extras` and `canteenExtras`, which
/// notify on every assignment.
///
/// QML makes one with the installed `FoodScreenServices` (its model services and app model)
/// and starts it with `startWith`.
class FoodSessionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Phase phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool noCanteensOpen READ noCanteensOpen NOTIFY noCanteensOpenChanged)
    Q_PROPERTY(bool celebrate READ celebrate WRITE setCelebrate NOTIFY celebrateChanged)
    Q_PROPERTY(
        bool filterVegetarian READ filterVegetarian WRITE setFilterVegetarian NOTIFY filterVegetarianChanged)
    Q_PROPERTY(bool filterVegan READ filterVegan WRITE setFilterVegan NOTIFY filterVeganChanged)
    Q_PROPERTY(bool filterPriceCap READ filterPriceCap WRITE setFilterPriceCap NOTIFY filterPriceCapChanged)
    Q_PROPERTY(qint64 eligibleCount READ eligibleCount NOTIFY eligibleCountChanged)
    Q_PROPERTY(qint64 swipedVisible READ swipedVisible NOTIFY swipedVisibleChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY deckChanged)
    Q_PROPERTY(Busy busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool startFailed READ startFailed NOTIFY startFailedChanged)

public:
    /// The screen of the flow.
    enum class Phase { groups, swiping, recommendation };
    Q_ENUM(Phase)

    /// The user action that runs now, so the screens can disable it.
    enum class Busy { none, start, decide, newRound, restart };
    Q_ENUM(Busy)

    /// What the model needs besides the app model; empty members take the defaults.
    struct Services
    {
        Feedback *feedback = nullptr; ///< haptics; none: silent. Must outlive the model.
        Clock *clock = nullptr; ///< the poll's clock; none: the system clock. Must outlive the model.
        /// The current position (the program passes LocationService::current); none: unknown.
        std::function<std::optional<MyLocation>()> currentLocation;
        LunchRandom random; ///< the deck's shuffle; none: the system's random source
    };

    /// Seconds between two polls of an open session.
    static constexpr double kPollSeconds = 5;
    /// The waits before the second, third and fourth try of a failed swipe save.
    static constexpr std::array<double, 3> kSwipeRetrySeconds { 1, 2, 4 };

    /// With the installed `FoodScreenServices` when there are any, else the defaults.
    explicit FoodSessionModel(QObject *parent = nullptr);
    explicit FoodSessionModel(Services services, QObject *parent = nullptr);
    ~FoodSessionModel() override;

    // ---- observed state ----

    [[nodiscard]] Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    [[nodiscard]] const std::optional<GroupDTO> &group() const { return m_group; }
    [[nodiscard]] const std::optional<FoodSessionDTO> &session() const { return m_session; }
    [[nodiscard]] const std::optional<FoodSessionExtras> &extras() const { return m_extras; }
    [[nodiscard]] const QList<DishDTO> &dishes() const { return m_dishes; }
    [[nodiscard]] const QHash<QString, CanteenDTO> &canteensById() const { return m_canteensById; }
    [[nodiscard]] const QHash<QString, FoodCanteenExtra> &canteenExtras() const { return m_canteenExtras; }
    [[nodiscard]] const QHash<QString, bool> &compatibleById() const { return m_compatibleById; }
    [[nodiscard]] const QList<DishDTO> &pending() const { return m_pending; }
    [[nodiscard]] qint64 eligibleCount() const { return m_eligibleCount; }
    [[nodiscard]] qint64 swipedVisible() const { return m_swipedVisible; }
    [[nodiscard]] bool filterVegetarian() const { return m_filters.vegetarian; }
    void setFilterVegetarian(bool on);
    [[nodiscard]] bool filterVegan() const { return m_filters.vegan; }
    void setFilterVegan(bool on);
    [[nodiscard]] bool filterPriceCap() const { return m_filters.priceCap; }
    void setFilterPriceCap(bool on);
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] QString errorText() const { return m_error.value_or(QString()); }
    /// The views clear it (none) when the user dismisses it.
    void setError(const std::optional<QString> &error);
    [[nodiscard]] bool noCanteensOpen() const { return m_noCanteensOpen; }
    [[nodiscard]] bool celebrate() const { return m_celebrate; }
    /// The result screen sets it back to false after its confetti.
    void setCelebrate(bool celebrate);
    [[nodiscard]] Busy busy() const { return m_running.isEmpty() ? Busy::none : m_running.last(); }
    /// The last start failed (cleared by the next start and by reset).
    [[nodiscard]] bool startFailed() const { return m_startFailed; }
    [[nodiscard]] AppModel *app() const { return m_app; }

    /// True when the status is exactly "final", "decided", "done" or "closed".
    [[nodiscard]] static bool isClosed(const FoodSessionDTO &session);

    // ---- the session ----

    /// Begins or joins the group's lunch (none: a solo lunch) and shows the deck or, when the
    /// user is done or the session closed, the result. Failures stay inside: `error` and
    /// `startFailed`. Ignored while a start runs.
    QCoro::Task<void> start(std::optional<GroupDTO> group, AppModel &app);
    /// `start` for the screens, detached: "" is a solo lunch, else the group of that id from
    /// the app model's list (the current group when the list no longer has it, as a retry
    /// after the list changed). An unknown id sets `error` and starts nothing; without an app
    /// model nothing happens.
    Q_INVOKABLE void startWith(const QString &groupId);
    /// Fetches the session again and applies it; clears `error` on success. Nothing without a
    /// session or app. Never throws.
    QCoro::Task<void> refresh();
    /// Takes the snapshot as the newest: stores session and extras and celebrates (success
    /// haptic) when it closes the session while the result shows. Never rebuilds or moves on.
    void apply(const FoodSessionSnapshot &snapshot);
    /// A new round's session: apply, stop celebrating, rebuild the deck, swipe, go live.
    void enterRound(const FoodSessionSnapshot &snapshot);
    /// Ends the round now, then refreshes. Ignored while a decide runs.
    QCoro::Task<void> decide();
    /// A new round for the group: the deck again, live on the new session's channel; on
    /// failure live again on the current one. Ignored while a new round is asked for.
    QCoro::Task<void> newRound();
    /// This user's swipes are cleared and the deck comes back; on failure live updates stay
    /// stopped. Ignored while a restart runs.
    QCoro::Task<void> restart();
    /// Tells the server where the group goes; the outcome changes nothing.
    QCoro::Task<void> setDestination(QString canteenId);
    /// Back to the group list: live updates stop, the session goes. The filters, today's
    /// canteens and dishes and the deck counts stay.
    Q_INVOKABLE void reset();

    // ---- the deck ----

    [[nodiscard]] bool isCanteenOpen(const QString &canteenId) const;
    [[nodiscard]] bool isEligible(const DishDTO &dish) const;
    /// The eligible dishes not yet swiped (by the extras' record of the user), newly shuffled.
    void rebuildDeck();
    /// `pending` through the quick filters, computed on each call.
    [[nodiscard]] QList<DishDTO> deck() const;
    /// "N / T" over the deck and the swiped dishes; empty without any.
    [[nodiscard]] QString progressText() const;
    void clearFilters();
    /// Takes the dish (every entry of its id) off the deck, counts it and queues its save;
    /// finishes when nothing is pending any more. A save that fails for good (after its tries)
    /// brings the card back on top and uncounts it, so the vote can be cast again.
    void swipe(const DishDTO &dish, bool like);
    /// Shows the result: waits for every queued save, sends the remaining deck as dislikes,
    /// marks the user done, refreshes and goes live. Only while swiping. When a save failed
    /// for good meanwhile, nothing is sent and the deck shows again: the round stays open.
    QCoro::Task<void> finishSwiping();
    /// While swiping: shows the result, refreshes and goes live.
    QCoro::Task<void> advanceToRecommendation();

    // ---- live updates ----

    /// Listens on "food:session_" + id and polls every kPollSeconds until the session closes.
    /// Stops first, so one handler and one poll exist at most. Nothing without a session.
    void startLive();
    /// Removes the handler and ends the poll; harmless when nothing runs.
    void stopLive();
    /// One message of the channel: follows a new round or refreshes, each in a task of its own.
    void handleRealtime(const QByteArray &data);
    /// Moves to another session (a new round), unless it is the current one.
    QCoro::Task<void> follow(QString sessionId);
    [[nodiscard]] const std::optional<QString> &realtimeChannel() const { return m_realtimeChannel; }
    [[nodiscard]] bool isPolling() const { return m_pollToken.has_value() && m_pollRunning; }
    /// A session request of refresh is in flight (or queued behind one).
    [[nodiscard]] bool isRefreshing() const { return m_refreshRunning; }
    /// Swipe saves are queued or in flight.
    [[nodiscard]] bool isSavingSwipes() const { return m_swipeChainRunning; }

    // ---- result queries ----

    [[nodiscard]] std::optional<QString> emptyReason() const;
    [[nodiscard]] QList<FoodSessionExtras::Liked> likedTogether() const;
    [[nodiscard]] QList<FoodSessionExtras::Member> memberProgress() const;
    /// The user started the session (its creator; without one the group's owner; a solo lunch:
    /// yes). False without a session, app or signed-in user.
    [[nodiscard]] bool isHost() const;
    [[nodiscard]] std::optional<UserDTO> user(const QString &id) const;
    [[nodiscard]] std::optional<DishDTO> dish(const RecommendationOptionDTO &option) const;
    [[nodiscard]] std::optional<CanteenDTO> canteen(const RecommendationOptionDTO &option) const;
    [[nodiscard]] std::optional<FoodSessionExtras::Option> extrasOption(
        const RecommendationOptionDTO &option) const;
    [[nodiscard]] QSet<QString> yesUserIds(const RecommendationOptionDTO &option) const;
    [[nodiscard]] std::optional<LunchWalk> walk(
        const RecommendationOptionDTO &option, const std::optional<MyLocation> &from) const;
    [[nodiscard]] std::optional<QString> hoursText(const RecommendationOptionDTO &option) const;
    [[nodiscard]] std::optional<Destination> destination(const RecommendationOptionDTO &option) const;

Q_SIGNALS:
    void phaseChanged();
    void groupChanged();
    void sessionChanged();
    void extrasChanged();
    void dishesChanged();
    void canteensByIdChanged();
    void canteenExtrasChanged();
    void compatibleByIdChanged();
    void pendingChanged();
    void eligibleCountChanged();
    void swipedVisibleChanged();
    void filterVegetarianChanged();
    void filterVeganChanged();
    void filterPriceCapChanged();
    void isLoadingChanged();
    void errorChanged();
    void noCanteensOpenChanged();
    void celebrateChanged();
    void busyChanged();
    void startFailedChanged();
    /// The deck or the progress text may have changed (pending, filters or swiped count).
    void deckChanged();

private:
    struct PendingSwipe
    {
        QString sessionId;
        DishDTO dish;
        bool like = false;
        QPointer<APIClient> api;
    };

    template <typename T> bool assign(T &field, const T &value, void (FoodSessionModel::*changed)());
    void setGroup(const std::optional<GroupDTO> &group);
    void setSession(const std::optional<FoodSessionDTO> &session);
    void setExtras(const std::optional<FoodSessionExtras> &extras);
    void setPending(const QList<DishDTO> &pending);
    void setEligibleCount(qint64 count);
    void setSwipedVisible(qint64 count);
    void setLoading(bool loading);
    void setNoCanteensOpen(bool none);
    void setStartFailed(bool failed);
    void setFilters(LunchFilters filters);
    [[nodiscard]] bool beginBusy(Busy action);
    void endBusy(Busy action);
    void failWith(const std::exception_ptr &failure);

    /// A fresh sequence number for a snapshot request about to be sent.
    [[nodiscard]] quint64 nextSnapshotSeq() { return ++m_snapshotSeq; }
    /// Applies an answer unless a newer one was applied already; answers whether it did.
    bool applyAnswer(quint64 seq, const FoodSessionSnapshot &snapshot);
    [[nodiscard]] std::optional<NavLonLat> currentPosition() const;
    [[nodiscard]] LunchEligibility eligibility() const;
    [[nodiscard]] LunchResultQueries queries() const;

    QCoro::Task<void> startSession(std::optional<GroupDTO> group, QPointer<AppModel> app);
    QCoro::Task<void> fetchAndApply();
    QCoro::Task<void> replaceRound(Busy action);
    void enqueueSwipe(const DishDTO &dish, bool like);
    QCoro::Task<void> runSwipeChain();
    struct SwipeOutcome
    {
        /// The model went meanwhile (it may be inside its destructor: touch nothing then).
        bool modelGone = false;
        std::exception_ptr failure; ///< the last failure; null once saved
    };
    /// One save with its retries.
    QCoro::Task<SwipeOutcome> saveSwipe(PendingSwipe swipe);
    void swipeFailed(const PendingSwipe &swipe, const std::exception_ptr &failure);
    /// Clears the error unless it tells of a lost swipe (a fetch that worked says nothing of it).
    void clearErrorAfterFetch();
    QCoro::Task<void> pollLoop(CancelToken token);

    Services m_services;
    std::unique_ptr<Clock> m_ownClock;
    QPointer<AppModel> m_screenApp; ///< the installed screens' app model (`startWith`)

    Phase m_phase = Phase::groups;
    std::optional<GroupDTO> m_group;
    std::optional<FoodSessionDTO> m_session;
    std::optional<FoodSessionExtras> m_extras;
    QList<DishDTO> m_dishes;
    QHash<QString, CanteenDTO> m_canteensById;
    QHash<QString, FoodCanteenExtra> m_canteenExtras;
    QHash<QString, bool> m_compatibleById;
    QList<DishDTO> m_pending;
    qint64 m_eligibleCount = 0;
    LunchFilters m_filters;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    /// The error shown tells of a swipe that was not saved: a refresh does not clear it (the
    /// card is back on top, to be cast again); a later saved swipe or the user does.
    bool m_errorIsLostSwipe = false;
    bool m_noCanteensOpen = false;
    bool m_celebrate = false;
    qint64 m_swipedVisible = 0;
    bool m_startFailed = false;
    QList<Busy> m_running; ///< the user actions running now, in the order they began
    QPointer<AppModel> m_app;

    // live updates
    QPointer<RealtimeClient> m_realtime; ///< where the handler is registered
    std::optional<QUuid> m_realtimeToken;
    std::optional<QString> m_realtimeChannel;
    std::optional<CancelToken> m_pollToken;
    bool m_pollRunning = false;
    std::optional<QString> m_following; ///< the session a follow is fetching

    // swipe saves
    QList<PendingSwipe> m_swipeQueue; ///< the head stays until saved or given up
    bool m_swipeChainRunning = false;
    LunchWaitList m_swipesDrained;
    CancelToken m_swipeRetryToken; ///< ends the back-off waits when the model goes
    quint64 m_swipesLost = 0; ///< saves given up so far (a finish compares before and after)

    // refreshes and snapshot order
    quint64 m_refreshAsked = 0;
    quint64 m_refreshDone = 0;
    bool m_refreshRunning = false;
    LunchWaitList m_refreshWaiters;
    quint64 m_snapshotSeq = 0;
    quint64 m_appliedSeq = 0;
};

} // namespace qvn
