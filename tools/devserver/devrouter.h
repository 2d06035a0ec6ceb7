// SPDX-License-Identifier: MIT
#pragma once

#include "tools/devserver/devhttp.h"

#include <functional>

namespace qvn::dev {

/// Method + path pattern routing. Patterns are literal segments and "{name}" segments, which
/// match one non-empty segment and land in DevRequest::args. The request's path is split as
/// sent (DevRequest::rawPath) and each segment decoded after, so "a%2Fb" is one segment "a/b".
class DevRouter
{
public:
    using Handler = std::function<DevResponse(DevRequest &)>;

    enum class Access { Public, SignedIn };
    /// What a request body must be: JSON ("Content-Type: application/json"), or a multipart
    /// form (a file upload), or NDJSON ("Content-Type: application/x-ndjson", a recording). A
    /// body of another type is refused with 415 before the handler runs: a web page may send
    /// text or form bodies to 127.0.0.1 without asking, never JSON or NDJSON.
    enum class Body { Json, Multipart, Ndjson };

    /// Adds a route; SignedIn routes answer 401 without a valid token and see `userId` set.
    void add(const QByteArray &method, const QString &pattern, Access access, Handler handler);
    /// Adds a route whose body is of the given kind.
    void add(const QByteArray &method, const QString &pattern, Access access, Body body, Handler handler);

    struct Match
    {
        const Handler *handler = nullptr;
        Access access = Access::Public;
        Body body = Body::Json;
        bool pathKnown = false; ///< some route has this path (for 405 against 404)
    };
    /// Finds the route for the request and fills its args.
    [[nodiscard]] Match match(DevRequest &request) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        Access access;
        Handler handler;
        Body body;
    };
    QList<Route> m_routes;
};

} // namespace qvn::dev
