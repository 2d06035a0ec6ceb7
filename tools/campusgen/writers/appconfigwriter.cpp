// SPDX-License-Identifier: MIT
// app-config.ini: the app's configuration keys for the sample campus (the building shown
// first and its entrance, where the map opens (the campus's middle), the campus's bounding box, the building
// codes of timetable screenshots and the room code the search suggests), in the format of the app's
// "config.ini". scripts/run-demo copies it into the program's private config folder; tests pass its keys to
// AppConfig::make.
#include "core/appconfig.h"
#include "tools/campusgen/campuswriter.h"

#include <algorithm>
#include <optional>

namespace {

using namespace qvn::campus;

constexpr double kBoxMarginM = 30; // paths and lawns just beyond the outermost node still count

/// The campus in the frame's metres: every building outline and walk-graph node (the outdoor
/// paths included).
struct CampusExtent
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

std::optional<CampusExtent> campusExtent(const CampusModel &model)
{
    std::optional<CampusExtent> extent;
    const auto add = [&](qvn::NavLonLat p) {
        const CampusXY xy = model.frame().toXY(p);
        if (!extent) {
            extent = CampusExtent { xy.x, xy.y, xy.x, xy.y };
            return;
        }
        extent->minX = std::min(extent->minX, xy.x);
        extent->minY = std::min(extent->minY, xy.y);
        extent->maxX = std::max(extent->maxX, xy.x);
        extent->maxY = std::max(extent->maxY, xy.y);
    };
    for (const CampusBuilding &b : model.buildings())
        for (const qvn::NavLonLat &p : b.footprint)
            add(p);
    for (const CampusNode &n : model.nodes())
        add(n.pos);
    return extent;
}

QByteArray lonLatText(qvn::NavLonLat p)
{
    return QByteArray::number(p.lon, 'f', 7) + ',' + QByteArray::number(p.lat, 'f', 7);
}

/// "minLon,minLat,maxLon,maxLat" round the campus, widened by the margin.
QByteArray boundingBoxText(const CampusModel &model, const CampusExtent &extent)
{
    const qvn::NavLonLat low
        = model.frame().toLonLat({ extent.minX - kBoxMarginM, extent.minY - kBoxMarginM });
    const qvn::NavLonLat high
        = model.frame().toLonLat({ extent.maxX + kBoxMarginM, extent.maxY + kBoxMarginM });
    return lonLatText(low) + ',' + lonLatText(high);
}

/// Where the map opens: the middle of the campus, so that its buildings and lawns sit in the
/// middle of the screen (the frame's origin
/// lies off to one side of it).
qvn::NavLonLat campusMiddle(const CampusModel &model, const CampusExtent &extent)
{
    return model.frame().toLonLat({ (extent.minX + extent.maxX) / 2, (extent.minY + extent.maxY) / 2 });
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
    const std::optional<CampusExtent> extent = campusExtent(model);
    bytes += "QVNCampusCentre=\"" + lonLatText(extent ? campusMiddle(model, *extent) : origin) + "\"\n";
    if (extent)
        bytes += "QVNCampusBoundingBox=\"" + boundingBoxText(model, *extent) + "\"\n";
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
