// SPDX-License-Identifier: MIT
#include "tools/devserver/devhttp.h"

#include <QHttpServerRequest>
#include <QJsonDocument>

namespace qvn::dev {

namespace {

// Turns Qt's HTTP requests into plain values for the handlers and builds the answers they give
// back. DevRequest::from copies what it needs, so the helpers for JSON bodies, content types and
// tokens work on that copy alone. Header names are lowered while copying, which the lookup in
// header() relies on. The answer builders label their body as JSON and leave chunking, holding and
// cutting at their defaults.
QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

} // namespace

DevRequest DevRequest::from(const QHttpServerRequest &request)
{
    DevRequest devRequest;
    devRequest.method = methodText(request.method());
    devRequest.path = request.url().path();
    devRequest.rawPath = request.url().path(QUrl::FullyEncoded);
    devRequest.query = request.query();
    // A header name sent twice keeps its last value, since insert replaces the entry.
    for (const auto &[name, value] : request.headers())
        devRequest.headers.insert(name.toLower(), value);
    devRequest.body = request.body();
    return devRequest;
}

QJsonObject DevRequest::jsonBody() const
{
    // Malformed JSON, an array or a bare value all come back as an empty object.
    return QJsonDocument::fromJson(body).object();
}

bool DevRequest::hasJsonContentType() const
{
    QByteArray type = header("content-type");
    // Parameters are cut off before comparing: "application/json; charset=utf-8" becomes
    // "application/json".
    if (const qsizetype semicolon = type.indexOf(';'); semicolon >= 0)
        type.truncate(semicolon);
    type = type.trimmed().toLower();
    return type == "application/json" || (type.startsWith("application/") && type.endsWith("+json"));
}

QString DevRequest::token() const
{
    const QByteArray token = header("x-qvn-token");
    return token.isEmpty() ? bearerToken() : QString::fromUtf8(token);
}

QString DevRequest::bearerToken() const
{
    const QByteArray authorization = header("authorization");
    // The scheme must match exactly, capital B and one space; 7 is the length of "Bearer ".
    return authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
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
