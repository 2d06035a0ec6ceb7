// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// Look-alike folding for recognised text (door plates, timetable screenshots): Cyrillic and
/// Greek capitals that look like Latin capitals, and look-alike dots and dashes, become their
/// ASCII twins. Pure; the table is built once per process and shared read-only by all threads.
namespace qvn {

/// Upper-cases the whole text (full, locale-independent mapping), then replaces every look-alike
/// character (grapheme cluster) by its twin: Cyrillic "рс-12" → "PC-12".
QString foldHomoglyphs(const QString &text);

/// Replaces every character whose upper-case form is a look-alike by its twin, in the case of
/// the character replaced; all else unchanged: Cyrillic "Ва" + Latin "u" → "Bau", "ß" stays.
QString foldHomoglyphsByCharacter(const QString &text);

} // namespace qvn
