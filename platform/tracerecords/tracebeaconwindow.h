// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qvn {

/// A "beacons" record of a sensor trace: one beacon window of 1 s ending at "t", read as far
/// as it goes (checking what a window must have is the caller's policy):
///   {"type":"beacons","t":…,"readings":[{"key":"101:3","rssi":-71},…],
///    "truth":{"x":…,"y":…,"lon":…,"lat":…,"levelId":"QHV.HG.E","room":"QHV.HG.E.C"},
///    "activity":"walk"}
/// readings: the beacons heard, strongest first, "key" = "major:minor", "rssi" in dBm.
/// truth: where the phone really was at "t" (x/y in the header's campus frame, "levelId" "OUT"
/// outdoors). activity: "stand", "walk", "stairs", "lift" or "outdoor" (scenario traces).
struct TraceBeaconWindow
{
    struct Reading
    {
        std::optional<QString> key; ///< only when it is text
        std::optional<double> rssi; ///< only when a number

        /// (major, minor) of a key "major:minor" with whole numbers 0…65535; nothing otherwise.
        [[nodiscard]] std::optional<std::pair<int, int>> majorMinor() const;
    };
    struct Truth
    {
        std::optional<double> x, y, lon, lat; ///< each only when a number
        std::optional<QString> levelId; ///< only when it is text
        QString room;
    };

    std::optional<double> t; ///< only when a number
    std::optional<QList<Reading>> readings; ///< only when an array
    Truth truth; ///< all absent when there is no "truth" object
    QString activity;

    /// The members of a "beacons" record's object (its "type" is not checked).
    [[nodiscard]] static TraceBeaconWindow from(const QJsonObject &record);
};

} // namespace qvn
