// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// How a sentence names a floor from the venue's name for it, so that "floor" is never said
/// twice and word names read as English:
/// - a name that already says floor, level or storey stays as it is ("Floor 1", "Ground floor",
///   "Level 2");
/// - a code (any digit, or at most two characters: "1", "E", "-1", "UG") follows "floor"
///   ("floor 1", "floor E");
/// - any other name is a word before "floor" ("the Ground floor", "the Mezzanine floor");
/// - no name at all gives "a new floor".
/// The name is used unchanged (outside text, never lower-cased). Pure; any thread.
[[nodiscard]] QString floorPhrase(const QString &name);

} // namespace qvn
