// SPDX-License-Identifier: MIT
#include "tools/devserver/devhttp.h"

#include <QJsonDocument>

namespace qvn::dev {

QJsonObject DevRequest::jsonBody() const
{
    return QJsonDocument::fromJson(body).object();
}

DevResponse DevResponse::json(const QJsonObject &object, int status)
{
    return { status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json", {} };
}

DevResponse DevResponse::json(const QJsonArray &array, int status)
{
    return { status, QJsonDocument(array).toJson(QJsonDocument::Compact), "application/json", {} };
}

DevResponse DevResponse::error(int status, const QString &detail)
{
    return json(QJsonObject { { QStringLiteral("detail"), detail } }, status);
}

DevResponse DevResponse::empty(int status)
{
    return { status, {}, "application/json", {} };
}

} // namespace qvn::dev
