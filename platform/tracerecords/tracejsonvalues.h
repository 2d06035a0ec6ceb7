// SPDX-License-Identifier: MIT
#pragma once

// Lenient readers of a trace record's JSON fields, shared by the record parsers of this folder:
// a missing key or a value of another type reads as nothing.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace qvn {

[[nodiscard]] inline std::optional<double> traceNumber(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

[[nodiscard]] inline std::optional<QString> traceText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

} // namespace qvn
