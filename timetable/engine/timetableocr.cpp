// SPDX-License-Identifier: MIT
#include "timetable/engine/timetableocr.h"

#include "timetable/engine/coursenumbers.h"
#include "timetable/engine/timetableentrybuilder.h"
#include "timetable/engine/timetableocrsteps.h"
#include "timetable/engine/usercharacters.h"
#include "venue/search/homoglyphs.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace qvn::timetable::TimetableOCR {

namespace {

// Turns the recogniser's lines into timetable entries plus the course numbers that no entry
// claims. analyze drives it all: it places and filters the lines, finds the header row and the
// hour axis, derives the weekday columns, groups the remaining lines by weekday, and cuts each
// group into blocks that become entries. The order matters, because the hour axis gives the left
// limit needed by both the columns and the grouping. The helpers keep no state, and a line's key
// marks it as already used for a label.
QSet<QString> keysOf(const QList<Header> &headers, const QList<Placed> &labels)
{
    QSet<QString> keys;
    for (const Header &header : headers)
        keys.insert(header.key);
    for (const Placed &label : labels)
        keys.insert(label.key);
    return keys;
}

/// A line that starts inside the hour label column ("8:15 Analysis") loses its hour prefix.
void dropHourPrefix(Placed &line, double leftLimit)
{
    if (line.minX > leftLimit)
        return;
    const qsizetype space = line.text.indexOf(u' ');
    if (space <= 0)
        return;
    const QString rest = line.text.mid(space + 1).trimmed();
    if (!rest.isEmpty() && hourLabelValue(line.text.left(space)))
        line.text = rest;
}

// Returns the weekday of the nearest column, or 0 when the line is too far from every centre. With
// centres at 0.20 and 0.36 the pitch is 0.16 and the reach 0.096, more than half a pitch, so a
// line between those two columns finds one. A lone column has no neighbour to measure against and
// uses 0.2.
int weekdayOf(const Placed &line, const QList<Column> &columns)
{
    if (columns.isEmpty())
        return 0;
    const double pitch = columns.size() >= 2 ? std::abs(columns[1].centre - columns[0].centre) : 0.2;
    qsizetype nearest = 0;
    for (qsizetype i = 1; i < columns.size(); ++i) {
        if (std::abs(columns[i].centre - line.midX) < std::abs(columns[nearest].centre - line.midX))
            nearest = i;
    }
    return std::abs(columns[nearest].centre - line.midX) <= 0.6 * pitch ? columns[nearest].weekday : 0;
}

std::optional<int> hourAt(const std::optional<HourFit> &fit, double top)
{
    if (!fit)
        return std::nullopt;
    const double hour = std::round(fit->intercept + fit->slope * top);
    if (!std::isfinite(hour) || hour < fit->minHour - 1 || hour > fit->maxHour + 1)
        return std::nullopt;
    return int(hour);
}

// A course number or room is proof enough. A title alone must be longer than three characters, lie
// in a weekday column with a known hour, and come from at least two lines, which keeps stray page
// text out.
bool survives(const Entry &entry, int weekday)
{
    if (entry.courseNumber || entry.room)
        return true;
    return entry.title && userLength(*entry.title) > 3 && weekday >= 1 && entry.hourRow
        && entry.lineCount >= 2;
}

} // namespace

QString Entry::id() const
{
    return QString::number(weekday.value_or(0)) + u'|' + QString::number(hourRow.value_or(-1)) + u'|'
        + kind.value_or(QString()) + u'|' + room.value_or(QString()) + u'|' + title.value_or(QString()) + u'|'
        + courseNumber.value_or(QString());
}

QStringList recognitionLanguages()
{
    return { QStringLiteral("de-CH"), QStringLiteral("en-US") };
}

// Folding comes before removeDuplicates, so that two spellings with the same folded form leave one
// word. The text comparison on equal lengths makes the order independent of the input order.
QStringList customWords(const QStringList &adding, const QStringList &campusBuildingCodes)
{
    QStringList words;
    for (const QString &word : adding)
        words.append(foldHomoglyphs(word));
    words.append(campusBuildingCodes);
    words.removeDuplicates();
    words.removeIf([](const QString &word) { return !onlyLetters(word); });
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        const qsizetype lengthA = userLength(a), lengthB = userLength(b);
        return lengthA != lengthB ? lengthA > lengthB : a < b;
    });
    return words;
}

