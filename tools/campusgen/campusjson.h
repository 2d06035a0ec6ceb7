// SPDX-License-Identifier: MIT
#pragma once

// campus.json: a complete dump of a CampusModel, so that tools and tests can read the sample
// campus without running the generator (CampusModel::fromJson reads it back to an equal model).
//
// One compact JSON object (UTF-8, keys sorted, numbers in shortest round-trip form):
//   "format": "qvn.campus", "formatVersion": 1
//   "info":      {name, campusWord, sitePrefix, beaconUuid, origin: [lon, lat],
//                 seed (decimal text: 64-bit), scale, version}
//   "buildings": [{code, name, aliases: [text], address, center: [lon, lat],
//                  footprint: [[lon, lat], ...], courtyard (optional ring: open ground inside),
//                  groundElevationM, storeyHeightM, levelIds: [text]}]
//   "levels":    [{id, building, name, longName, index, verticalOrder, elevationM, heightM}]
//   "rooms":     [{id, levelId, building, kind (type key: "lecture", "seminar", "office", "lab",
//                  "wc", "study", "library", "food", "corridor", "stairs", "lift", "other"),
//                  code, name, useType, seats, areaM2, footprint, center, access, shaftId,
//                  canteenId, nodeId}]
//   "doors":     [{id, roomId, corridorId, levelId, pos, widthM, wallBearingDeg, nodeId}]
//   "shafts":    [{id, building, kind ("stairs"|"lift"), name, levelIds, unitIds}]
//   "entrances": [{id, building, levelId, name, pos, stepFree, indoorNodeId, outdoorNodeId}]
//   "beacons":   [{uuid, major, minor, key ("major:minor"), building, levelId, roomId, pos,
//                  mountHeightM, facingDeg, txPowerDbm}]
//   "pois":      [{id, kind, name, levelId, building, roomId, pos}]
//   "nodes":     [[id, lon, lat, levelId, role, roomId]]        role: "corridor", "door", "room",
//                                                                "entrance", "outdoor"
//   "edges":     [[a, b, lengthM, kind, verified, confidence, roomId, access, shaftId]]
//                kind: the walk graph's texts ("corridor", "room_access", "entrance", "outdoor",
//                "ramp", "stairs", "lift", "path", "steps_out"); access: "open", "public_dest",
//                "student_dest", "staff"
// Absent references are empty texts or 0. Every key is required when reading; unknown keys
// are ignored. Positions are [lon, lat] in degrees; lengths, heights and areas in metres.

#include "tools/campusgen/campusmodel.h"

namespace qvn::campus {

inline constexpr int kCampusJsonFormatVersion = 1;
inline constexpr char kCampusJsonFormat[] = "qvn.campus";

[[nodiscard]] QByteArray campusDataToJson(const CampusData &data);
/// Nothing and a reason ("rooms[3].kind: unknown kind \"x\"") when the bytes are not a campus.
[[nodiscard]] std::optional<CampusData> campusDataFromJson(const QByteArray &bytes, QString *error);

} // namespace qvn::campus
