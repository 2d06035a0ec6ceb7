// SPDX-License-Identifier: MIT
// app-config.ini: the app's configuration keys for the sample campus (the building shown
// first and where the map opens), in the format of the app's "config.ini". scripts/run-demo
// copies it into the program's private config folder; tests pass its keys to AppConfig::make.
#include "tools/campusgen/campuswriter.h"

namespace {

using namespace qvn::campus;

bool writeAppConfig(const CampusModel &model, const QString &outDir, QString *error)
{
    QString building;
    for (const CampusBuilding &b : model.buildings()) {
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
    return writeCampusFile(outDir, QStringLiteral("app-config.ini"), bytes, error);
}

} // namespace

QVN_CAMPUS_WRITER("appconfig", writeAppConfig)
