// SPDX-License-Identifier: MIT
#include "ui/sheetheights.h"

#include "ui/sheetmath.h"

namespace qvn {

// Lets QML call the panel geometry and the rubber band as methods, passing both straight to
// `SheetMath` without keeping state.
DetentHeights SheetHeights::panel(double availableHeight) const
{
    return SheetMath::panelHeights(availableHeight);
}

double SheetHeights::rubberBand(double x, double lower, double upper) const
{
    return SheetMath::rubberBand(x, lower, upper);
}

} // namespace qvn

#include "moc_sheetheights.cpp"
