// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

namespace qvn {

/// A group's picture drawn from its id and name alone, the same on every phone. Pure.
namespace groupportrait {

/// The id's hash over its Unicode scalars: h = 7, then h = (s + 31 h) mod 2^31 for each scalar s.
/// Below 2^31 for any id ("a" → 314, "" → 7).
[[nodiscard]] quint32 hash(const QString &id);

/// Where the accent wedge in the top-left corner meets the top edge (`a`, a fraction of the
/// width, 0.45–0.74) and the left edge (`b`, of the height, 0.55–0.84); from the id only.
struct Split
{
    double a = 0;
    double b = 0;
    friend bool operator==(const Split &, const Split &) = default;
};
[[nodiscard]] Split split(const QString &id);

/// The symbol's name: "person.fill" for the id "solo"; else the first keyword row with a
/// keyword that begins a word of the lower-cased name ("Coffee & lunch" → "fork.knife",
/// "MATH 101" → "function", "Lunches" → "fork.knife"; "Brunch crew" and "Great minds" match
/// nothing, as the keywords inside their words are parts of other words), `sportsClub` (the
/// campus's sports association, may be empty) being one of the sports keywords; else one of
/// eight by the id's hash. Accents count, typed composed or as separate marks.
[[nodiscard]] QString symbol(const QString &id, const QString &name, const QString &sportsClub);

} // namespace groupportrait

} // namespace qvn
