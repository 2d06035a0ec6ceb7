// SPDX-License-Identifier: MIT
#include "navigate/routestepsymbol.h"

namespace qvn {

// Maps an icon key to a symbol name through a chain of comparisons that ends in the upward arrow.
QString routeStepSymbol(const std::optional<QString> &icon)
{
    if (!icon)
        return QStringLiteral("arrow.up");
    const QString &key = *icon;
    if (key == u"left" || key == u"turn-left")
        return QStringLiteral("arrow.turn.up.left");
    if (key == u"right" || key == u"turn-right")
        return QStringLiteral("arrow.turn.up.right");
    if (key == u"lift" || key == u"elevator")
        return QStringLiteral("arrow.up.arrow.down");
    if (key == u"outdoor")
        return QStringLiteral("tree.fill");
    if (key == u"arrive")
        return QStringLiteral("flag.checkered");
    if (key == u"elink" || key == u"bus")
        return QStringLiteral("bus.fill");
    // Only the beginning is compared here, so "stairs-down" matches while "upstairs" falls through
    // to the arrow.
    if (key.startsWith(u"stairs"))
        return QStringLiteral("figure.stairs");
    return QStringLiteral("arrow.up");
}

} // namespace qvn
