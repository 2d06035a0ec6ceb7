// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qvn::contributetexts {

// The texts of the contribution screens that carry values, as pure rules so the screens only
// lay them out. Pure; any thread. English wording through the translator's "ContributeTexts".

/// One row of the sensor check: a check mark when `ok`, else a warning mark, and its text.
struct CheckRow
{
    bool ok = false;
    QString text;
    friend bool operator==(const CheckRow &, const CheckRow &) = default;
};

/// The location authorisation as the recorder reports it (0 not asked … 4 when in use).
[[nodiscard]] CheckRow locationRow(int authStatus, bool preciseLocation);
/// An unknown Bluetooth state counts as on: the check should not warn before it knows.
[[nodiscard]] CheckRow bluetoothRow(std::optional<bool> bluetoothOn);
[[nodiscard]] CheckRow beaconRow(qint64 beaconsInLastScan);
/// The Bluetooth row's button: "Open Settings" while the radio is known to be off, where the
/// user can turn it on; empty otherwise.
[[nodiscard]] QString bluetoothActionTitle(std::optional<bool> bluetoothOn);

/// The one action that fixes the most pressing location problem.
enum class SensorAction { none, allowPreciseLocation, openSettings };
[[nodiscard]] SensorAction sensorAction(int authStatus, bool preciseLocation);
/// "Allow precise location", "Open Settings", or empty for none.
[[nodiscard]] QString sensorActionTitle(SensorAction action);

/// "1 part of earlier walks still uploading", "2 parts …"; empty below 1 (no pill).
[[nodiscard]] QString pendingPartsText(qint64 count);

/// The time tile: whole seconds since `startedAt` (seconds since 1970) as "m:ss"; a start
/// after `now` (a clock set back) reads "0:00"; no start reads "–".
[[nodiscard]] QString elapsedText(std::optional<double> startedAt, double now);
/// The first tile's label under its `count`: "taps" after a free scan, else "checkpoints";
/// singular for exactly one.
[[nodiscard]] QString firstTileLabel(bool freeScan, qint64 count);
/// The summary's line: the headline, else the note, else "Your walk is saved.".
[[nodiscard]] QString summaryLine(const QString &headline, const QString &note);

/// "13 m" (rounded, halves away from zero); empty without metres.
[[nodiscard]] QString coverageText(std::optional<double> metres);
/// "1 walk", "0 walks"; empty without a count.
[[nodiscard]] QString walksText(std::optional<qint64> missions);

/// A floor chip's subtitle: "42% · 130 m open", or "57% · done" below one open metre.
[[nodiscard]] QString floorChipSubtitle(qint64 pct, qint64 openM);
/// The automatic chip's subtitle: "most needed: " and the floor's name, else "your floor".
[[nodiscard]] QString autoChipSubtitle(const std::optional<QString> &autoLevelName);
/// How much of a coverage bar is filled, 0 to 1: a negative share is empty, above 100 full.
[[nodiscard]] double coverageFill(qint64 pct);

/// A level identifier's floor name: its last non-empty "."-separated part, else itself.
[[nodiscard]] QString floorName(const QString &levelId);
/// "HG E": the building code and the level's floor name.
[[nodiscard]] QString freeScanFloorLabel(const QString &building, const QString &levelId);
/// "Start free scan on HG E".
[[nodiscard]] QString freeScanButtonTitle(const QString &building, const QString &levelId);

/// Whether a note may be sent: two or more user-perceived characters once white space and
/// line breaks are trimmed at both ends.
[[nodiscard]] bool noteCanBeSent(const QString &text);
/// "About checkpoint 1" for index 0; empty without a checkpoint.
[[nodiscard]] QString checkpointText(std::optional<qint64> index);

} // namespace qvn::contributetexts
