// SPDX-License-Identifier: MIT
#pragma once

// Random timetable grids as a recogniser would read them: a weekday header row, an hour
// label column and courses (title, room) in random cells, every line moved by up to 0.3 of
// the grid's pitch. Each grid knows which course it placed in which cell.

#include "linefixture.h"

#include <random>

namespace qvn::timetable::testing {

// Builds a synthetic timetable page from a seed, together with the answer a test can hold a
// reading against. The layout is drawn first; header labels, hour labels and course cells are then
// placed from it, and the lines are shuffled last so that their order gives nothing away. The
// course list is not shuffled. One engine feeds the draws in sequence, so a draw added or moved
// shifts the values after it for the same seed.
struct PlacedCourse
{
    QString room;
    // One more than the column index: 1 for the "Mo" column up to 7 for "So".
    int weekday = 0;
    int hour = 0;
};

struct RandomGrid
{
    QList<TimetableOCR::Line> lines;
    QList<PlacedCourse> courses;
};

inline RandomGrid randomGrid(quint32 seed)
{
    std::mt19937 random(seed);
    const auto uniform
        = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    const int days = std::uniform_int_distribution<int>(5, 7)(random);
    const double left = uniform(0.08, 0.14);
    const double pitch = (0.98 - left) / days;
    const double headerTop = uniform(0.04, 0.12);
    const double firstHourTop = headerTop + uniform(0.04, 0.06);
    const int firstHour = std::uniform_int_distribution<int>(7, 9)(random);
    const int hours = std::uniform_int_distribution<int>(8, 11)(random);
    const double hourHeight = (0.97 - firstHourTop) / hours;
    const double lineHeight = std::min(0.012, hourHeight / 5);
    static const char *const labels[] = { "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So" };
    RandomGrid grid;
    // Halving ±0.3 leaves at most 0.15 of a column width to either side, so a centre stays in its
    // own column.
    const auto jitterX = [&] { return uniform(-0.3, 0.3) * pitch * 0.5; };
    for (int d = 0; d < days; ++d) {
        const double centre = left + pitch * (d + 0.5);
        grid.lines.append(line(QString::fromLatin1(labels[d]), centre - 0.02 + jitterX() * 0.2,
            headerTop + uniform(-0.002, 0.002), 0.04, lineHeight));
    }
    for (int h = 0; h < hours; ++h) {
        const QString label = QStringLiteral("%1:00").arg(firstHour + h, 2, 10, QLatin1Char('0'));
        grid.lines.append(
            line(label, 0.01, firstHourTop + h * hourHeight - lineHeight / 2, 0.05, lineHeight));
    }
    const QStringList codes { QStringLiteral("HG"), QStringLiteral("NW"), QStringLiteral("FO") };
    for (int d = 0; d < days; ++d) {
        // Every second hour row stays free and the last row is not used: with 8 hours, h is 0, 2,
        // 4 and 6.
        for (int h = 0; h + 1 < hours; h += 2) {
            if (random() % 3 == 0)
                continue;
            const double centre = left + pitch * (d + 0.5) + jitterX();
            const double width = std::min(pitch * 0.8, 0.12);
            const double top = firstHourTop + h * hourHeight + uniform(-0.3, 0.3) * hourHeight * 0.5;
            // Column and hour give each cell a number of its own, e.g. 204 for d 2 and h 4, so the
            // room tells the courses apart.
            const QString room
                = codes[int(random() % 3)] + QStringLiteral(" E ") + QString::number(d * 100 + h);
            grid.lines.append(line(
                QStringLiteral("Course %1 %2").arg(d).arg(h), centre - width / 2, top, width, lineHeight));
            grid.lines.append(line(room, centre - width / 2, top + lineHeight * 1.2, width, lineHeight));
            grid.courses.append({ room, d + 1, firstHour + h });
        }
    }
    std::shuffle(grid.lines.begin(), grid.lines.end(), random);
    return grid;
}

} // namespace qvn::timetable::testing
