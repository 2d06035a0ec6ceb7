// SPDX-License-Identifier: MIT
#pragma once

#include "tools/campusgen/campusmodel.h"

#include <QByteArray>

namespace qvn::campus {

/// The campus walk graph as the phone's router reads it ("graph/<campus>.v2.json"): nodes
/// [id, lon, lat, level] and edges [a, b, len, kind, verified, conf, room, access], from the
/// model's graph so that doors, rooms, stairwells and lifts match every other file. Writers
/// that plan routes load it with the routing library's reader.
[[nodiscard]] QByteArray walkGraphJson(const CampusModel &model);

} // namespace qvn::campus
