// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// One place-search hit, local or from the server. A plain value, compared field by field.
/// `score` carries the score of the stage that found the hit, not its final rank.
struct SearchHitDTO
{
    QString type; ///< "room", "building", "canteen", "poi", "course", …
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> building; ///< building code
    std::optional<QString> levelId;
    std::optional<double> lon; ///< degrees
    std::optional<double> lat; ///< degrees
    std::optional<double> score;

    friend bool operator==(const SearchHitDTO &, const SearchHitDTO &) = default;
};

} // namespace qvn
