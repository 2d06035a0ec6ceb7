// SPDX-License-Identifier: MIT
#pragma once

#include "core/appsettings.h"

#include <QString>

namespace qvn {

/// The name a map-style choice shows: the system map is "Standard" (on Linux it is our own map,
/// not a phone maker's), the vector map "OLVEX". The stored values stay "apple" and "olvex"
/// (`AppSettings::kMapStyle`); every picker of the map style shows these names.
[[nodiscard]] QString mapStyleLabel(AppSettings::MapStyle style);

/// The stored text of a style: "apple" or "olvex".
[[nodiscard]] QString mapStyleRaw(AppSettings::MapStyle style);

/// A stored text as a style: "apple" is the system map, anything else (empty, unknown, other
/// case) the vector map, as the settings read it.
[[nodiscard]] AppSettings::MapStyle mapStyleFromRaw(const QString &raw);

} // namespace qvn
