// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn::dev {

/// A course or lecturer the dev server's search finds (the sample campus has no such list).
/// Where `roomId` names a room of the campus's search database, the hit carries that room's
/// building, level and position, so the app can route to it.
struct DevSearchEntry
{
    QString type; ///< "course" or "lecturer"
    QString id;
    QString title;
    QString subtitle;
    std::optional<QString> roomId;
};

} // namespace qvn::dev
