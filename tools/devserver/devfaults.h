// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qvn::dev {

/// Failures the dev server can be told to produce, so tests drive a client's failure paths
/// over a real socket. Applied, in this order, to requests whose path starts with `pathPrefix`:
/// the delay, then the redirect, then the portal answer, then the error status, then the
/// oversized answer. The delay holds whichever answer results on a timer; the server keeps
/// serving other requests meanwhile.
struct DevFaults
{
    enum class Portal {
        none,
        page, ///< 200 with an HTML sign-in page, as a sign-in portal answers
        redirect, ///< 302 to the portal's sign-in page
    };
    Portal portal = Portal::none;
    int errorStatus = 0; ///< 0: none
    QByteArray errorBody = R"({"detail":"injected failure"})";
    int delayMs = 0;
    /// Not empty: 302 with this "Location", so a client's redirect handling can be watched
    /// (e.g. pointed at a second server of the test).
    QString redirectTo;
    /// Above 0: 200 with a body of this many filler bytes ("x"), for clients' body caps.
    qint64 fillerBytes = 0;
    /// The filler, or else the route's own answer, goes out chunked, without
    /// "Content-Length", so only a running count can catch an oversized one.
    bool chunked = false;
    /// 0 or more: the route's own answer goes out with its full "Content-Length" but only
    /// this many bytes of its body, then the connection closes: a download cut short.
    qint64 cutAfterBytes = -1;
    int count = -1; ///< how many requests get the faults; -1: every one
    QString pathPrefix = QStringLiteral("/api/");

    /// The server as if it were down: 503 for every request.
    [[nodiscard]] static DevFaults unavailable()
    {
        DevFaults faults;
        faults.errorStatus = 503;
        faults.pathPrefix = QStringLiteral("/");
        return faults;
    }

    [[nodiscard]] bool active() const
    {
        return portal != Portal::none || errorStatus != 0 || delayMs > 0 || !redirectTo.isEmpty()
            || fillerBytes > 0 || cutAfterBytes >= 0 || chunked;
    }

    /// The largest filler the admin endpoint accepts.
    static constexpr qint64 kMaxFillerBytes = 256 * 1024 * 1024;

    /// From the admin endpoint's JSON: "portal" ("page", "redirect", "none"), "status",
    /// "delay_ms", "count", "path_prefix", "body", "redirect_to", "filler_bytes" (up to
    /// kMaxFillerBytes), "chunked", "cut_after_bytes".
    [[nodiscard]] static DevFaults fromJson(const QJsonObject &object);
};

} // namespace qvn::dev
