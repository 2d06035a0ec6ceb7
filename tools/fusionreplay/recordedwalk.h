// SPDX-License-Identifier: MIT
#pragma once

#include "tools/campusgen/scenariotrace.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A walk the sensor recorder wrote (qvn-record's "chunk-NNNN.json.gz" files: each the gzip
/// of one JSON object whose streams hold rows in fixed column order), read as a scenario trace
/// without ground truth, so the fusion replay can run it:
///  - "beacon_scans" {"t", "b":[[major, minor, rssi, accuracy, proximity], …]} → one beacon
///    window per record (readings "major:minor"; RSSI 0 kept, the engine ignores it);
///  - "motion" [t, qx, qy, qz, qw, ux, uy, uz, gx, gy, gz, …] → vertical acceleration in
///    m/s², up positive: −9.81 × (user · gravity) / |gravity| (both in g);
///  - "altimeter" [t, relative altitude, pressure] → altitude;
///  - "headings" [t, magnetic, true, accuracy] → compass (the true heading when valid);
///  - "locations" [t, lat, lon, horizontal accuracy, …] → GPS fixes.
/// Other streams and members are skipped; rows of a stream are taken in time order across
/// chunks. The header carries no campus, building, levels or lifts. Nothing, with the file
/// and the reason in `error`, when a chunk does not inflate to a JSON object or a row lacks
/// its numbers. Pure; any thread.
class RecordedWalk
{
public:
    /// Chunks in sequence; `names` (same length, or empty) name them in errors.
    [[nodiscard]] static std::optional<campus::ScenarioTrace> fromChunks(
        const QList<QByteArray> &chunks, const QStringList &names, QString *error = nullptr);
    /// The "chunk-*.json.gz" files of a folder, in name order.
    [[nodiscard]] static std::optional<campus::ScenarioTrace> load(
        const QString &dir, QString *error = nullptr);
};

} // namespace qvn
