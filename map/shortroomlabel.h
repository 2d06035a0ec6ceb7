// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// A room's label as the walk map prints it: "HG E 12" reads "E 12". A label of three or more
/// words whose first word is a short code (at most three characters, no lower-case letter: a
/// building code or a number) loses that word; any other label stays as it is. Pure; any
/// thread.
[[nodiscard]] QString shortRoomLabel(const QString &label);

} // namespace qvn
