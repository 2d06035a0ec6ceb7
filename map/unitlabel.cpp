// SPDX-License-Identifier: MIT
#include "map/unitlabel.h"

namespace qvn {

namespace {

// Builds a feature's map text: the type key is screened first, then code and name are tidied and
// joined into one line, two lines or nothing.
bool unlabelled(const QString &typeKey)
{
    return typeKey == QLatin1String("corridor") || typeKey == QLatin1String("other")
        || typeKey == QLatin1String("stairs") || typeKey == QLatin1String("lift");
}

} // namespace

std::optional<QString> unitLabel(const NavFeature &feature)
{
    if (unlabelled(feature.typeKey))
        return std::nullopt;
    // simplified() also turns inner line breaks into spaces, so the line feed between code and
    // name is the only one a label can hold.
    const QString code = feature.code ? feature.code->simplified() : QString();
    const QString name = feature.name ? feature.name->simplified() : QString();
    if (code.isEmpty())
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    if (name.isEmpty() || name.compare(code, Qt::CaseInsensitive) == 0)
        return code;
    return code + u'\n' + name;
}

} // namespace qvn
