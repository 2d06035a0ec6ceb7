// SPDX-License-Identifier: MIT
// venue/index.json: the venue index of the sample campus (buildings, their levels with
// elevations, room-type display data), as the venue store downloads it.
#include "tools/campusgen/campuswriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <limits>

namespace {

using namespace qvn::campus;

// Builds the venue index as one JSON object and registers the writer that saves it under the name
// "venue-index". The buildings and their levels are read from the model, while the room-type
// display data comes from the fixed table below, so a kind listed there is written even when no
// room uses it. writeVenueIndex passes the finished bytes to writeCampusFile and hands on its
// result and error text.
struct RoomTypeStyle
{
    RoomKind kind;
    const char *label;
    const char *colorKey;
    const char *icon;
};

// A kind without a row here gets no entry in "roomTypes". The order of the rows does not reach the
// file, since a QJsonObject keeps its keys sorted.
constexpr RoomTypeStyle kRoomTypes[] = {
    { RoomKind::Lecture, "Lecture hall", "lecture", "person.3" },
    { RoomKind::Seminar, "Seminar room", "seminar", "person.2" },
    { RoomKind::Office, "Office", "office", "briefcase" },
    { RoomKind::Lab, "Laboratory", "lab", "flask" },
    { RoomKind::Toilet, "Toilet", "wc", "toilet" },
    { RoomKind::Study, "Study room", "study", "book" },
    { RoomKind::Library, "Library", "library", "books.vertical" },
    { RoomKind::Canteen, "Canteen", "food", "fork.knife" },
    { RoomKind::Corridor, "Corridor", "corridor", "arrow.left.and.right" },
    { RoomKind::Stairs, "Stairs", "stairs", "figure.stairs" },
    { RoomKind::Lift, "Lift", "lift", "arrow.up.arrow.down" },
    { RoomKind::Other, "Other", "other", "square" },
};

// Returns [west, south, east, north]. The points (8.54, 47.37) and (8.55, 47.36) give [8.54,
// 47.36, 8.55, 47.37].
QJsonArray ringBoundingBox(const CampusRing &ring)
{
    // The bounds start inside out, so the first point sets all four of them. An empty ring would
    // leave them infinite, which JSON cannot express, so the caller has to check for that first.
    double minLon = std::numeric_limits<double>::infinity(), minLat = minLon;
    double maxLon = -minLon, maxLat = -minLon;
    for (const auto &p : ring) {
        minLon = std::min(minLon, p.lon), maxLon = std::max(maxLon, p.lon);
        minLat = std::min(minLat, p.lat), maxLat = std::max(maxLat, p.lat);
    }
    return { minLon, minLat, maxLon, maxLat };
}

QJsonObject levelJson(const CampusLevel &level)
{
    return { { QStringLiteral("id"), level.id }, { QStringLiteral("name"), level.name },
        { QStringLiteral("verticalOrder"), level.verticalOrder },
        { QStringLiteral("heightM"), level.heightM }, { QStringLiteral("zM"), level.elevationM } };
}

QByteArray venueIndexJson(const CampusModel &model)
{
    QJsonArray buildings;
    for (const CampusBuilding &b : model.buildings()) {
        QJsonArray levels;
        for (const CampusLevel *level : model.levelsOf(b.code))
            levels.append(levelJson(*level));
        QJsonObject building { { QStringLiteral("code"), b.code }, { QStringLiteral("name"), b.name },
            { QStringLiteral("campus"), model.info().campusWord }, { QStringLiteral("lon"), b.center.lon },
            { QStringLiteral("lat"), b.center.lat }, { QStringLiteral("levels"), levels },
            { QStringLiteral("indoor"), true } };
        // Aliases, bounding box and address are left out when the model has none, so a reader
        // tests for the key and not for an empty value.
        if (!b.aliases.isEmpty())
            building.insert(QStringLiteral("aliases"), QJsonArray::fromStringList(b.aliases));
        if (!b.footprint.isEmpty())
            building.insert(QStringLiteral("bbox"), ringBoundingBox(b.footprint));
        if (!b.address.isEmpty())
            building.insert(QStringLiteral("address"), b.address);
        buildings.append(building);
    }
    QJsonObject roomTypes;
    for (const RoomTypeStyle &style : kRoomTypes) {
        // Keyed by the kind's text key, so two kinds sharing a key would leave just the later row.
        roomTypes.insert(roomKindKey(style.kind),
            QJsonObject { { QStringLiteral("label"), QString::fromUtf8(style.label) },
                { QStringLiteral("colorKey"), QString::fromUtf8(style.colorKey) },
                { QStringLiteral("icon"), QString::fromUtf8(style.icon) } });
    }
    const QJsonObject root { { QStringLiteral("version"), model.info().version },
        { QStringLiteral("buildings"), buildings }, { QStringLiteral("roomTypes"), roomTypes } };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeVenueIndex(const CampusModel &model, const QString &outDir, QString *error)
{
    return writeCampusFile(outDir, QStringLiteral("venue/index.json"), venueIndexJson(model), error);
}

} // namespace

QVN_CAMPUS_WRITER("venue-index", writeVenueIndex)
