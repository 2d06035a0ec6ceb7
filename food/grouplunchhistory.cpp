// SPDX-License-Identifier: MIT
#include "food/grouplunchhistory.h"

#include "food/lunchdaylabel.h"
#include "platform/clock/systemclock.h"

#include <QPointer>

namespace qvn {

namespace {

/// The outcomes of a prefetch's children, shared with them so they may finish after the
/// history is gone.
struct PrefetchOutcomes
{
    struct Outcome
    {
        QString groupId;
        std::optional<QList<FoodLunchDTO>> lunches; ///< nothing: the request failed
    };
    QList<Outcome> inFinishingOrder;
};

// Appends an outcome on failure as well as on success, since prefetch needs an entry for every
// group to take it off the in-flight set. The id is taken by value so that the coroutine keeps its
// own copy while suspended.
QCoro::Task<void> fetchLatest(QString groupId, APIClient &api, std::shared_ptr<PrefetchOutcomes> outcomes)
{
    std::optional<QList<FoodLunchDTO>> lunches;
    try {
        lunches = co_await api.lunchHistory(groupId, 1);
    } catch (...) {
        // dropped: the group keeps no depth and is tried again later
    }
    outcomes->inFinishingOrder.append({ groupId, std::move(lunches) });
}

} // namespace

GroupLunchHistory::GroupLunchHistory(QObject *parent)
    : GroupLunchHistory(DaySource {}, parent)
{
}

GroupLunchHistory::GroupLunchHistory(DaySource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    if (!m_source.clock) {
        // The fallback clock is owned here, so the plain pointer in the source stays valid as long
        // as the history.
        m_systemClock = std::make_unique<SystemClock>();
        m_source.clock = m_systemClock.get();
    }
    if (!m_source.zone)
        m_source.zone = [] { return QTimeZone::systemTimeZone(); };
    if (!m_source.locale)
        m_source.locale = [] { return QLocale::system(); };
}

GroupLunchHistory::~GroupLunchHistory() = default;

// The list and its depth are both in place before the signal, so a slot never sees one without the
// other.
void GroupLunchHistory::store(const QString &groupId, QList<FoodLunchDTO> lunches, int depth)
{
    m_byGroup.insert(groupId, std::move(lunches));
    m_depth.insert(groupId, depth);
    Q_EMIT byGroupChanged();
}

QCoro::Task<void> GroupLunchHistory::load(QString groupId, int limit, bool force, APIClient &api)
{
    const auto known = m_depth.constFind(groupId);
    // Depth is the limit that was asked for, not the number of lunches received: after a load with
    // limit 10 that brought 3, a request for 10 fetches nothing, while one for 20 does. A forced
    // load with a smaller limit replaces the longer list and lowers the depth.
    const bool fetch = force || (known != m_depth.cend() ? *known < limit : limit >= 1);
    if (!fetch || m_inflight.contains(groupId))
        co_return;
    // Marked before the first suspension, so a second call for the same group returns at once,
    // even a forced one.
    m_inflight.insert(groupId);
    QPointer<GroupLunchHistory> self(this);
    std::optional<QList<FoodLunchDTO>> lunches;
    try {
        lunches = co_await api.lunchHistory(groupId, limit);
    } catch (...) {
        // dropped: the screens keep what they showed
    }
    if (!self)
        co_return;
    // Cleared after a failure too, otherwise the group could not be loaded again.
    m_inflight.remove(groupId);
    if (lunches)
        store(groupId, std::move(*lunches), limit);
}

QCoro::Task<void> GroupLunchHistory::prefetch(QList<QString> groupIds, APIClient &api)
{
    QList<QString> selected;
    for (const QString &id : groupIds) {
        // The last test drops repeated ids: "a", "a", "b" sends two requests.
        if (!m_depth.contains(id) && !m_inflight.contains(id) && !selected.contains(id))
            selected.append(id);
    }
    if (selected.isEmpty())
        co_return;
    // The whole selection is marked before any request starts, so an overlapping load or prefetch
    // skips these groups.
    for (const QString &id : selected)
        m_inflight.insert(id);
    QPointer<GroupLunchHistory> self(this);
    // Each child starts its request at once (tasks start eagerly); awaiting them one after the
    // other then waits for the last without holding any back.
    auto outcomes = std::make_shared<PrefetchOutcomes>();
    std::vector<QCoro::Task<void>> children;
    children.reserve(size_t(selected.size()));
    for (const QString &id : selected)
        children.push_back(fetchLatest(id, api, outcomes));
    for (auto &child : children)
        co_await std::move(child);
    if (!self)
        co_return;
    // A group that answered early stays in flight until the slowest one is done. Each success
    // emits its own change signal, and groups later in the list still count as in flight at that
    // moment.
    for (PrefetchOutcomes::Outcome &outcome : outcomes->inFinishingOrder) {
        m_inflight.remove(outcome.groupId);
        if (outcome.lunches)
            store(outcome.groupId, std::move(*outcome.lunches), 1);
    }
}

// An unknown group gives an empty list.
QList<FoodLunchDTO> GroupLunchHistory::decidedLunches(const QString &groupId) const
{
    return decidedOnly(m_byGroup.value(groupId));
}

QList<FoodLunchDTO> GroupLunchHistory::decidedOnly(const QList<FoodLunchDTO> &lunches)
{
    QList<FoodLunchDTO> decided;
    for (const FoodLunchDTO &lunch : lunches) {
        if (lunch.result && lunch.result->canteenName && !lunch.result->canteenName->isEmpty())
            decided.append(lunch);
    }
    return decided;
}

// The clock, zone and locale are asked at each call, so the label follows the present and is not
// stored.
std::optional<QString> GroupLunchHistory::dayLabel(const FoodLunchDTO &lunch) const
{
    return lunchDayLabel(lunch, m_source.clock->now(), m_source.zone(), m_source.locale());
}

} // namespace qvn

#include "moc_grouplunchhistory.cpp"
