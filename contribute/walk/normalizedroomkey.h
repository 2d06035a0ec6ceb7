// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace qvn {

/// The key under which a room label and a door-plate text name the same room: the text before
/// the first "(" (empty pieces skipped), folded to upper-case Latin letters (lookalike Cyrillic
/// and Greek letters mapped), without white space and "-". "E 41 (Lab)" and "e-41" both give
/// "E41". Pure; any thread.
[[nodiscard]] QString normalizedRoomKey(const QString &text);

} // namespace qvn
