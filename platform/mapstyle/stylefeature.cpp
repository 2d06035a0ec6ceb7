// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylefeature.h"

namespace qvn::mapstyle {

StyleGeometryType styleGeometryTypeFromGeoJson(QStringView type)
{
    if (type == u"Point" || type == u"MultiPoint")
        return StyleGeometryType::point;
    if (type == u"LineString" || type == u"MultiLineString")
        return StyleGeometryType::lineString;
    if (type == u"Polygon" || type == u"MultiPolygon")
        return StyleGeometryType::polygon;
    return StyleGeometryType::unknown;
}

QString styleGeometryTypeName(StyleGeometryType type)
{
    switch (type) {
    case StyleGeometryType::point:
        return QStringLiteral("Point");
    case StyleGeometryType::lineString:
        return QStringLiteral("LineString");
    case StyleGeometryType::polygon:
        return QStringLiteral("Polygon");
    case StyleGeometryType::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace qvn::mapstyle
