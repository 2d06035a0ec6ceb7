// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/searchhitdto.h"

#include <QList>
#include <QString>
#include <functional>

namespace qvn {

/// The search field's pure rules: which texts count as blank, how long a text is, how the
/// device's and the server's hits become one list, and the second line of a hit's row. Pure;
/// any thread.
namespace navsearchhits {

/// At most this many server hits join the device's: people, groups, courses and lecturers,
/// which the device does not know.
inline constexpr int kServerHitsKept = 10;

/// The text with spaces and tabs trimmed from both ends; line breaks stay, so a text of line
/// breaks alone is not blank.
[[nodiscard]] QString trimSpaces(const QString &text);
/// The text with spaces, tabs and line breaks trimmed from both ends.
[[nodiscard]] QString trimSpacesAndLineBreaks(const QString &text);
/// User-perceived characters (grapheme clusters): "é" written with a combining accent and a
/// flag emoji count as one each.
[[nodiscard]] int perceivedLength(const QString &text);

/// The device's hits, then the first ten server hits whose id no device hit has and whose
/// type is "course", "lecturer", "person" or "group" (repeats among the server hits stay).
/// When that gives nothing, the server's hits unchanged, every type, uncapped. Hits without
/// an id compare by the empty id like any other.
[[nodiscard]] QList<SearchHitDTO> merge(const QList<SearchHitDTO> &local, const QList<SearchHitDTO> &server);

/// The second line of a hit's row: a non-empty subtitle alone; else the building code (even
/// empty) and "Floor " + the level's display name, each when present, joined by " · ".
[[nodiscard]] QString subtitle(
    const SearchHitDTO &hit, const std::function<QString(const QString &levelId)> &levelName);

} // namespace navsearchhits
} // namespace qvn
