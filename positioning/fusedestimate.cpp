// SPDX-License-Identifier: MIT
#include "positioning/fusedestimate.h"

#include "core/types/optionalvariant.h"

#include <nlohmann/json.hpp>

namespace qvn {

namespace {

// Converts fused estimates for readers outside C++ code: QVariants for the meta-object properties
// and one JSON object from toJson(). The name functions hold the enum spellings, and both the
// properties and the JSON go through them, so the two outputs agree.
nlohmann::json optionalText(const std::optional<QString> &text)
{
    return text ? nlohmann::json(text->toStdString()) : nlohmann::json(nullptr);
}

} // namespace

QVariant FusedEstimate::levelIdValue() const
{
    return optionalVariant(levelId);
}

QVariant FusedEstimate::buildingValue() const
{
    return optionalVariant(building);
}

QVariant FusedEstimate::headingValue() const
{
    return optionalVariant(heading);
}

QVariant FusedEstimate::rawValue() const
{
    return optionalVariant(raw);
}

QVariant FusedEstimate::nearBuildingValue() const
{
    return optionalVariant(nearBuilding);
}

QString fusionSourceName(FusionSource source)
{
    switch (source) {
    case FusionSource::Ble:
        return QStringLiteral("ble");
    case FusionSource::Fused:
        return QStringLiteral("fused");
    case FusionSource::Gps:
        return QStringLiteral("gps");
    }
    // Reached only by a value outside the enumerators; it gives a null string.
    return {};
}

std::optional<FusionSource> fusionSourceFromName(const QString &name)
{
    // Matching against fusionSourceName() keeps both directions in step. A new source must be
    // added to this list as well as to that switch, or its name will not parse.
    for (FusionSource s : { FusionSource::Ble, FusionSource::Fused, FusionSource::Gps }) {
        if (fusionSourceName(s) == name)
            return s;
    }
    return std::nullopt;
}

QString fusionEnvironmentName(FusionEnvironment environment)
{
    // Any value other than Indoor reads as outdoor.
    return environment == FusionEnvironment::Indoor ? QStringLiteral("indoor") : QStringLiteral("outdoor");
}

std::optional<FusionEnvironment> fusionEnvironmentFromName(const QString &name)
{
    if (name == QLatin1String("indoor"))
        return FusionEnvironment::Indoor;
    if (name == QLatin1String("outdoor"))
        return FusionEnvironment::Outdoor;
    return std::nullopt;
}

nlohmann::json FusedEstimate::toJson() const
{
    nlohmann::json j = nlohmann::json::object();
    j["x"] = x;
    j["y"] = y;
    j["lon"] = lon;
    j["lat"] = lat;
    j["levelId"] = optionalText(levelId);
    j["building"] = optionalText(building);
    j["levelProbability"] = levelProbability;
    j["spreadM"] = spreadM;
    j["accuracyM"] = accuracyM;
    // The test is on the optional, not the number: a heading of 0 (north) is written as 0, and a
    // missing one as null.
    j["heading"] = heading ? nlohmann::json(*heading) : nlohmann::json(nullptr);
    j["speedMps"] = speedMps;
    j["stationary"] = stationary;
    j["source"] = fusionSourceName(source).toStdString();
    j["t"] = t;
    // A present raw estimate becomes a nested object with its own keys.
    j["raw"] = raw ? raw->toJson() : nlohmann::json(nullptr);
    j["inLift"] = inLift;
    j["environment"] = fusionEnvironmentName(environment).toStdString();
    j["nearBuilding"] = optionalText(nearBuilding);
    return j;
}

} // namespace qvn

#include "moc_fusedestimate.cpp"
