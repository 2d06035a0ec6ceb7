// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace qvn::dev {

/// Failures the dev server can be told to produce, so tests drive a client's failure paths
/// over a real socket. Applied, in this order, to requests whose path starts with `pathPrefix`:
/// the delay, then the portal answer, then the error status.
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

    [[nodiscard]] bool active() const { return portal != Portal::none || errorStatus != 0 || delayMs > 0; }

    /// From the admin endpoint's JSON: "portal" ("page", "redirect", "none"), "status",
    /// "delay_ms", "count", "path_prefix", "body".
    [[nodiscard]] static DevFaults fromJson(const QJsonObject &object);
};

} // namespace qvn::dev
