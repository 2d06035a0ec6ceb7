// SPDX-License-Identifier: MIT
// app-config.ini: the app's configuration keys for the sample campus (the building shown
// first and its entrance, where the map opens, the campus's bounding box, the building codes of timetable
// screenshots and the room code the search suggests), in the format of the app's "config.ini".
// scripts/run-demo copies it into the program's private config folder; tests pass its keys to
// AppConfig::make.
#include "core/appconfig.h"
#include "tools/campusgen/campuswriter.h"

#include <algorithm>

namespace {

using namespace qvn::campus;

constexpr double kBoxMarginM = 30; // paths and lawns just beyond the outermost node still count

/// "minLon,minLat,maxLon,maxLat" around every building outline and walk-graph node (the
/// outdoor paths included), widened by the margin; empty for a campus without nodes.
QByteArray boundingBox(const CampusModel &model)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    const auto add = [&](qvn::NavLonLat p) {
        const CampusXY xy = model.frame().toXY(p);
        minX = any ? std::min(minX, xy.x) : xy.x;
        minY = any ? std::min(minY, xy.y) : xy.y;
        maxX = any ? std::max(maxX, xy.x) : xy.x;
        maxY = any ? std::max(maxY, xy.y) : xy.y;
        any = true;
    };
    for (const CampusBuilding &b : model.buildings())
        for (const qvn::NavLonLat &p : b.footprint)
            add(p);
    for (const CampusNode &n : model.nodes())
        add(n.pos);
    if (!any)
        return {};
    const qvn::NavLonLat low = model.frame().toLonLat({ minX - kBoxMarginM, minY - kBoxMarginM });
    const qvn::NavLonLat high = model.frame().toLonLat({ maxX + kBoxMarginM, maxY + kBoxMarginM });
    return QByteArray::number(low.lon, 'f', 7) + ',' + QByteArray::number(low.lat, 'f', 7) + ','
        + QByteArray::number(high.lon, 'f', 7) + ',' + QByteArray::number(high.lat, 'f', 7);
}

/// The room code the search suggests: the app's built-in example when the campus has that
/// room, else the first coded room of the first building listed (the map's first building).
QString sampleRoomCode(const CampusModel &model, const QString &building)
{
    const QString builtIn = QString::fromLatin1(qvn::AppConfig::kDefaultSampleRoomCode);
    QString first;
    for (const CampusRoom &room : model.rooms()) {
        if (room.code == builtIn)
            return builtIn;
        if (first.isEmpty() && !room.code.isEmpty() && room.building == building)
            first = room.code;
    }
    return first;
}

bool writeAppConfig(const CampusModel &model, const QString &outDir, QString *error)
{
    QString building;
    QStringList codes;
    for (const CampusBuilding &b : model.buildings()) {
        codes.append(b.code);
        if (b.code == u"HG" || building.isEmpty())
            building = b.code;
    }
    const qvn::NavLonLat origin = model.info().origin;
    // Fixed-point text, so the file is the same bytes on every run.
    QByteArray bytes = "[General]\n";
    if (!building.isEmpty())
        bytes += "QVNDefaultBuilding=" + building.toUtf8() + '\n';
    // Where the default building is entered: its first entrance.
    for (const CampusEntrance &entrance : model.entrances()) {
        if (entrance.building != building)
            continue;
        bytes += "QVNDefaultBuildingPoint=\"" + QByteArray::number(entrance.pos.lon, 'f', 7) + ','
            + QByteArray::number(entrance.pos.lat, 'f', 7) + "\"\n";
        break;
    }
    bytes += "QVNCampusCentre=\"" + QByteArray::number(origin.lon, 'f', 7) + ','
        + QByteArray::number(origin.lat, 'f', 7) + "\"\n";
    if (const QByteArray box = boundingBox(model); !box.isEmpty())
        bytes += "QVNCampusBoundingBox=\"" + box + "\"\n";
    // The building codes a timetable screenshot's room codes begin with, at most 13.
    codes.sort();
    bytes += "QVNCampusBuildingCodes=\"" + codes.mid(0, 13).join(u',').toUtf8() + "\"\n";
    if (const QString room = sampleRoomCode(model, building); !room.isEmpty())
        bytes += "QVNSampleRoomCode=\"" + room.toUtf8() + "\"\n";
    // Invites by e-mail go to the made-up university's addresses.
    bytes += "QVNCampusEmailDomain=\"students.qhv.example\"\n";
    // The made-up university's sports association, a keyword of the group pictures.
    bytes += "QVNSportsClubName=\"Zuvo\"\n";
    // The campus frame's origin (the sample campus lies far from the built-in one) and the
    // default building's levels for free scans, lowest first, starting on the ground floor.
    bytes += "QVNCampusOrigin=\"" + QByteArray::number(origin.lon, 'f', 7) + ','
        + QByteArray::number(origin.lat, 'f', 7) + "\"\n";
    if (const CampusBuilding *home = model.building(building); home && !home->levelIds.isEmpty()) {
        bytes += "QVNFreeScanLevels=\"" + home->levelIds.join(u',').toUtf8() + "\"\n";
        for (const QString &id : home->levelIds) {
            if (const CampusLevel *level = model.level(id); level && level->verticalOrder == 0)
                bytes += "QVNDefaultFreeLevel=\"" + id.toUtf8() + "\"\n";
        }
    }
    return writeCampusFile(outDir, QStringLiteral("app-config.ini"), bytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("appconfig", writeAppConfig)
