// SPDX-License-Identifier: MIT
#pragma once

// Reading a weekly timetable grid from the text lines a recogniser found in a screenshot: the
// weekday header row, the column of hour labels, the weekday columns, entry blocks per column
// and the course numbers that belong to no entry. Pure functions over value types; any thread.
//
// Coordinates: boxes come in normalised to the image (0…1) with the origin at the LOWER left,
// as recognisers report them; the analysis turns them once so that "top" grows downwards.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace qvn::timetable::TimetableOCR {

/// One recognised line: the recogniser's best candidate (untrimmed), its confidence 0…1 and
/// its box, normalised, origin at the lower left.
struct Line
{
    QString text;
    double confidence = 0;
    QRectF box;

    friend bool operator==(const Line &, const Line &) = default;
};

/// One course slot read from the grid.
struct Entry
{
    std::optional<QString> room; ///< building, floor and room number joined by single spaces
    std::optional<QString> building;
    std::optional<QString> floor;
    std::optional<QString> title;
    std::optional<QString> kind; ///< one of "V", "U", "G", "P", "S", "K", "A"
    std::optional<QString> lecturer;
    std::optional<QString> courseNumber; ///< normalised "ddd-dddd-dd" plus letters
    std::optional<int> weekday; ///< 1 Monday … 7 Sunday; missing outside every column
    std::optional<int> hourRow; ///< hour of day the entry starts at, from the hour axis
    double confidence = 0; ///< mean of the block's lines
    int lineCount = 0;

    /// "weekday|hour|kind|room|title|number" (0 and -1 for a missing weekday and hour); two
    /// entries with one id are duplicates.
    [[nodiscard]] QString id() const;

    friend bool operator==(const Entry &, const Entry &) = default;
};

/// The result of one analysis.
struct Reading
{
    QList<Entry> entries; ///< by weekday, then hour; entries without weekday last
    QStringList looseCourseNumbers; ///< numbers on the page that belong to no entry
    int linesRead = 0; ///< lines handed in, before any filtering
    int weekdayColumns = 0;
    int hourLabels = 0;

    friend bool operator==(const Reading &, const Reading &) = default;
};

/// The languages the recogniser reads, in order: "de-CH", "en-US".
[[nodiscard]] QStringList recognitionLanguages();

/// The minimum text height handed to the recogniser, as a share of the image height.
inline constexpr double kMinimumTextHeight = 0.005;

/// The word list for the recogniser's custom words and the room parser's building codes: the
/// given words folded (upper case, look-alikes replaced) plus `campusBuildingCodes` unchanged,
/// each once, only words made of letters, longest first, then in ascending order.
[[nodiscard]] QStringList customWords(const QStringList &adding, const QStringList &campusBuildingCodes);

/// The whole analysis of one screenshot's lines, with the word list as building codes. Lines
/// with a non-finite number are dropped and boxes are clamped to the image, so any input is
/// safe; `linesRead` still counts every line handed in.
[[nodiscard]] Reading analyze(const QList<Line> &lines, const QStringList &buildingCodes);

} // namespace qvn::timetable::TimetableOCR
