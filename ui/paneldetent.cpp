// SPDX-License-Identifier: MIT
#include "ui/paneldetent.h"

namespace qvn {

// Switches between raw integers, detents and their names through explicit cases, so an integer
// such as 3 or -1 gives nullopt instead of an enum value without a name.
std::optional<PanelDetent> panelDetentFromRaw(int raw)
{
    switch (raw) {
    case 0:
        return PanelDetent::Collapsed;
    case 1:
        return PanelDetent::Half;
    case 2:
        return PanelDetent::Full;
    default:
        return std::nullopt;
    }
}

QString panelDetentName(PanelDetent detent)
{
    switch (detent) {
    case PanelDetent::Collapsed:
        return QStringLiteral("Collapsed");
    case PanelDetent::Half:
        return QStringLiteral("Half");
    case PanelDetent::Full:
        return QStringLiteral("Full");
    }
    // Reached for a value cast from outside the three enumerators; gives a null string.
    return {};
}

} // namespace qvn

#include "moc_paneldetent.cpp"
