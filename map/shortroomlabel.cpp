// SPDX-License-Identifier: MIT
#include "map/shortroomlabel.h"

#include <QStringList>

namespace qvn {

// Drops a short leading code; rejoining collapses repeated spaces, so "HG  E  12" gives "E 12",
// while an untouched label keeps its spacing.
QString shortRoomLabel(const QString &label)
{
    QStringList words = label.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 3)
        return label;
    const QString &first = words.constFirst();
    if (first.size() > 3 || first.toUpper() != first)
        return label;
    words.removeFirst();
    return words.join(u' ');
}

} // namespace qvn
