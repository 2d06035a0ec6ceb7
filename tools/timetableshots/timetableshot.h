// SPDX-License-Identifier: MIT
#pragma once

// Synthetic timetable screenshots: a phone-sized week grid drawn with QPainter in the bundled
// Inter font (so one machine writes the same bytes twice), with the lines drawn as a
// recogniser would report them (the ground truth) and the entries a reading should find.
// Needs a QGuiApplication (offscreen is enough); any thread that may paint on a QImage.

#include "platform/textrecognition/textrecognizer.h"

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

namespace qvn::shots {

/// One weekly slot of a course as the grid shows it.
struct ShotSlot
{
    QString number; ///< course number, shown when `showNumbers` is on
    QString title;
    QString kind; ///< "V", "U", … or empty
    QString lecturer;
    QString room; ///< "HG E 02"
    int weekday = 1; ///< 1 Monday … 5 Friday
    int startMinute = 8 * 60 + 15; ///< minutes after midnight
    int endMinute = 10 * 60;
};

struct ShotOptions
{
    QSize size { 1170, 2532 }; ///< a phone screenshot, in pixels
    bool dark = false;
    bool german = true; ///< "Mo", "Di", … (else "Mon", "Tue", …)
    bool uhrLabels = false; ///< "8 Uhr" (else "08:00")
    bool pageTitle = false; ///< a week title above the grid
    bool headerRow = true;
    bool showNumbers = false;
    int firstHour = 8;
    int lastHour = 19;
};

/// What a reading of the shot should find for one slot.
struct ExpectedEntry
{
    QString room;
    std::optional<int> weekday; ///< none without a header row
    int hour = 0;
};

struct TimetableShot
{
    QImage image;
    QList<RecognizedLine> lines; ///< every drawn line: its text and box, confidence 1
    QList<ExpectedEntry> expected;
};

/// Draws the week.
[[nodiscard]] TimetableShot renderTimetableShot(const QList<ShotSlot> &slotList, const ShotOptions &options);

/// A week of up to `count` slots from a catalogue ("courses" of courses.json), without two
/// slots in one cell, only in rooms whose floor is a letter (a door-plate room code), chosen
/// by `seed`.
[[nodiscard]] QList<ShotSlot> weekFromCatalogue(const QByteArray &coursesJson, int count, quint32 seed);

} // namespace qvn::shots
