// SPDX-License-Identifier: MIT
// occupancy/rooms.json: how full the study rooms and libraries of the sample campus are, per
// building, as the dev server serves them on "/api/occupancy?building=<code>":
//
//     {"buildings": {"HG": [<record>, ...], ...}}
//
// Records are in wire form (snake_case keys of the occupancy record) except for the times,
// which a file written once cannot know: "free_for_min": N asks the server to write
// "free_until" as now + N minutes (rounded up to five), "free_until_at": "midnight" as the next
// campus midnight; "free_until_zone" says how: "offset" ("…+01:00", campus time) or "utc"
// ("…Z"); "wifi_age_s": N on a measured record asks for "wifi_as_of", when the Wi-Fi counts
// were taken, as now - N seconds. The server drops these four keys before answering.
//
// The rooms of each level take the forms below in turn, from the level's first room on, so the
// file carries every band, an unknown band word, confidence and source mixes, booked and free
// bookable rooms in both spellings, opening hours with a closing at "00:00", and one record
// keyed by the room's code instead of its id; a room keeps its form when another floor gains
// or loses rooms.
#include "tools/campusgen/campuswriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

using namespace qvn::campus;

QJsonObject occupancyRecord(const CampusRoom &room, int form)
{
    QJsonObject r { { QStringLiteral("room_id"), room.id } };
    const auto set = [&r](const char *key, const QJsonValue &value) { r.insert(QLatin1String(key), value); };
    const auto hours = [](const char *open, const char *close) {
        return QJsonArray { QLatin1String(open), QLatin1String(close) };
    };
    switch (form % 9) {
    case 0:
        set("band", "empty");
        set("confidence", "high");
        set("source", "measured");
        set("devices", 1);
        set("people_est", 1);
        set("people_low", 0);
        set("people_high", 3);
        set("summary", "About one person here"); // beside the band pill "Empty": no second "empty"
        set("wifi_age_s", 180);
        break;
    case 1:
        set("band", "quiet");
        set("confidence", "medium");
        set("source", "estimate");
        set("people_est", 6);
        set("bookable", true);
        set("booked_now", false);
        set("free_for_min", 150);
        set("free_until_zone", "offset");
        break;
    case 2:
        set("band", "busy");
        set("confidence", "high");
        set("source", "measured");
        set("devices", 31);
        set("people_est", 25);
        set("people_low", 20);
        set("people_high", 30);
        set("bookable", true);
        set("booked_now", true);
        set("wifi_age_s", 40);
        break;
    case 3:
        set("band", "full");
        set("confidence", "low");
        set("source", "estimate");
        set("people_est", 60);
        set("open_now", true);
        set("hours_today", hours("08:00", "20:00"));
        break;
    case 4:
        // Keyed by the room code; a band word the app does not know.
        r.insert(QStringLiteral("room_id"), room.code.isEmpty() ? room.id : room.code);
        set("band", "packed");
        set("few_devices", true);
        break;
    case 5:
        set("band", "quiet");
        set("confidence", "high");
        set("source", "measured");
        set("people_est", 4);
        set("bookable", true);
        set("booked_now", false);
        set("free_for_min", 45);
        set("free_until_zone", "utc");
        break;
    case 6:
        set("band", "empty");
        set("source", "estimate");
        set("open_now", true);
        set("hours_today", hours("07:30", "00:00"));
        break;
    case 7:
        set("band", "quiet");
        set("confidence", "high");
        set("bookable", true);
        set("booked_now", false);
        set("free_until_at", "midnight");
        set("free_until_zone", "utc");
        break;
    default:
        set("band", "busy");
        set("open_now", false);
        set("hours_today", hours("10:00", "16:00"));
        break;
    }
    return r;
}

bool writeOccupancy(const CampusModel &model, const QString &outDir, QString *error)
{
    QMap<QString, QJsonArray> byBuilding;
    QHash<QString, int> nextForm; // per level
    for (const CampusRoom &room : model.rooms()) {
        if (room.kind != RoomKind::Study && room.kind != RoomKind::Library)
            continue;
        byBuilding[room.building].append(occupancyRecord(room, nextForm[room.levelId]++));
    }
    QJsonObject buildings;
    for (auto it = byBuilding.cbegin(); it != byBuilding.cend(); ++it)
        buildings.insert(it.key(), it.value());
    const QByteArray bytes = QJsonDocument(
        QJsonObject { { QStringLiteral("buildings"),
            buildings } }).toJson(QJsonDocument::Indented);
    return writeCampusFile(outDir, QStringLiteral("occupancy/rooms.json"), bytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("occupancy", writeOccupancy)
