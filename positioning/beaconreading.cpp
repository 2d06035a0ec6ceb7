// SPDX-License-Identifier: MIT
#include "positioning/beaconreading.h"

#include <QHashFunctions>
#include <nlohmann/json.hpp>

namespace qvn {

// Builds a beacon reading's key from its two numbers, converts readings to and from JSON, and
// hashes them in agreement with their equality.
BeaconReading::BeaconReading(int major, int minor, double rssi)
    : key(makeKey(major, minor))
    , rssi(rssi)
{
}

QString BeaconReading::makeKey(int major, int minor)
{
    // The separator keeps pairs apart that would otherwise read alike: 1 and 23 give "1:23", 12
    // and 3 give "12:3".
    return QString::number(major) + QLatin1Char(':') + QString::number(minor);
}

nlohmann::json BeaconReading::toJson() const
{
    return { { "key", key.toStdString() }, { "rssi", rssi } };
}

std::optional<BeaconReading> BeaconReading::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto key = json.find("key");
    const auto rssi = json.find("rssi");
    // The types are checked first because `get` throws on a mismatch. A whole number such as -70
    // passes too, and the key's text is taken without checking its form.
    if (key == json.end() || rssi == json.end() || !key->is_string() || !rssi->is_number())
        return std::nullopt;
    return BeaconReading(QString::fromStdString(key->get<std::string>()), rssi->get<double>());
}

size_t qHash(const BeaconReading &reading, size_t seed) noexcept
{
    // -0.0 == 0.0 but their bit patterns differ; hash the canonical zero.
    const double strength = reading.rssi == 0.0 ? 0.0 : reading.rssi;
    return qHashMulti(seed, reading.key, strength);
}

} // namespace qvn
