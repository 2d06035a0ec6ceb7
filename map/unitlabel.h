// SPDX-License-Identifier: MIT
#pragma once

#include "venue/store/navfeature.h"

#include <QString>
#include <optional>

namespace qvn {

/// A room's label on the floor plan: its code on the first line and its name on a second
/// ("HG E.17\nLecture Hall Euler"); the code alone when there is no name or the name only
/// repeats it; the name alone without a code; none without either. Corridors and "other" get
/// none, and so do stairs and lifts, whose own symbols a text would only hide. The map shows the
/// first line alone where the whole label does not fit inside the room. Blank texts count as
/// missing. Pure; any thread.
[[nodiscard]] std::optional<QString> unitLabel(const NavFeature &feature);

} // namespace qvn
