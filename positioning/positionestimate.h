// SPDX-License-Identifier: MIT
#pragma once

#include <QMetaType>
#include <QString>
#include <QtCore/qobjectdefs.h>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace qvn {

/// The fingerprint localizer's answer for one beacon window, carried inside fused
/// estimates and published by the position provider. A plain value; safe to copy
/// between threads. A gadget, so a QVariant holding one shows its fields as properties
/// (named as the members) to QML and other meta-object readers.
struct PositionEstimate
{
    Q_GADGET
    Q_PROPERTY(QString levelId MEMBER levelId)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(double lon MEMBER lon)
    Q_PROPERTY(double lat MEMBER lat)
    Q_PROPERTY(double levelProbability MEMBER levelProbability)
    Q_PROPERTY(double spreadM MEMBER spreadM)
    Q_PROPERTY(QString building MEMBER building)

public:
    /// Level the estimate lies on, as the bundle's level list names it; when the bundle
    /// names no level for the chosen slot, "<building>.<slot>".
    QString levelId;
    double x = 0; ///< metres east of the bundle frame's origin
    double y = 0; ///< metres north of the bundle frame's origin
    double lon = 0; ///< degrees, from (x, y) through the bundle's LocalFrame
    double lat = 0; ///< degrees
    double levelProbability = 0; ///< share of the belief on the chosen level, 0…1
    double spreadM = 0; ///< belief spread around (x, y), metres; 0 when none can be formed
    QString building; ///< building code of the bundle

    /// JSON object with the field names as keys ("levelId", "x", …, "building").
    [[nodiscard]] nlohmann::json toJson() const;
    /// All eight keys required with the right types; nothing otherwise.
    [[nodiscard]] static std::optional<PositionEstimate> fromJson(const nlohmann::json &json);

    friend bool operator==(const PositionEstimate &, const PositionEstimate &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::PositionEstimate)
