// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qvn {

// Paths and error texts of the beacon hunt's server calls, apart from any transport so they
// are checked without a server.

using BeaconQueryItem = std::pair<QString, std::optional<QString>>;

/// "?" and the items with a value, sorted by name (equal names keep their order), each name
/// and value percent-encoded as a query component and joined by "&"; empty when no item has a
/// value.
[[nodiscard]] QString beaconQueryString(QList<BeaconQueryItem> items);

/// "/api/beacons/hunt" with its query: "lon" and "lat" with exactly seven decimals (whatever
/// the locale), "level" and "building" as given, "limit" always; absent values are left out,
/// each on its own.
[[nodiscard]] QString beaconHuntPath(std::optional<double> lon, std::optional<double> lat,
    std::optional<QString> level, std::optional<QString> building, qint64 limit);

/// "/api/beacons/leaderboard?period=" and the period.
[[nodiscard]] QString beaconLeaderboardPath(const QString &period);

/// The detail of a failed answer: a JSON object's "detail" member (a text as it is, any other
/// value as its compact JSON); otherwise the bytes as UTF-8, or empty when they are not
/// valid UTF-8.
[[nodiscard]] QString beaconErrorDetail(const QByteArray &body);

} // namespace qvn
