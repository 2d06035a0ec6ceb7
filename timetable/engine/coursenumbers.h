// SPDX-License-Identifier: MIT
#pragma once

// Course numbers in recognised or typed text: three, four and two digits joined by hyphens,
// then up to two capital Latin letters ("123-4567-89L"). Pure; any thread.

#include <QString>
#include <QStringList>

namespace qvn::timetable {

/// The course numbers found in the text, each once, in order of first occurrence, written as
/// "ddd-dddd-dd" plus the letters. Look-alike letters (Cyrillic capitals) are folded to Latin
/// in their own case first; nothing is upper-cased, so a lower-case suffix is not taken. Each
/// separator between the digit groups is at most one white space, hyphen, en dash or full
/// stop. A digit right before the first group, or a letter or digit right after the match,
/// rules a match out.
[[nodiscard]] QStringList courseNumbers(const QString &text);

/// The comparison key of a course number: the first nine numeric characters of the text
/// (Unicode numeric property, so digits of any script count), fewer when it has fewer.
[[nodiscard]] QString courseNumberDigits(const QString &text);

} // namespace qvn::timetable
