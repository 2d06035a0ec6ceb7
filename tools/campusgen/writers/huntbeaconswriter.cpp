// SPDX-License-Identifier: MIT
// beacons/hunt.json: the dev server's view of the sample campus's beacons for the beacon hunt,
// read by its DevBeacons:
//
//     {"beacons": [{"key", "building", "level_id", "lon", "lat", "z", "status",
//                   "hint": {"lon", "lat", "radius_m"}, "placed_by"}],
//      "points": [{"user_id", "kind", "points"}]}
//
// A beacon's lon/lat are its true place, which only the server knows. Its status follows
// huntBeaconStatus, so most are confirmed and every building has some left to find: "heard"
// and "unknown" ones carry a hint circle of 6–10 m that holds the true place; "placed" ones
// were placed by grace at their true place, so another user's goal there is to confirm.
// "points" are the demo users' earlier points.
#include "tools/campusgen/campuswriter.h"
#include "tools/campusgen/huntbeaconforms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

using namespace qvn::campus;

QJsonObject huntBeacon(const CampusBeacon &beacon, int form)
{
    const QString status = huntBeaconStatus(form);
    QJsonObject out { { QStringLiteral("key"), beacon.key() },
        { QStringLiteral("building"), beacon.building }, { QStringLiteral("level_id"), beacon.levelId },
        { QStringLiteral("lon"), beacon.pos.lon }, { QStringLiteral("lat"), beacon.pos.lat },
        { QStringLiteral("z"), beacon.mountHeightM }, { QStringLiteral("status"), status } };
    if (status == QStringLiteral("heard") || status == QStringLiteral("unknown")) {
        // The circle's centre lies 1–4 m off the truth, its radius 6–10 m: the truth is inside.
        const double offsetM = 1 + form % 4;
        const double angle = (form * 137 % 360) * M_PI / 180;
        const double metresPerDegLon = 111320 * std::cos(beacon.pos.lat * M_PI / 180);
        out.insert(QStringLiteral("hint"),
            QJsonObject {
                { QStringLiteral("lon"), beacon.pos.lon + offsetM * std::sin(angle) / metresPerDegLon },
                { QStringLiteral("lat"), beacon.pos.lat + offsetM * std::cos(angle) / 111132 },
                { QStringLiteral("radius_m"), 6 + form % 5 } });
    }
    if (status == QStringLiteral("placed"))
        out.insert(QStringLiteral("placed_by"), QStringLiteral("u-grace"));
    return out;
}

bool writeHuntBeacons(const CampusModel &model, const QString &outDir, QString *error)
{
    QJsonArray beacons;
    int form = 0;
    for (const CampusBeacon &beacon : model.beacons())
        beacons.append(huntBeacon(beacon, form++));
    const auto points = [](const char *user, const char *kind, int points) {
        return QJsonObject { { QStringLiteral("user_id"), QLatin1String(user) },
            { QStringLiteral("kind"), QLatin1String(kind) }, { QStringLiteral("points"), points } };
    };
    const QJsonArray seedPoints { points("u-grace", "placement", 35), points("u-linus", "first_sighting", 12),
        points("u-emmy", "confirmation", 20) };
    const QByteArray bytes = QJsonDocument(
        QJsonObject { { QStringLiteral("beacons"), beacons },
            { QStringLiteral("points"),
                seedPoints } }).toJson(QJsonDocument::Indented);
    return writeCampusFile(outDir, QStringLiteral("beacons/hunt.json"), bytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("beacons", writeHuntBeacons)
