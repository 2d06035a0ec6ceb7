// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace qvn {

/// A user's claim of where a beacon hangs. Only sent, never read.
struct BeaconPlacement
{
    /// How the point was found.
    enum class Method {
        arkitLidar, ///< camera, depth-sensor hit: "arkit_lidar"
        arkitPlane, ///< camera, detected plane: "arkit_plane"
        manual, ///< tapped on the map: "manual"
    };

    QString key; ///< "major:minor"
    QString levelId;
    double lon = 0; ///< degrees
    double lat = 0;
    std::optional<double> x; ///< campus local frame, metres
    std::optional<double> y;
    std::optional<double> z; ///< height above the floor, metres
    std::optional<QString> building;
    Method method = Method::manual;
    std::optional<double> peakRssi; ///< strongest signal heard for this beacon, dBm
    std::optional<double> distanceToPeakM; ///< placed point to where that peak was heard
    double arAlignmentQuality = 0; ///< 0 (none) … 1
    std::optional<qint64> arAnchorCount;
    std::optional<double> alignmentRmsM;
    std::optional<QString> sessionId;

    /// The placement body. Always "key", "level_id", "lon", "lat" (unrounded), "method",
    /// "ar_alignment_quality" (at most 1, 2 decimals; negative or NaN sends 0), "peak_rssi"
    /// (1 decimal) and "distance_to_peak_m" (2 decimals), those two null when absent; then,
    /// only when present, "x", "y", "z" (2 decimals), "building", "ar_anchor_count",
    /// "alignment_rms_m" (2 decimals), "session_id".
    [[nodiscard]] QJsonObject jsonObject() const;
};

[[nodiscard]] QString beaconPlacementMethodText(BeaconPlacement::Method method);
/// The method named exactly by `text`; none for any other text.
[[nodiscard]] std::optional<BeaconPlacement::Method> beaconPlacementMethodFromText(const QString &text);

} // namespace qvn
