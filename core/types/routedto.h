// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// One leg of a route: a stretch on one level (or outdoors) walked the same way.
struct RouteLegDTO
{
    std::optional<QString> levelId; ///< absent outdoors
    QList<QList<double>> coords; ///< each entry [longitude, latitude] in degrees
    QString kind;
    bool verified = false;
    /// Route edge identifiers along the leg; an absent entry marks a stretch off the graph.
    std::optional<QList<std::optional<QString>>> edgeIds;
    std::optional<QString> unitFrom;
    std::optional<QString> unitTo;
    std::optional<int> shaft;

    friend bool operator==(const RouteLegDTO &, const RouteLegDTO &) = default;
};

/// One instruction of a route.
struct RouteStepDTO
{
    QString text;
    std::optional<QString> levelId;
    std::optional<double> distanceM; ///< metres
    std::optional<QString> icon;
    std::optional<double> startM; ///< distance along the route where the step begins, metres

    friend bool operator==(const RouteStepDTO &, const RouteStepDTO &) = default;
};

/// A planned route: the server's route answer and the route built on the phone alike.
struct RouteDTO
{
    QList<RouteLegDTO> legs;
    QList<RouteStepDTO> steps;
    double distanceM = 0; ///< metres
    double durationS = 0; ///< seconds
    QList<QString> warnings;
    std::optional<double> minConfidence;
    std::optional<double> lowConfidenceM;
    std::optional<bool> accessOk;
    std::optional<int> accessTier;

    friend bool operator==(const RouteDTO &, const RouteDTO &) = default;
};

} // namespace qvn
