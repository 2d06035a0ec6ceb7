// SPDX-License-Identifier: MIT
#pragma once

// Records of places: search hits, destinations, canteens, dishes, room occupancy and the
// bundle manifest.

#include "core/types/flexibleid.h"
#include "core/types/jsoncodec.h"
#include "core/types/searchhitdto.h"

namespace qvn {

/// The system symbol name shown for a search hit of the hit's type.
[[nodiscard]] QString symbolName(const SearchHitDTO &hit);

/// A place to go to or to show, handed between tabs.
struct Destination
{
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> roomId;
    std::optional<QString> poiId;
    std::optional<QString> roomCode;
    std::optional<QString> building;
    std::optional<QString> levelId;
    std::optional<double> lon; ///< degrees
    std::optional<double> lat; ///< degrees

    /// `roomId`, else `poiId`, else `roomCode`, else title, longitude and latitude (0 when
    /// absent) joined by "-".
    [[nodiscard]] QString id() const;
    friend bool operator==(const Destination &, const Destination &) = default;
};

/// A place photo reference: `url` is absolute or a server path.
struct PlacePhotoDTO
{
    QString url;
    std::optional<QString> credit;
    std::optional<QString> alt;
    friend bool operator==(const PlacePhotoDTO &, const PlacePhotoDTO &) = default;
};

/// A canteen of today. Reading fails only when the value is not an object.
struct CanteenDTO
{
    QString id;
    QString name;
    std::optional<QString> building;
    std::optional<double> lon; ///< degrees
    std::optional<double> lat; ///< degrees
    std::optional<QString> level;
    std::optional<QString> openingHours; ///< display text
    std::optional<bool> openNow;
    std::optional<PlacePhotoDTO> photo;
    friend bool operator==(const CanteenDTO &, const CanteenDTO &) = default;
};

/// A dish of one canteen on one day.
struct DishDTO
{
    QString id;
    QString canteenId;
    QString name;
    std::optional<QString> description;
    std::optional<double> priceStudentChf; ///< Swiss francs
    std::optional<QString> imageUrl; ///< a server path or an absolute address
    std::optional<QString> iconKey;
    bool vegetarian = false;
    bool vegan = false;
    QList<QString> allergens;
    friend bool operator==(const DishDTO &, const DishDTO &) = default;
};

/// The occupancy of one room.
struct OccupancyDTO
{
    QString roomId;
    QString band; ///< "empty", "quiet", "busy", "full" or another word
    std::optional<QString> confidence;
    std::optional<QString> source; ///< "estimate" marks a model estimate
    std::optional<QString> freeUntil;
    std::optional<int> devices;
    std::optional<int> peopleEst;
    std::optional<int> peopleLow;
    std::optional<int> peopleHigh;
    std::optional<bool> fewDevices;
    std::optional<QString> summary;
    std::optional<QString> wifiAsOf;
    std::optional<bool> bookable;
    std::optional<bool> bookedNow;
    std::optional<QString> busyUntil;
    std::optional<bool> openNow;
    std::optional<QList<QString>> hoursToday;

    /// The one-line summary shown on a room's detail sheet, or nothing.
    [[nodiscard]] std::optional<QString> summaryLine() const;
    friend bool operator==(const OccupancyDTO &, const OccupancyDTO &) = default;
};

/// The answer of "/api/bundles/manifest" as the venue store reads it. Every field is read on
/// its own: a missing or mistyped field is nothing and never fails the answer.
struct ManifestDTO
{
    struct Building
    {
        std::optional<QString> localizer;
        std::optional<QString> venueVersion;
        friend bool operator==(const Building &, const Building &) = default;
    };
    struct Venue
    {
        QString index;
        friend bool operator==(const Venue &, const Venue &) = default;
    };
    std::optional<QString> version; ///< text, or an integer's decimal text
    std::optional<QMap<QString, Building>> buildings;
    std::optional<Venue> venue;
    std::optional<QString> searchSqlite;
    friend bool operator==(const ManifestDTO &, const ManifestDTO &) = default;
};

template <> struct JsonCodec<ManifestDTO>
{
    static QJsonValue encode(const ManifestDTO &manifest, JsonKeyStyle style);
    static ManifestDTO decode(const QJsonValue &json);
};

// Codable records: their field tables and codecs are compiled once, in placerecords.cpp.
QVN_JSON_RECORD(SearchHitDTO);
QVN_JSON_RECORD(Destination);
QVN_JSON_RECORD(PlacePhotoDTO);
QVN_JSON_RECORD(CanteenDTO);
QVN_JSON_RECORD(DishDTO);
QVN_JSON_RECORD(OccupancyDTO);

} // namespace qvn
