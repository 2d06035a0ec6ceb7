// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/positionestimate.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace qvn {

/// Where a fused estimate came from: "ble" (beacon scan only), "fused" (scan with fresh
/// motion, barometer or GPS input, a GPS fix blended indoors, or riding a lift), "gps"
/// (outdoor GPS output).
enum class FusionSource { Ble, Fused, Gps };
/// "indoor" or "outdoor".
enum class FusionEnvironment { Indoor, Outdoor };

[[nodiscard]] QString fusionSourceName(FusionSource source);
/// Nothing for any text but the three raw values (case-sensitive).
[[nodiscard]] std::optional<FusionSource> fusionSourceFromName(const QString &name);
[[nodiscard]] QString fusionEnvironmentName(FusionEnvironment environment);
[[nodiscard]] std::optional<FusionEnvironment> fusionEnvironmentFromName(const QString &name);

/// One output of the fusion engine. Positions in metres east (x) / north (y) of the engine's
/// origin (the bundle's, or without a bundle the first GPS fix); times in seconds on the
/// engine's clock. A plain value; safe to copy between threads.
struct FusedEstimate
{
    double x = 0;
    double y = 0;
    double lon = 0;
    double lat = 0;
    std::optional<QString> levelId; ///< shown level; nothing for GPS output or before a level is chosen
    std::optional<QString> building; ///< bundle's building code; nothing for GPS output
    double levelProbability = 0;
    double spreadM = 0; ///< spread of the measurement behind this output, metres
    double accuracyM = 0; ///< reported accuracy, metres (≥ 1.5 indoors, ≥ 3 for GPS)
    std::optional<double> heading; ///< degrees in [0, 360): compass, else course, else nothing
    double speedMps = 0; ///< 0 while stationary
    bool stationary = false;
    FusionSource source = FusionSource::Ble;
    double t = 0; ///< time of the input that produced this output
    std::optional<PositionEstimate> raw; ///< the scan's localizer estimate; nothing for GPS output
    bool inLift = false;
    FusionEnvironment environment = FusionEnvironment::Indoor;
    std::optional<QString> nearBuilding; ///< GPS output only: building when the fix lay within 40 m

    /// JSON object with the field names as keys; absent optionals are null; `source` and
    /// `environment` as their raw values.
    [[nodiscard]] nlohmann::json toJson() const;

    friend bool operator==(const FusedEstimate &, const FusedEstimate &) = default;
};

} // namespace qvn
