// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace qvn {

/// The decoded "index.json" of a venue bundle: the buildings of the campus with their levels
/// and the display data of the room types. Plain values, compared field by field.
struct VenueIndex
{
    /// One floor of a building.
    struct Level
    {
        QString id; ///< dot-separated, e.g. "QHV.AB.3"
        QString name; ///< display name
        qint64 verticalOrder = 0; ///< higher is further up; closest to 0 is the ground level
        std::optional<double> slab; ///< carried as read
        std::optional<double> heightM; ///< metres, carried as read
        std::optional<double> zM; ///< elevation of the floor, metres

        friend bool operator==(const Level &, const Level &) = default;
    };

    struct Building
    {
        QString code;
        QString name;
        std::optional<QList<QString>> aliases;
        std::optional<QString> campus; ///< absent: the home campus
        double lon = 0; ///< degrees
        double lat = 0; ///< degrees
        std::optional<QList<double>> bbox; ///< meaningful only with 4 numbers: minLon, minLat, maxLon, maxLat
        QList<Level> levels;
        std::optional<QString> address;
        std::optional<bool> indoor;

        friend bool operator==(const Building &, const Building &) = default;
    };

    struct RoomType
    {
        std::optional<QString> label;
        std::optional<QString> colorKey; ///< a colour name, not a colour value
        std::optional<QString> icon;

        friend bool operator==(const RoomType &, const RoomType &) = default;
    };

    std::optional<QString> version;
    QList<Building> buildings;
    std::optional<QMap<QString, RoomType>> roomTypes;

    /// The level with this id in any building (the first one listed); absent when none has it.
    [[nodiscard]] std::optional<Level> level(const QString &id) const;
    /// How a level is named to the user: its display name when a building lists it, else the
    /// last non-empty dot-separated part of its id ("QHV.HG.U1" → "U1"), else the id itself.
    [[nodiscard]] QString levelName(const QString &levelId) const;

    friend bool operator==(const VenueIndex &, const VenueIndex &) = default;
};

size_t qHash(const VenueIndex::Level &level, size_t seed = 0) noexcept;
size_t qHash(const VenueIndex::Building &building, size_t seed = 0) noexcept;

/// Decodes "index.json". Nothing when the bytes are not JSON, the top level is not an object or
/// "buildings" is not an array. Lenient at the top: a building with any defect is skipped, a bad
/// "version" reads as absent, one bad room type drops the whole room-type map. Strict inside a
/// building: every required field present with its type, every level valid. snake_case keys
/// match their camelCase fields. Pure; run it off the main thread for large files.
std::optional<VenueIndex> decodeVenueIndex(const QByteArray &bytes);

/// `levels` sorted by vertical order, highest first; equal orders keep their order.
void sortLevelsTopFirst(QList<VenueIndex::Level> &levels);

} // namespace qvn
