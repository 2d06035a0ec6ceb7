// SPDX-License-Identifier: MIT
#pragma once

// The steps of the timetable grid analysis, open to the tests and the entry builder: kept
// lines with their geometry, the header row, hour labels and the hour axis, weekday columns.
// Pure; the weekday word table is built once per process and shared read-only.

#include "timetable/engine/timetableocr.h"

#include <QHash>

namespace qvn::timetable::TimetableOCR {

/// A kept line with its geometry; `top` and `bottom` grow downwards (0 top edge, 1 bottom).
struct Placed
{
    QString text; ///< trimmed, never empty
    double confidence = 0;
    double minX = 0, maxX = 0, midX = 0;
    double top = 0, bottom = 0, height = 0;
    QString key; ///< decimal index of the line in the recogniser's list
};

/// A weekday label of the header row.
struct Header
{
    int weekday = 0; ///< 1 Monday … 7 Sunday
    double midX = 0;
    double top = 0;
    QString key;
};

/// A weekday column of the grid at its horizontal centre.
struct Column
{
    int weekday = 0;
    double centre = 0;

    friend bool operator==(const Column &, const Column &) = default;
};

/// The hour of day at a vertical position y is intercept + slope × y.
struct HourFit
{
    double intercept = 0;
    double slope = 0; ///< hours per unit of image height
    int minHour = 0;
    int maxHour = 0;
};

struct HourAxis
{
    QList<Placed> labels; ///< the hour label column, duplicates included; may be empty
    std::optional<HourFit> fit;

    /// 1 / slope: the height of one hour in image units; 0 without a fit.
    [[nodiscard]] double hourHeight() const { return fit ? 1.0 / fit->slope : 0.0; }
};

/// The 31 upper-case weekday words ("MONTAG", "MO", "TUE", …) with their weekday.
[[nodiscard]] const QHash<QString, int> &weekdayWords();

/// The regular expressions an hour label is tried against, in order.
[[nodiscard]] QStringList hourLabelPatterns();

/// A kept line (non-empty trimmed text, confidence ≥ 0.25, finite numbers) with its geometry,
/// the box clamped to the image; nothing otherwise.
[[nodiscard]] std::optional<Placed> place(const Line &line, int index);

/// The weekday header row: the row of weekday labels with the most labels (the higher on a
/// tie), one per weekday, left to right; empty when the weekdays do not increase rightwards.
[[nodiscard]] QList<Header> findHeaderRow(const QList<Placed> &lines);

/// The hour an hour label stands for ("08:00", "8.15", "8-9", "8 Uhr", "8h" → 8), 6…23 only.
[[nodiscard]] std::optional<int> hourLabelValue(const QString &text);

/// The column of hour labels and the straight line through their hours over height.
[[nodiscard]] HourAxis findHourAxis(const QList<Placed> &lines);

/// Weekday columns from the headers at their median pitch, right of `leftLimit` and inside
/// the image; columns for unread weekdays are predicted, too.
[[nodiscard]] QList<Column> makeColumns(const QList<Header> &headers, double leftLimit);

} // namespace qvn::timetable::TimetableOCR
