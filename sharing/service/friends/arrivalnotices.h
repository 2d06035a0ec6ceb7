// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/profilerecords.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace qvn {

/// A local notification's text.
struct ArrivalNotice
{
    QString title;
    QString body;
    friend bool operator==(const ArrivalNotice &, const ArrivalNotice &) = default;
};

/// Which friends' arrivals on campus are announced: a record counts when it is fresh (less than
/// 900 s old), stamped by its sender, and at least 3600 s after the last counted arrival of the
/// same friend, so the copy of one record that comes over both the relay and the inbox, or a
/// replay, is announced once. An arrival that counts is remembered even when notifications are
/// off, so switching them on does not announce it late. Never cleared; one entry per friend.
/// A plain value; not thread-safe.
class ArrivalNotices
{
public:
    static constexpr qint64 kFreshForMs = 900'000;
    static constexpr qint64 kQuietForMs = 3'600'000;

    /// Whether the arrival of `userId` at `time` counts at `now`; one that counts is remembered.
    /// `stamped` false (the record carried no time of its own): never counts, since nothing
    /// tells a replay from a new arrival.
    bool admit(const QString &userId, const QDateTime &time, bool stamped, const QDateTime &now);

    /// "<name> arrived on campus" / "Now at <building>" (empty without a building). The name is
    /// the user's shown name, "A friend" when the sender is unknown.
    [[nodiscard]] static ArrivalNotice notice(
        const std::optional<UserDTO> &sender, const std::optional<QString> &building);

private:
    QHash<QString, QDateTime> m_counted;
};

} // namespace qvn
