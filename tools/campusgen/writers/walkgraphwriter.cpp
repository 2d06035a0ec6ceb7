// SPDX-License-Identifier: MIT
// graph/tavrin.v2.json: the campus walk graph as the phone's router reads it. Nodes
// [id, lon, lat, level] and edges [a, b, len, kind, verified, conf, room, access], written from
// the model's graph so that doors, rooms, stairwells and lifts match every other file.
#include "tools/campusgen/campuswalkgraph.h"
#include "tools/campusgen/campuswriter.h"

namespace {

using namespace qvn::campus;

bool writeWalkGraph(const CampusModel &model, const QString &outDir, QString *error)
{
    return writeCampusFile(
        outDir, QStringLiteral("graph/%1.v2.json").arg(model.info().campusWord), walkGraphJson(model), error);
}

} // namespace

QVN_CAMPUS_WRITER("graph", writeWalkGraph)
