// SPDX-License-Identifier: MIT
#pragma once

#include "core/apiclient.h"
#include "core/types/lunchrecords.h"
#include "platform/clock/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace qvn {

/// The past lunches of the user's groups, for the group and socials screens: a group's list
/// loaded to a requested depth, the latest lunch of many groups at once, the decided lunches
/// and each lunch's day label.
///
/// Main thread only; owned by the screen that creates it (it may be destroyed while requests
/// run: they finish and their answers are dropped). Failures are dropped silently: the screens
/// keep what `byGroup` held, and the group may be tried again.
class GroupLunchHistory : public QObject
{
    Q_OBJECT
public:
    /// Where the day labels get the present from; empty members mean the system's clock,
    /// time zone and locale.
    struct DaySource
    {
        const Clock *clock = nullptr; ///< must outlive the history
        std::function<QTimeZone()> zone;
        std::function<QLocale()> locale;
    };

    explicit GroupLunchHistory(QObject *parent = nullptr);
    explicit GroupLunchHistory(DaySource source, QObject *parent = nullptr);
    ~GroupLunchHistory() override;

    /// Each loaded group's lunches in the server's order. Changes emit byGroupChanged.
    [[nodiscard]] const QHash<QString, QList<FoodLunchDTO>> &byGroup() const { return m_byGroup; }
    /// The limit asked for by the group's last successful load (1 after a prefetch).
    [[nodiscard]] const QHash<QString, int> &depth() const { return m_depth; }
    /// Groups whose request is running.
    [[nodiscard]] const QSet<QString> &inflight() const { return m_inflight; }

    /// Fetches the group's lunches unless it is in flight or, without `force`, already loaded
    /// to at least `limit` (no entry: only a limit of at least 1 fetches). On success replaces
    /// the group's list and records `limit` as its depth (the request sends it clamped to
    /// 1…50). Completes once the answer is applied or dropped; never throws.
    QCoro::Task<void> load(QString groupId, int limit, bool force, APIClient &api);
    /// Fetches the latest lunch of every given group that has no depth and is not in flight,
    /// all at once; when all have finished, applies them in the order they finished (depth 1
    /// for each success; a failed group keeps no depth). Never throws.
    QCoro::Task<void> prefetch(QList<QString> groupIds, APIClient &api);

    /// The group's lunches whose result names a canteen (present, not empty), in order.
    [[nodiscard]] QList<FoodLunchDTO> decidedLunches(const QString &groupId) const;
    /// The rule of decidedLunches over any list.
    [[nodiscard]] static QList<FoodLunchDTO> decidedOnly(const QList<FoodLunchDTO> &lunches);
    /// The lunch's day label from the day source (see lunchDayLabel).
    [[nodiscard]] std::optional<QString> dayLabel(const FoodLunchDTO &lunch) const;

Q_SIGNALS:
    void byGroupChanged();

private:
    void store(const QString &groupId, QList<FoodLunchDTO> lunches, int depth);

    DaySource m_source;
    std::unique_ptr<Clock> m_systemClock; ///< when no clock was given
    QHash<QString, QList<FoodLunchDTO>> m_byGroup;
    QHash<QString, int> m_depth;
    QSet<QString> m_inflight;
};

} // namespace qvn
