// SPDX-License-Identifier: MIT
#include "positioning/positionestimate.h"

#include <array>
#include <nlohmann/json.hpp>

namespace qvn {

// Converts a position estimate to a JSON object and back. `fromJson` checks that all eight keys
// written by `toJson` are present with the right type before it reads any, so a malformed object
// gives nullopt rather than an exception or a half-filled estimate.
nlohmann::json PositionEstimate::toJson() const
{
    return { { "levelId", levelId.toStdString() }, { "x", x }, { "y", y }, { "lon", lon }, { "lat", lat },
        { "levelProbability", levelProbability }, { "spreadM", spreadM },
        { "building", building.toStdString() } };
}

std::optional<PositionEstimate> PositionEstimate::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    static constexpr std::array<const char *, 6> numberKeys { "x", "y", "lon", "lat", "levelProbability",
        "spreadM" };
    for (const char *key : { "levelId", "building" }) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string())
            return std::nullopt;
    }
    // Integers pass as well, so an "x" of 3 reads as 3.0, but null does not. nlohmann writes NaN
    // and infinity as null, so an estimate holding one is rejected after a trip through text.
    for (const char *key : numberKeys) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return std::nullopt;
    }
    PositionEstimate e;
    e.levelId = QString::fromStdString(json.at("levelId").get<std::string>());
    e.x = json.at("x").get<double>();
    e.y = json.at("y").get<double>();
    e.lon = json.at("lon").get<double>();
    e.lat = json.at("lat").get<double>();
    e.levelProbability = json.at("levelProbability").get<double>();
    e.spreadM = json.at("spreadM").get<double>();
    e.building = QString::fromStdString(json.at("building").get<std::string>());
    return e;
}

} // namespace qvn

#include "moc_positionestimate.cpp"
