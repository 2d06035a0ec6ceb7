// SPDX-License-Identifier: MIT
#include "tools/devserver/devrouter.h"

#include <QUrl>

namespace qvn::dev {

// Keeps routes in the order added and matches a request against them segment by segment. This
// overload files the route with a JSON body; match then fills the request's args and returns the
// handler with its access and body kind.
void DevRouter::add(const QByteArray &method, const QString &pattern, Access access, Handler handler)
{
    add(method, pattern, access, Body::Json, std::move(handler));
}

void DevRouter::add(
    const QByteArray &method, const QString &pattern, Access access, Body body, Handler handler)
{
    m_routes.append({ method, pattern.split(u'/', Qt::SkipEmptyParts), access, std::move(handler), body });
}

DevRouter::Match DevRouter::match(DevRequest &request) const
{
    QStringList segments
        = (request.rawPath.isEmpty() ? request.path : request.rawPath).split(u'/', Qt::SkipEmptyParts);
    if (!request.rawPath.isEmpty()) {
        // Decoding comes after the split, so an encoded slash cannot make a new segment.
        for (QString &segment : segments)
            segment = QUrl::fromPercentEncoding(segment.toUtf8());
    }
    Match result;
    for (const Route &route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        QHash<QString, QString> args;
        bool fits = true;
        for (qsizetype i = 0; i < segments.size() && fits; ++i) {
            const QString &want = route.segments[i];
            if (want.startsWith(u'{') && want.endsWith(u'}'))
                args.insert(want.mid(1, want.size() - 2), segments[i]);
            else
                fits = want == segments[i];
        }
        if (!fits)
            continue;
        // Noted before the method test, so a wrong method still reports a known path.
        result.pathKnown = true;
        if (route.method != request.method)
            continue;
        request.args = args;
        // Points into m_routes, so a Match must not outlive a change to the list.
        result.handler = &route.handler;
        result.access = route.access;
        result.body = route.body;
        return result;
    }
    return result;
}

} // namespace qvn::dev
