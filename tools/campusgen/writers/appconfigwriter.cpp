// SPDX-License-Identifier: MIT
// app-config.ini: the app's configuration keys for the sample campus (the building shown
// first, where the map opens, the building codes of timetable screenshots), in the format of the app's
// "config.ini". scripts/run-demo copies it into the program's private config folder; tests pass its keys to
// AppConfig::make.
#include "tools/campusgen/campuswriter.h"

namespace {

using namespace qvn::campus;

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
    bytes += "QVNCampusCentre=\"" + QByteArray::number(origin.lon, 'f', 7) + ','
        + QByteArray::number(origin.lat, 'f', 7) + "\"\n";
    // The building codes a timetable screenshot's room codes begin with, at most 13.
    codes.sort();
    bytes += "QVNCampusBuildingCodes=\"" + codes.mid(0, 13).join(u',').toUtf8() + "\"\n";
    return writeCampusFile(outDir, QStringLiteral("app-config.ini"), bytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("appconfig", writeAppConfig)