Reading analyze(const QList<Line> &lines, const QStringList &buildingCodes)
{
    Reading reading;
    reading.linesRead = int(std::min<qsizetype>(lines.size(), std::numeric_limits<int>::max()));
    QList<Placed> kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (std::optional<Placed> placed = place(lines[i], int(i)))
            kept.append(std::move(*placed));
    }
    if (kept.isEmpty())
        return reading;

    // Course numbers are collected from all kept lines, before those above the header or in the
    // hour column are dropped, so a number outside the grid can still be reported as loose.
    QStringList texts;
    for (const Placed &line : kept)
        texts.append(line.text);
    const QStringList looseCandidates = courseNumbers(texts.join(u'\n'));

    const QList<Header> headers = findHeaderRow(kept);
    QList<Placed> body;
    if (headers.isEmpty()) {
        body = kept;
    } else {
        // The highest label sets the cut. Header lines are let through by key, because the topmost
        // one is not strictly below its own top.
        double headerTop = headers.front().top;
        QSet<QString> headerKeys;
        for (const Header &header : headers) {
            headerTop = std::min(headerTop, header.top);
            headerKeys.insert(header.key);
        }
        for (const Placed &line : kept) {
            if (line.top > headerTop || headerKeys.contains(line.key))
                body.append(line);
        }
    }

    // The right edge of the widest hour label, plus a small margin, separates the hour column from
    // the grid. Without labels the limit stays 0.
    const HourAxis axis = findHourAxis(body);
    double leftLimit = 0;
    if (!axis.labels.isEmpty()) {
        leftLimit = axis.labels.front().maxX;
        for (const Placed &label : axis.labels)
            leftLimit = std::max(leftLimit, label.maxX);
        leftLimit += 0.004;
    }
    const QList<Column> columns = makeColumns(headers, leftLimit);
    reading.weekdayColumns = int(columns.size());
    reading.hourLabels = int(axis.labels.size());

    const QSet<QString> skipped = keysOf(headers, axis.labels);
    std::map<int, QList<Placed>> groups;
    for (Placed line : body) {
        // The centre decides here, so a wide line that starts in the hour column but reaches into
        // the grid stays and only loses its hour prefix.
        if (skipped.contains(line.key) || !(line.midX > leftLimit))
            continue;
        dropHourPrefix(line, leftLimit);
        groups[weekdayOf(line, columns)].append(std::move(line));
    }

    QList<Entry> entries;
    QSet<QString> ids;
    for (auto &[weekday, group] : groups) {
        // splitIntoBlocks expects its lines sorted by top.
        std::stable_sort(
            group.begin(), group.end(), [](const Placed &a, const Placed &b) { return a.top < b.top; });
        const QList<QList<Placed>> blocks
            = splitIntoBlocks(group, buildingCodes, axis.hourHeight(), !axis.fit);
        for (const QList<Placed> &block : blocks) {
            Entry entry = makeEntry(block, buildingCodes);
            if (weekday >= 1)
                entry.weekday = weekday;
            double top = block.front().top;
            for (const Placed &line : block)
                top = std::min(top, line.top);
            entry.hourRow = hourAt(axis.fit, top);
            if (!survives(entry, weekday))
                continue;
            // Weekday and hour are part of the id, so it is built only after both are set. Of two
            // entries with one id the first stays, even if lecturer or confidence differ.
            const QString id = entry.id();
            if (ids.contains(id))
                continue;
            ids.insert(id);
            entries.append(std::move(entry));
        }
    }
    // The value 99 sorts a missing weekday or hour behind each real one.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const auto key
            = [](const Entry &e) { return std::pair(e.weekday.value_or(99), e.hourRow.value_or(99)); };
        return key(a) < key(b);
    });
    reading.entries = entries;

    // Both sides go through courseNumberDigits, so numbers are matched by that key and not by
    // their full spelling.
    QSet<QString> entryKeys;
    for (const Entry &entry : entries) {
        if (entry.courseNumber)
            entryKeys.insert(courseNumberDigits(*entry.courseNumber));
    }
    for (const QString &number : looseCandidates) {
        if (!entryKeys.contains(courseNumberDigits(number)))
            reading.looseCourseNumbers.append(number);
    }
    return reading;
}

} // namespace qvn::timetable::TimetableOCR
