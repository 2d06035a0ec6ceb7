// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace qvn {

/// One ranged beacon: its identity and the received strength.
/// A plain value; safe to copy between threads.
struct BeaconReading
{
    /// Beacon identity "major:minor", both plain decimal without leading zeros ("12:345").
    /// The proximity UUID is not part of it: every campus beacon shares one.
    QString key;
    /// Received strength in dBm. A real reading is negative; 0 or above carries no
    /// measurement and the localizer ignores it.
    double rssi = 0;

    BeaconReading() = default;
    BeaconReading(QString key, double rssi)
        : key(std::move(key))
        , rssi(rssi)
    {
    }
    /// Builds the key from the two beacon numbers.
    BeaconReading(int major, int minor, double rssi);

    /// The key text for a major/minor pair.
    [[nodiscard]] static QString makeKey(int major, int minor);

    /// JSON object {"key", "rssi"}.
    [[nodiscard]] nlohmann::json toJson() const;
    /// Both keys required ("key" a string, "rssi" a number); nothing otherwise.
    [[nodiscard]] static std::optional<BeaconReading> fromJson(const nlohmann::json &json);

    friend bool operator==(const BeaconReading &, const BeaconReading &) = default;
};

/// Hash over key and strength; +0 and -0 (equal readings) hash alike.
[[nodiscard]] size_t qHash(const BeaconReading &reading, size_t seed = 0) noexcept;

} // namespace qvn

template <> struct std::hash<qvn::BeaconReading>
{
    size_t operator()(const qvn::BeaconReading &reading) const noexcept { return qvn::qHash(reading); }
};
