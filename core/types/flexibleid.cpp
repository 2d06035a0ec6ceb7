// SPDX-License-Identifier: MIT
#include "core/types/flexibleid.h"

#include <cmath>

namespace qvn {

std::optional<QString> flexibleIdText(const QJsonValue &json)
{
    if (json.isString())
        return json.toString();
    if (json.isDouble()) {
        const double truncated = std::trunc(json.toDouble());
        // Whole numbers beyond 64 bits keep their digits through the double's own text.
        if (std::fabs(truncated) < 9.2e18)
            return QString::number(qint64(truncated));
        return QString::number(truncated, 'f', 0);
    }
    return std::nullopt;
}

FlexibleID JsonCodec<FlexibleID>::decode(const QJsonValue &json)
{
    if (auto text = flexibleIdText(json))
        return FlexibleID { *text };
    throw JsonDecodeError(QStringLiteral("id is neither string nor number"));
}

} // namespace qvn
