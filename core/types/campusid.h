// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qvn {

/// The word of the home campus: the walk graph's "campus" and file name ("graph/<id>.v2.json"),
/// the search database's "campus" column, the campus circle region ("qvn.campus.<id>") and the
/// "campus" of generated traces. ASCII. Header-only, no dependencies.
inline constexpr std::string_view kCampusId = "tavrin";

/// `prefix` followed by kCampusId, NUL-terminated, made at compile time: for ids that must be
/// `const char *` constants (campusIdAfter("qvn.campus.").data() is "qvn.campus.tavrin").
template <std::size_t N>
[[nodiscard]] constexpr std::array<char, N + kCampusId.size()> campusIdAfter(const char (&prefix)[N])
{
    std::array<char, N + kCampusId.size()> text {};
    for (std::size_t i = 0; i + 1 < N; ++i)
        text[i] = prefix[i];
    for (std::size_t i = 0; i < kCampusId.size(); ++i)
        text[N - 1 + i] = kCampusId[i];
    return text; // the last element stays '\0'
}

} // namespace qvn
