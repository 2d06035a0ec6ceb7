// SPDX-License-Identifier: MIT
#include "venue/location/mylocation.h"

#include <QHashFunctions>

namespace qvn {

// Turns a position's source into text and back, and hashes positions consistently with their
// equality. The names are spelled only in `sourceName`, which the reverse lookup and the hash both
// use.
QString MyLocation::sourceName(Source source)
{
    switch (source) {
    case Source::Ble:
        return QStringLiteral("ble");
    case Source::Fused:
        return QStringLiteral("fused");
    case Source::Gps:
        break;
    }
    return QStringLiteral("gps");
}

std::optional<MyLocation::Source> MyLocation::sourceFromName(const QString &name)
{
    // A source added to the enum must be added to this list too, or its name is not recognised.
    for (Source s : { Source::Ble, Source::Fused, Source::Gps }) {
        if (name == sourceName(s))
            return s;
    }
    return std::nullopt;
}

size_t qHash(const MyLocation &l, size_t seed)
{
    // The `has_value` flags keep an absent text apart from an empty one, which equality also
    // treats as different.
    return qHashMulti(seed, l.lon, l.lat, l.levelId.has_value(), l.levelId.value_or(QString()),
        l.building.has_value(), l.building.value_or(QString()), l.accuracyM, MyLocation::sourceName(l.source),
        l.timestamp);
}

} // namespace qvn
