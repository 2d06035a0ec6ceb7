// SPDX-License-Identifier: MIT
#include "profile/avatar/engine/avatarpalette.h"

namespace qvn {
namespace {

// Holds three fixed six-colour lists and turns a stored integer of either sign into one of their
// colours by wrapping it to a list position.
constexpr std::array<quint32, 6> kSkin { 0xF6D7C3, 0xEBC09F, 0xD19A72, 0xA8714A, 0x7A4E2F, 0x4E3020 };
constexpr std::array<quint32, 6> kHair { 0x2B2118, 0x5A3825, 0xA8662C, 0xE0B66A, 0x9EA3A8, 0x337691 };
constexpr std::array<quint32, 6> kOutfit { 0x337691, 0x17763F, 0xC8281E, 0x2A2C2F, 0xE0A030, 0x8B6CC9 };

} // namespace

int AvatarPalette::position(qint64 value)
{
    // value % 6 lies in -5..5 for every value, INT64_MIN included, so nothing overflows.
    return int(((value % 6) + 6) % 6);
}

const std::array<quint32, 6> &AvatarPalette::colors(List list)
{
    switch (list) {
    case List::skin:
        return kSkin;
    case List::hair:
        return kHair;
    case List::outfit:
        // Outfit leaves the switch for the final return, so the function returns a list on every
        // path.
        break;
    }
    return kOutfit;
}

quint32 AvatarPalette::rgb(List list, qint64 value)
{
    // The position is 0 to 5, so the cast and the unchecked index stay in bounds.
    return colors(list)[size_t(position(value))];
}

} // namespace qvn
