// SPDX-License-Identifier: MIT
#include "map/mapstylelabel.h"

#include <QCoreApplication>

namespace qvn {

// Translates a map style into the name people see and into its stored text, and reads that text
// back; a style written by mapStyleRaw comes back unchanged.
QString mapStyleLabel(AppSettings::MapStyle style)
{
    // There is no default case, so compilers can warn about unhandled enumerators.
    switch (style) {
    case AppSettings::MapStyle::apple:
        return QCoreApplication::translate("MapStyle", "Standard");
    case AppSettings::MapStyle::olvex:
        break;
    }
    return QCoreApplication::translate("MapStyle", "OLVEX");
}

QString mapStyleRaw(AppSettings::MapStyle style)
{
    return style == AppSettings::MapStyle::apple ? QStringLiteral("apple") : QStringLiteral("olvex");
}

AppSettings::MapStyle mapStyleFromRaw(const QString &raw)
{
    return raw == u"apple" ? AppSettings::MapStyle::apple : AppSettings::MapStyle::olvex;
}

} // namespace qvn
