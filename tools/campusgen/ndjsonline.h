// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qvn::campus {

/// `object` as one line of a newline-delimited JSON file: compact, ending in '\n'.
inline QByteArray ndjsonLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace qvn::campus
