// SPDX-License-Identifier: MIT
#pragma once

#include "positioning/positionestimate.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtCore/qobjectdefs.h>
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
///
/// A gadget for QML and other meta-object readers: every member is a property of the same
/// name; absent optionals read as an invalid QVariant, `raw` as a PositionEstimate,
/// `source` and `environment` as their raw values ("fused", "indoor", …).
struct FusedEstimate
{
    Q_GADGET
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double lon MEMBER lon)
    Q_PROPERTY(double lat MEMBER lat)
    Q_PROPERTY(QVariant levelId READ levelIdValue)
    Q_PROPERTY(QVariant building READ buildingValue)
    Q_PROPERTY(double levelProbability MEMBER levelProbability)
    Q_PROPERTY(double spreadM MEMBER spreadM)
    Q_PROPERTY(double accuracyM MEMBER accuracyM)
    Q_PROPERTY(QVariant heading READ headingValue)
    Q_PROPERTY(double speedMps MEMBER speedMps)
    Q_PROPERTY(bool stationary MEMBER stationary)
    Q_PROPERTY(QString source READ sourceName)
    Q_PROPERTY(double t MEMBER t)
    Q_PROPERTY(QVariant raw READ rawValue)
    Q_PROPERTY(bool inLift MEMBER inLift)
    Q_PROPERTY(QString environment READ environmentName)
    Q_PROPERTY(QVariant nearBuilding READ nearBuildingValue)

public:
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

    // The property readers of the optional and enumerated members.
    [[nodiscard]] QVariant levelIdValue() const;
    [[nodiscard]] QVariant buildingValue() const;
    [[nodiscard]] QVariant headingValue() const;
    [[nodiscard]] QVariant rawValue() const;
    [[nodiscard]] QVariant nearBuildingValue() const;
    [[nodiscard]] QString sourceName() const { return fusionSourceName(source); }
    [[nodiscard]] QString environmentName() const { return fusionEnvironmentName(environment); }

    friend bool operator==(const FusedEstimate &, const FusedEstimate &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::FusedEstimate)
