// SPDX-License-Identifier: MIT
#pragma once

#include "core/friendlocationsource.h"
#include "guidance/fixtrace.h"
#include "platform/clock/clock.h"

#include <QStringList>
#include <QUrl>
#include <optional>

namespace qvn {

class AppModel;

/// Demo friends that walk: until location sharing receives real positions, the signed-in
/// user's friends, in order, walk the campus generator's walks `traces/friend-<n>.ndjson` (n
/// from 1, fix-trace format, guidance/fixtrace.h) of the campus folder given, on the injected
/// clock: friend n is at walk n's latest fix for the time since this source was made, holds the
/// last fix for one step and then starts the walk again. Each position is stamped with the clock's current
/// time (a friend's phone sending live), carries the fix's level and accuracy, and the building named in the
/// level id ("QHV.HG.1" -> "HG"); outdoors it has neither.
///
/// Friends beyond the highest walk number in the folder have no position. A walk that is
/// missing below that number, or does not read, gives its friend no position; that is logged
/// once, when the folder is read (at construction). `friendDisplay` equals `friendLocations`:
/// the walks are dense, there is nothing to glide.
///
/// Main thread only. The clock must outlive this object; pending clock calls are cancelled on
/// destruction. Positions change once a second (`changed` fires only when they did).
class DemoFriendLocations final : public FriendLocationSource
{
    Q_OBJECT

public:
    static constexpr double stepSeconds = 1;

    DemoFriendLocations(Clock &clock, const QString &campusDir, QObject *parent = nullptr);
    ~DemoFriendLocations() override;

    /// Whether the program shows demo friends in place of the sharing service's: only when
    /// asked for (`--demo-friends`) and only against a server on this machine, a development
    /// server whose friends are its demo users. A real server's friends are people; a made-up
    /// walk must never be shown as where they are.
    [[nodiscard]] static bool wanted(bool asked, const QUrl &apiBase);

    [[nodiscard]] QHash<QString, FriendLocation> friendLocations() const override { return m_locations; }
    [[nodiscard]] QHash<QString, FriendLocation> friendDisplay() const override { return m_locations; }

    /// The friends' user ids in the app's order; the first walks walk 1.
    void setFriendIds(const QStringList &userIds);
    /// Follows the signed-in user's friends from now on (the app model must outlive this
    /// object or be destroyed first; the connection ends with either).
    void watch(const AppModel &app);

    /// How many walks the folder numbers (the highest n found), read or not.
    [[nodiscard]] int walkCount() const { return int(m_walks.size()); }

private:
    struct Walk
    {
        QList<TraceFix> fixes; ///< in time order, at least one
        double duration = 0; ///< seconds from the first fix to the last
    };

    void loadWalks(const QString &campusDir);
    void schedule();
    void update();
    [[nodiscard]] std::optional<FriendLocation> locationOf(const QString &userId, qsizetype index) const;

    Clock &m_clock;
    double m_startedAt = 0;
    QList<std::optional<Walk>> m_walks; ///< index n - 1; none: missing or unreadable
    QStringList m_friendIds;
    QHash<QString, FriendLocation> m_locations;
    std::optional<Clock::Token> m_pending;
};

} // namespace qvn
