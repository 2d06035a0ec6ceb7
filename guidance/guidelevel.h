// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// Level identifiers inside guidance: an optional text, absent meaning outdoors or no level.
struct GuideLevel
{
    /// Absent, the empty text and exactly "OUT" (case-sensitive) become absent; every other
    /// text is returned unchanged, so guidance never sees "OUT".
    static std::optional<QString> normalize(const std::optional<QString> &levelId);
};

} // namespace qvn
