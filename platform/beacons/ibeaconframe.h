// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QUuid>
#include <optional>

namespace qvn {

/// The iBeacon advertisement: Apple manufacturer data (company id 0x004C) whose payload is
/// 0x02 0x15, a 16-byte proximity UUID, major and minor (big-endian 16 bit each) and the
/// calibrated strength at one metre (signed byte, dBm). Pure functions; any thread.
struct IBeaconFrame
{
    static constexpr quint16 kAppleCompanyId = 0x004C;

    QUuid uuid;
    int major = 0;
    int minor = 0;
    int measuredPower = 0; ///< dBm at 1 m

    /// Decodes the manufacturer-data payload (the bytes after the company id). Nothing when it
    /// is not an iBeacon frame (wrong type or length).
    [[nodiscard]] static std::optional<IBeaconFrame> decode(const QByteArray &payload);
    /// The payload `decode` reads (for tests and simulated advertisers).
    [[nodiscard]] QByteArray encode() const;

    /// Distance estimate in metres from a strength reading and the calibrated one-metre
    /// strength (log-distance model, exponent 2); negative when either is unusable.
    [[nodiscard]] static double estimateDistance(int rssi, int measuredPower);

    friend bool operator==(const IBeaconFrame &, const IBeaconFrame &) = default;
};

} // namespace qvn
