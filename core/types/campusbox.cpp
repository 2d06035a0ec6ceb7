// SPDX-License-Identifier: MIT
#include "core/types/campusbox.h"

#include <QStringList>
#include <cmath>

namespace qvn {

bool CampusBox::contains(double lon, double lat) const
{
    // Comparisons with a NaN are false, so a point that is not a number is outside.
    return lon >= minLon && lon <= maxLon && lat >= minLat && lat <= maxLat;
}

std::optional<CampusBox> CampusBox::parse(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    double v[4];
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        v[k] = parts[k].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[k]))
            return std::nullopt;
    }
    const CampusBox box { v[0], v[1], v[2], v[3] };
    if (std::abs(box.minLon) > 180 || std::abs(box.maxLon) > 180 || std::abs(box.minLat) > 90
        || std::abs(box.maxLat) > 90 || box.minLon > box.maxLon || box.minLat > box.maxLat)
        return std::nullopt;
    return box;
}

} // namespace qvn
