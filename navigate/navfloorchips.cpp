// SPDX-License-Identifier: MIT
#include "navigate/navfloorchips.h"

#include "navigate/navscreenrules.h"

namespace qvn {

// Lets QML use the shared screen rules by passing its arguments on and returning plain values.
double NavFloorChips::height(int levels)
{
    return navFloorSwitcherHeight(levels);
}

QString NavFloorChips::chipState(bool selected, bool highlighted)
{
    switch (navFloorChipState(selected, highlighted)) {
    case NavFloorChipState::selected:
        return QStringLiteral("selected");
    case NavFloorChipState::highlighted:
        return QStringLiteral("highlighted");
    case NavFloorChipState::plain:
        // Leaves the switch so that the return below also covers a value outside the enumerators.
        break;
    }
    return QStringLiteral("plain");
}

} // namespace qvn

#include "moc_navfloorchips.cpp"
