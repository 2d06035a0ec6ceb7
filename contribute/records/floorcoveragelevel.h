// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/cjson.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qvn {

/// One floor of the coverage answer: how much of it the map covers.
struct FloorCoverageLevel
{
    QString id; ///< level identifier
    QString name; ///< display name; the identifier when the server gives none
    qint64 pct = 0; ///< covered share in percent (may exceed 100)
    qint64 openM = 0; ///< metres still open
    QStringList transitionsTo; ///< levels reachable by stairs, in server order

    /// A non-empty object with a "level_id" that has a text; none otherwise. "pct" and
    /// "open_m" are whole numbers (0 when absent, unreadable or beyond the 64-bit range).
    [[nodiscard]] static std::optional<FloorCoverageLevel> fromJson(const CJSON &json);

    friend bool operator==(const FloorCoverageLevel &, const FloorCoverageLevel &) = default;
};

/// The coverage answer: the floors in server order and the level the server would choose.
struct FloorCoverage
{
    std::vector<FloorCoverageLevel> levels;
    std::optional<QString> autoLevel;

    /// Any value: a missing or non-array "levels" gives no floors; bad entries are skipped.
    [[nodiscard]] static FloorCoverage fromJson(const CJSON &json);

    friend bool operator==(const FloorCoverage &, const FloorCoverage &) = default;
};

} // namespace qvn
