// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/routerecords.h"
#include "navigate/navreport.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

/// The texts of the route problem report sheet that depend on the report: the reasons as the
/// sheet lists them, where the reported spot is, and the send button's label. Pure functions.
namespace qvn {

/// One reason as the sheet shows it: its wire name, title and symbol.
struct NavReportReasonRow
{
    RouteReportReason reason = RouteReportReason::other;
    QString raw;
    QString title;
    QString symbol;
};

/// All seven reasons in the order the sheet lists them.
[[nodiscard]] const QList<NavReportReasonRow> &navReportReasonRows();
/// The reason of a wire name ("locked_door"); none for any other text.
[[nodiscard]] std::optional<RouteReportReason> navReportReasonFromRaw(const QString &raw);
/// The wire name of a reason; empty without one.
[[nodiscard]] QString navReportReasonRaw(const std::optional<RouteReportReason> &reason);

/// The quick form's spot title: where the user is during guidance, else the tapped spot.
[[nodiscard]] QString navReportSpotTitle(NavReportPhase phase);
/// The spot as a floor: "Pick the spot on the map" without a spot, "Floor <name>" on a level,
/// "Outside" without one (the outdoor level "OUT" counts as outside too).
[[nodiscard]] QString navReportSpotDetail(
    const std::optional<NavReportSegment> &segment, const std::function<QString(const QString &)> &levelName);
/// The full form's second scope card: the spot detail, and for a picked spot
/// " · picked on the map. Tap to pick again." after it.
[[nodiscard]] QString navReportSegmentText(
    const std::optional<NavReportSegment> &segment, const std::function<QString(const QString &)> &levelName);
/// The send button: "Sending…" while sending, else "Send" (quick form) or "Send report".
[[nodiscard]] QString navReportSendLabel(bool quick, bool sending);

} // namespace qvn
