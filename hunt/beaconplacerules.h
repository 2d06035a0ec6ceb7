// SPDX-License-Identifier: MIT
#pragma once

// What the camera placement screen and its door sheet write, as pure functions of the
// placement model's and the hunt's values, so the QML only binds and lays out. Texts go
// through `huntText`; whole numbers from reals through `wholeNumber`. Any thread.

#include "hunt/engine/beaconplacement.h"
#include "hunt/engine/beaconstatus.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// What the instruction line reads from.
struct PlaceStepInputs
{
    QString trackingState; ///< the tracker's state text; "normal" while tracking is normal
    qsizetype anchors = 0;
    std::optional<QString> lastPlate;
    QString firstAnchorLabel;
    bool aligned = false;
    bool hit = false;
};

/// The one instruction of the camera screen: tracking first, then the three steps (two
/// anchors, then aim). The level is not looked at: "Place here" checks it.
[[nodiscard]] QString placeStepText(const PlaceStepInputs &in);

/// The signal line's first part: "-68 dBm" (halves away from zero), or "not heard".
[[nodiscard]] QString placeSignalText(std::optional<double> emaDbm);
/// The signal line's last part: "tracking" while normal, else the state's own text.
[[nodiscard]] QString placeTrackingText(const QString &trackingState);

/// The top card's gauge: heat = (ema + 95) / 40 within 0…1; lost only without an EMA.
struct PlaceHeat
{
    double heat = 0;
    bool lost = true;
    friend bool operator==(const PlaceHeat &, const PlaceHeat &) = default;
};
[[nodiscard]] PlaceHeat placeHeat(std::optional<double> emaDbm);

/// The hit badge: "LiDAR 1.8 m" or "surface 1.8 m"; empty for a range that is not finite.
[[nodiscard]] QString placeHitBadge(BeaconPlacement::Method method, double rangeM);
/// The crosshair's tint name: "white" without a hit, "success" for a depth hit, else "warning".
[[nodiscard]] QString placeCrosshairTint(std::optional<BeaconPlacement::Method> method);

/// The review's alignment value: "60 % · 2 anchors" (quality as whole percent).
[[nodiscard]] QString placeAlignmentText(double quality, qint64 anchors);
/// A listed door's distance: "~12 m"; empty without one.
[[nodiscard]] QString placeDoorDistanceText(std::optional<double> metres);
/// The door sheet's empty text: with a position "No named doors found nearby on this floor.",
/// without one "No indoor position yet, so nearby doors can't be listed."
[[nodiscard]] QString placeDoorsEmptyText(bool hasPosition);

/// The review's "Floor" value: the level id's dot-separated parts without the first (empty
/// parts dropped), joined with spaces ("X.B1.2" gives "B1 2"; a single part gives "").
[[nodiscard]] QString placeFloorText(const QString &levelId);

/// One review row: a label and its value.
struct PlaceReviewRow
{
    QString label;
    QString value;
    friend bool operator==(const PlaceReviewRow &, const PlaceReviewRow &) = default;
};
/// The review's rows in order: Method, Floor, Height above floor (with a height), From the
/// strongest signal (with a distance), Peak signal (with a peak), Alignment.
[[nodiscard]] QList<PlaceReviewRow> placeReviewRows(const BeaconPlacement &placement);
/// The review's title: "Place 4:1021 here?".
[[nodiscard]] QString placeReviewTitle(const QString &key);

/// The verdict's heading and symbol.
struct PlaceVerdictHeading
{
    QString title;
    QString symbol;
    friend bool operator==(const PlaceVerdictHeading &, const PlaceVerdictHeading &) = default;
};
/// "Confirmed!" for a valid answer whose beacon is confirmed, "Placed!" for another valid one,
/// "Not counted" otherwise.
[[nodiscard]] PlaceVerdictHeading placeVerdictHeading(bool valid, std::optional<BeaconStatus> status);

} // namespace qvn
