// SPDX-License-Identifier: MIT
#include "hunt/beaconplacerules.h"

#include "hunt/engine/hunttext.h"
#include "hunt/huntscreenrules.h"

#include <algorithm>
#include <cmath>

namespace qvn {

// Turns placement values into the texts, tint names and gauge level that the camera screen shows.
// Nothing here keeps state, so the functions can be called in any order. Missing or non-finite
// numbers become a fallback text, an empty string or an omitted row. placeStepText tests its
// conditions in order and the first unmet one picks the line, so a later test may rely on the
// earlier ones having passed. placeReviewRows builds on placeFloorText and placeAlignmentText; the
// others stand alone.
QString placeStepText(const PlaceStepInputs &in)
{
    if (in.trackingState != u"normal")
        return huntText("Move the phone slowly so the camera can start tracking.");
    if (in.anchors == 0) {
        return huntText(
            "Step 1 of 3 — point the camera at a door plate (like \"KM F 33.1\") until it's read, or "
            "tap \"I'm at a door\".");
    }
    if (in.anchors == 1) {
        // The last plate read wins; when no plate was read, the first anchor's own label stands
        // in.
        return huntText("Step 2 of 3 — walk at least 3 m to a different door and read its plate (last: %1).")
            .arg(in.lastPlate.value_or(in.firstAnchorLabel));
    }
    // Reached only with two or more anchors, so a missing alignment is put down to their spacing.
    if (!in.aligned)
        return huntText("Your two anchors are too close together. Read one more plate at least 3 m away.");
    if (!in.hit)
        return huntText(
            "Step 3 of 3 — aim the crosshair at the beacon (closer than 5 m works best with LiDAR).");
    return huntText("Step 3 of 3 — crosshair on the beacon? Tap Place here.");
}

QString placeSignalText(std::optional<double> emaDbm)
{
    // Both a missing average and one that wholeNumber gives nothing for end as "not heard".
    const std::optional<qint64> dbm = emaDbm ? wholeNumber(*emaDbm) : std::nullopt;
    return dbm ? huntText("%1 dBm").arg(*dbm) : huntText("not heard");
}

QString placeTrackingText(const QString &trackingState)
{
    return trackingState == u"normal" ? huntText("tracking") : trackingState;
}

PlaceHeat placeHeat(std::optional<double> emaDbm)
{
    // Tested before the clamp because std::clamp would hand a NaN straight through to the gauge.
    if (!emaDbm || !std::isfinite(*emaDbm))
        return { 0, true };
    // -95 dBm is cold and -55 dBm is full heat: -75 gives 20 / 40 = 0.5, while -50 gives 1.125 and
    // is cut to 1.
    return { std::clamp((*emaDbm + 95) / 40, 0.0, 1.0), false };
}

QString placeHitBadge(BeaconPlacement::Method method, double rangeM)
{
    if (!std::isfinite(rangeM))
        return {};
    const QString range = QString::number(rangeM, 'f', 1);
    return method == BeaconPlacement::Method::arkitLidar ? huntText("LiDAR %1 m").arg(range)
                                                         : huntText("surface %1 m").arg(range);
}

QString placeCrosshairTint(std::optional<BeaconPlacement::Method> method)
{
    if (!method)
        return QStringLiteral("white");
    return *method == BeaconPlacement::Method::arkitLidar ? QStringLiteral("success")
                                                          : QStringLiteral("warning");
}

QString placeAlignmentText(double quality, qint64 anchors)
{
    // Quality is a fraction, so 0.6 shows as 60; a dash takes its place when there is no whole
    // number.
    const std::optional<qint64> percent = wholeNumber(quality * 100);
    return huntText("%1 % · %2 anchors")
        .arg(percent ? QString::number(*percent) : QStringLiteral("–"))
        .arg(anchors);
}

QString placeDoorDistanceText(std::optional<double> metres)
{
    const std::optional<qint64> whole = metres ? wholeNumber(*metres) : std::nullopt;
    return whole ? huntText("~%1 m").arg(*whole) : QString();
}

QString placeDoorsEmptyText(bool hasPosition)
{
    return hasPosition ? huntText("No named doors found nearby on this floor.")
                       : huntText("No indoor position yet, so nearby doors can't be listed.");
}

QString placeFloorText(const QString &levelId)
{
    QStringList parts = levelId.split(u'.', Qt::SkipEmptyParts);
    // An empty id leaves no parts, and removeFirst must not run on an empty list.
    if (!parts.isEmpty())
        parts.removeFirst();
    return parts.join(u' ');
}

QList<PlaceReviewRow> placeReviewRows(const BeaconPlacement &placement)
{
    const auto metres = [](double value) { return huntText("%1 m").arg(QString::number(value, 'f', 1)); };
    QString method;
    // There is no default case: a method added to the enum needs its own label here, or its row
    // shows an empty value.
    switch (placement.method) {
    case BeaconPlacement::Method::arkitLidar:
        method = huntText("LiDAR depth");
        break;
    case BeaconPlacement::Method::arkitPlane:
        method = huntText("Camera surface");
        break;
    case BeaconPlacement::Method::manual:
        method = huntText("Map");
        break;
    }
    // Method, Floor and Alignment are always listed, even with an empty value; the three rows
    // between them appear only when their number is usable.
    QList<PlaceReviewRow> rows { { huntText("Method"), method },
        { huntText("Floor"), placeFloorText(placement.levelId) } };
    if (placement.z && std::isfinite(*placement.z))
        rows.append({ huntText("Height above floor"), metres(*placement.z) });
    if (placement.distanceToPeakM && std::isfinite(*placement.distanceToPeakM))
        rows.append({ huntText("From the strongest signal"), metres(*placement.distanceToPeakM) });
    if (const std::optional<qint64> peak
        = placement.peakRssi ? wholeNumber(*placement.peakRssi) : std::nullopt)
        rows.append({ huntText("Peak signal"), huntText("%1 dBm").arg(*peak) });
    // A placement without an anchor count reads as "0 anchors".
    rows.append({ huntText("Alignment"),
        placeAlignmentText(placement.arAlignmentQuality, placement.arAnchorCount.value_or(0)) });
    return rows;
}

QString placeReviewTitle(const QString &key)
{
    return huntText("Place %1 here?").arg(key);
}

PlaceVerdictHeading placeVerdictHeading(bool valid, std::optional<BeaconStatus> status)
{
    // Validity is decided first, so the status of an invalid answer is ignored.
    if (!valid)
        return { huntText("Not counted"), QStringLiteral("exclamationmark.triangle.fill") };
    // An empty status compares unequal to confirmed and falls through to "Placed!".
    if (status == BeaconStatus::confirmed)
        return { huntText("Confirmed!"), QStringLiteral("checkmark.seal.fill") };
    return { huntText("Placed!"), QStringLiteral("checkmark.seal.fill") };
}

} // namespace qvn
