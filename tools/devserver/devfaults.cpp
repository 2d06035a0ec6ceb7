// SPDX-License-Identifier: MIT
#include "tools/devserver/devfaults.h"

namespace qvn::dev {

// Builds a fault configuration from a JSON object, replacing absent or wrongly typed numbers with
// defaults and forcing several into range, so a request need name only the faults it wants.
DevFaults DevFaults::fromJson(const QJsonObject &object)
{
    DevFaults faults;
    const QString portal = object.value(QStringLiteral("portal")).toString();
    faults.portal = portal == u"page" ? Portal::page
        : portal == u"redirect"       ? Portal::redirect
                                      : Portal::none;
    faults.errorStatus = object.value(QStringLiteral("status")).toInt(0);
    // Zero passes through unchanged, while 42 or 700 becomes 500.
    if (faults.errorStatus != 0 && (faults.errorStatus < 100 || faults.errorStatus > 599))
        faults.errorStatus = 500;
    // Clamped at both ends: -5 gives 0 and 200000 gives 120000.
    faults.delayMs = qBound(0, object.value(QStringLiteral("delay_ms")).toInt(0), 120'000);
    faults.count = object.value(QStringLiteral("count")).toInt(-1);
    // Checked for presence so that an absent key keeps the member's own default instead of
    // overwriting it with an empty string.
    if (object.contains(QStringLiteral("path_prefix")))
        faults.pathPrefix = object.value(QStringLiteral("path_prefix")).toString();
    if (object.contains(QStringLiteral("body")))
        faults.errorBody = object.value(QStringLiteral("body")).toString().toUtf8();
    faults.redirectTo = object.value(QStringLiteral("redirect_to")).toString();
    faults.fillerBytes = qBound<qint64>(
        0, qint64(object.value(QStringLiteral("filler_bytes")).toDouble(0)), kMaxFillerBytes);
    faults.chunked = object.value(QStringLiteral("chunked")).toBool(false);
    // Every negative value collapses to -1, the same as an absent key, while 0 is kept as a value
    // of its own.
    faults.cutAfterBytes = qMax<qint64>(-1, object.value(QStringLiteral("cut_after_bytes")).toInteger(-1));
    return faults;
}

} // namespace qvn::dev
