// SPDX-License-Identifier: MIT
// campus.json: the whole model, for tools and tests that read the campus back
// (CampusModel::load). Format in tools/campusgen/campusjson.h.
#include "tools/campusgen/campuswriter.h"

namespace {

bool writeCampusJson(const qvn::campus::CampusModel &model, const QString &outDir, QString *error)
{
    return qvn::campus::writeCampusFile(outDir, QStringLiteral("campus.json"), model.toJson(), error);
}

} // namespace

QVN_CAMPUS_WRITER("campus", writeCampusJson)
