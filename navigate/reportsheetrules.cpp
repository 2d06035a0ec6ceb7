// SPDX-License-Identifier: MIT
#include "navigate/reportsheetrules.h"

namespace qvn {

// Holds the table of report reasons and chooses the sheet's short texts. Both name lookups scan
// the same table, one by wire name and one by enum value, so a row changes both directions at
// once. The longer spot text starts from the floor detail, so a new wording there shows in both.
// Apart from the table, which is built on the first call and handed out by reference, no state is
// kept.
const QList<NavReportReasonRow> &navReportReasonRows()
{
    static const QList<NavReportReasonRow> rows {
        { RouteReportReason::notPossible, QStringLiteral("not_possible"), QStringLiteral("Not possible here"),
            QStringLiteral("nosign") },
        { RouteReportReason::lockedDoor, QStringLiteral("locked_door"), QStringLiteral("Locked door"),
            QStringLiteral("lock.fill") },
        { RouteReportReason::badgeOnly, QStringLiteral("badge_only"),
            QStringLiteral("No access / badge only"), QStringLiteral("person.badge.key.fill") },
        { RouteReportReason::stairsOnly, QStringLiteral("stairs_only"),
            QStringLiteral("Stairs only (not step-free)"), QStringLiteral("figure.stairs") },
        { RouteReportReason::construction, QStringLiteral("construction"), QStringLiteral("Construction"),
            QStringLiteral("hammer.fill") },
        { RouteReportReason::wrongWay, QStringLiteral("wrong_way"),
            QStringLiteral("Wrong way / doesn't exist"), QStringLiteral("nosign") },
        { RouteReportReason::other, QStringLiteral("other"), QStringLiteral("Other"),
            QStringLiteral("ellipsis.circle.fill") },
    };
    return rows;
}

std::optional<RouteReportReason> navReportReasonFromRaw(const QString &raw)
{
    for (const NavReportReasonRow &row : navReportReasonRows()) {
        // The match is exact and case-sensitive: "Locked_door" finds nothing.
        if (row.raw == raw)
            return row.reason;
    }
    return std::nullopt;
}

QString navReportReasonRaw(const std::optional<RouteReportReason> &reason)
{
    if (!reason)
        return {};
    for (const NavReportReasonRow &row : navReportReasonRows()) {
        if (row.reason == *reason)
            return row.raw;
    }
    // A reason added to the enum without a row in the table ends here and looks the same as no
    // reason at all.
    return {};
}

QString navReportSpotTitle(NavReportPhase phase)
{
    return phase == NavReportPhase::guidance ? QStringLiteral("Where you are on the route")
                                             : QStringLiteral("The spot you tapped");
}

QString navReportSpotDetail(
    const std::optional<NavReportSegment> &segment, const std::function<QString(const QString &)> &levelName)
{
    if (!segment)
        return QStringLiteral("Pick the spot on the map");
    // The missing level is tested first, because the comparison after it reads the value.
    if (!segment->levelId || *segment->levelId == u"OUT")
        return QStringLiteral("Outside");
    // An empty `levelName` function may be passed; the raw id then stands in, so level "E1" reads
    // "Floor E1".
    return QStringLiteral("Floor ") + (levelName ? levelName(*segment->levelId) : *segment->levelId);
}

QString navReportSegmentText(
    const std::optional<NavReportSegment> &segment, const std::function<QString(const QString &)> &levelName)
{
    const QString spot = navReportSpotDetail(segment, levelName);
    if (!segment)
        return spot;
    return spot + QStringLiteral(" · picked on the map. Tap to pick again.");
}

QString navReportSendLabel(bool quick, bool sending)
{
    // Sending wins over the form, so both forms show the same label meanwhile.
    if (sending)
        return QStringLiteral("Sending…");
    return quick ? QStringLiteral("Send") : QStringLiteral("Send report");
}

} // namespace qvn
