// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <optional>

class QHttpServerRequest;

namespace qvn::dev {

/// One request as the dev server's handlers see it.
struct DevRequest
{
    QByteArray method; ///< "GET", "POST", …
    QString path; ///< decoded path, "/api/friends/u2"
    /// The path as sent, percent-encoding kept, so an encoded "/" inside a segment stays in
    /// that segment (routing splits this one and decodes each segment).
    QString rawPath;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; ///< names in lower case
    QByteArray body;
    QHash<QString, QString> args; ///< "{name}" segments of the matched route
    QString userId; ///< the signed-in user on authenticated routes

    [[nodiscard]] QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    /// The body as a JSON object; empty when it is none.
    [[nodiscard]] QJsonObject jsonBody() const;
    /// Whether "Content-Type" names JSON ("application/json" or a "+json" type, any parameters).
    [[nodiscard]] bool hasJsonContentType() const;
    /// The session token the request is signed in with: "X-QVN-Token", else the one of
    /// "Authorization: Bearer …"; empty when there is none.
    [[nodiscard]] QString token() const;
    /// The token of "Authorization: Bearer …"; empty when there is none.
    [[nodiscard]] QString bearerToken() const;

    /// Method, paths, query, headers (names in lower case) and body of a received request.
    [[nodiscard]] static DevRequest from(const QHttpServerRequest &request);
};

/// One answer.
struct DevResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    /// Sent with "Transfer-Encoding: chunked" instead of "Content-Length".
    bool chunked = false;
    /// A held answer leaves later without blocking the server's thread, so the answers to
    /// overlapping requests can come back in any order. None: sent at once; 0: kept until
    /// `DevServer::releaseHeld`; above 0: sent after that many milliseconds (or when released).
    std::optional<int> holdMs = std::nullopt;
    /// Set: only this many bytes of the body follow the full "Content-Length", then the
    /// connection closes (DevFaults::cutAfterBytes).
    std::optional<qint64> cutAfter = std::nullopt;

    [[nodiscard]] static DevResponse json(const QJsonObject &object, int status = 200);
    [[nodiscard]] static DevResponse json(const QJsonArray &array, int status = 200);
    /// {"detail": text} with the status.
    [[nodiscard]] static DevResponse error(int status, const QString &detail);
    [[nodiscard]] static DevResponse empty(int status = 204);
};

/// {"detail": text}: the body of an answer that refuses a request, saying why.
[[nodiscard]] inline QJsonObject detailBody(const QString &text)
{
    return { { QStringLiteral("detail"), text } };
}

} // namespace qvn::dev
