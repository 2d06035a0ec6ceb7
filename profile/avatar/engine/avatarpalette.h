// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>
#include <array>

namespace qvn {

/// The figure's three colour lists, six colours each, as 0xRRGGBB. They do not follow the
/// light, dark or hidden theme: an avatar looks the same everywhere.
class AvatarPalette
{
public:
    enum class List { skin, hair, outfit };

    /// The list position of any integer: ((v mod 6) + 6) mod 6 with C++'s truncating `%`, so 6
    /// is the first colour, 13 the second, -1 and -7 the last.
    [[nodiscard]] static int position(qint64 value);
    /// The colour of `list` at `position(value)`, as 0xRRGGBB.
    [[nodiscard]] static quint32 rgb(List list, qint64 value);
    [[nodiscard]] static const std::array<quint32, 6> &colors(List list);
};

} // namespace qvn
