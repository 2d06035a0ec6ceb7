// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/friendlocation.h"
#include "guidance/friendglide.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace qvn {

/// The friends' positions the sharing service holds: each friend's latest accepted fix
/// (`locations`), the positions screens draw while markers glide to new fixes (`display`, one
/// entry per friend in `locations`), the running glides, and when each friend's last fix was
/// applied (it sets the next glide's length). The caller runs `glideStep` every 0.16 s while
/// `hasGlides()`. Times come from the caller's clock. A plain value; not thread-safe.
class FriendBoard
{
public:
    /// A fix is stale once its time stamp lies more than this before now.
    static constexpr qint64 kStaleAfterMs = 900'000;

    /// Takes `fix` at `now` unless the held fix of that friend is later (an equal time is taken
    /// and plans a new glide). A taken fix becomes the friend's location; the marker glides from
    /// where it is drawn when `FriendGlide::plan` gives a glide, else it jumps. False when refused.
    bool accept(const FriendLocation &fix, const QDateTime &now);
    /// One animation pass at `now`: each gliding marker moves along its glide (keeping the rest
    /// of the friend's location), a finished glide puts the marker on its fix and ends, a glide
    /// of a friend no longer held ends. True when `display` changed.
    bool glideStep(const QDateTime &now);
    /// Drops every friend whose fix is stale at `now`; the ids dropped, sorted.
    QStringList pruneStale(const QDateTime &now);
    /// Drops the friend's location, marker, glide and receipt time; false when none was held.
    bool remove(const QString &userId);
    void clear();

    [[nodiscard]] const QHash<QString, FriendLocation> &locations() const { return m_locations; }
    [[nodiscard]] const QHash<QString, FriendLocation> &display() const { return m_display; }
    [[nodiscard]] bool hasGlides() const { return !m_glides.isEmpty(); }

private:
    QHash<QString, FriendLocation> m_locations;
    QHash<QString, FriendLocation> m_display;
    QHash<QString, FriendGlide> m_glides;
    QHash<QString, double> m_lastReceived; ///< seconds since 1970
};

} // namespace qvn
