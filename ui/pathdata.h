// SPDX-License-Identifier: MIT
#pragma once

#include <QPainterPath>
#include <QString>

namespace qvn {

/// What `parsePathDataChecked` made of a text: the path and what it had to leave out.
struct PathDataResult
{
    QPainterPath path;
    /// Tokens that were not one whole C-locale number (or were not finite, or too large for a
    /// drawing coordinate, |v| >= 1e128) and were dropped.
    int droppedTokens = 0;
    /// Numbers that belonged to no command or to an incomplete argument group.
    int ignoredNumbers = 0;

    bool clean() const { return droppedTokens == 0 && ignoredNumbers == 0; }
};

/// Path data of the brand drawings: absolute "M" (move, then lines to further pairs), "L"
/// (lines), "C" (cubic curves, six numbers each) and "Z" (close), upper case only. Separators
/// are comma, space, line feed and tab; the text is walked by user-perceived characters, so a
/// CR LF pair is one character that joins the token before it. A minus sign never separates
/// numbers ("10-5" is one token). Unusable tokens and incomplete groups are skipped, never an
/// error: any text, however malformed, gives a (possibly empty) path. Pure and thread-safe.
QPainterPath parsePathData(const QString &data);

/// `parsePathData` with an account of what was skipped (tests, asset checks, the fuzz target).
PathDataResult parsePathDataChecked(const QString &data);

} // namespace qvn
