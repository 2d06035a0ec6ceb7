// SPDX-License-Identifier: MIT
#include "timetable/engine/timetablereadingtexts.h"

#include "core/types/englishtexts.h"
#include "timetable/engine/usercharacters.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <climits>

namespace qvn::timetable::TimetableOCR {

namespace {

// Words the outcome of a reading for the user and compares read titles with catalogue titles.
// summary, slotLabel and emptyHint build display texts from a reading's values. titleQueries turns
// a title into search texts, from the full title to its first words, and titleMatchScore rates a
// catalogue title against the read one. The score splits both titles with titleTokens, which folds
// case and accents first, so both sides are compared in the same form. The functions share no
// mutable state.
QString trTimetableReadingTexts(const char *text)
{
    return QCoreApplication::translate("TimetableReadingTexts", text);
}

// The count is capped at INT_MAX before it is narrowed to int, so a huge list cannot turn into a
// negative number.
QString counted(const char *text, qsizetype n)
{
    return EnglishTexts::counted("TimetableReadingTexts", text, int(std::min<qsizetype>(n, INT_MAX)));
}

// The weekday indexes the table directly and must be 1…7; slotLabel checks this before it calls.
QString shortWeekday(int weekday)
{
    static const char *const names[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    return QLatin1String(names[weekday - 1]);
}

QString hourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

QString summary(const Reading &reading)
{
    QStringList parts;
    if (!reading.entries.isEmpty())
        parts.append(counted("%Ln entr(y|ies)", reading.entries.size()));
    // Rooms are counted once each: three entries of which two share a room give three entries and
    // two rooms.
    QSet<QString> rooms;
    for (const Entry &entry : reading.entries) {
        if (entry.room)
            rooms.insert(*entry.room);
    }
    if (!rooms.isEmpty())
        parts.append(counted("%Ln room(s)", rooms.size()));
    if (!reading.looseCourseNumbers.isEmpty())
        parts.append(counted("%Ln course number(s)", reading.looseCourseNumbers.size()));
    if (parts.isEmpty())
        return trTimetableReadingTexts("Nothing found");
    return trTimetableReadingTexts("Read %1 from the screenshot.").arg(parts.join(QStringLiteral(", ")));
}

std::optional<QString> slotLabel(const Entry &entry)
{
    // A weekday outside 1…7 is treated like a missing one, so the label falls back to the hour
    // alone or to nothing.
    const bool day = entry.weekday && *entry.weekday >= 1 && *entry.weekday <= 7;
    if (day && entry.hourRow)
        return shortWeekday(*entry.weekday) + u' ' + hourText(*entry.hourRow);
    if (day)
        return shortWeekday(*entry.weekday);
    if (entry.hourRow)
        return hourText(*entry.hourRow);
    return std::nullopt;
}

QString emptyHint(int linesRead, int weekdayColumns, int hourLabels, const QString &studentPortalName)
{
    if (linesRead == 0)
        return trTimetableReadingTexts(
            "No text at all in that image. Screenshot your timetable at full width, without "
            "zooming out, so the room codes stay legible.");
    // findHourAxis returns either no labels or at least three, so fewer than three means that no
    // hour column was found. Fewer than two day columns likewise do not count as a week grid.
    if (weekdayColumns < 2 || hourLabels < 3)
        return trTimetableReadingTexts(
            "Read %1 of text, but nothing that looks like a course: no room codes like "
            "\u201CKX G 3\u201D, no course titles and no course numbers. A %2 week view works best.")
            .arg(counted("%Ln line(s)", linesRead), studentPortalName);
    // Passing both texts in one arg call fills the placeholders in a single pass, so a percent
    // sign in one text is not taken for the other's placeholder.
    return trTimetableReadingTexts(
        "Found the week grid (%1, %2) but couldn't read anything inside the cells. Zoom in a "
        "little so the titles and room codes like \u201CKX G 3\u201D are legible.")
        .arg(counted("%Ln day column(s)", weekdayColumns), counted("%Ln hour label(s)", hourLabels));
}

// Six words give three queries: the full title, its first four words and its first two. Three
// words give the full title and the first two. The size checks also keep first() within the list.
QStringList titleQueries(const QString &title)
{
    const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QStringList queries { title };
    const auto addFirst = [&](qsizetype count) {
        const QString query = words.first(count).join(u' ');
        if (!queries.contains(query))
            queries.append(query);
    };
    if (words.size() > 4)
        addFirst(4);
    if (words.size() > 2)
        addFirst(2);
    return queries;
}

// Decomposing splits "Ü" into "U" and a combining mark, so removing marks and folding case turns
// "Übung" into "ubung".
QString foldCaseAndMarks(const QString &text)
{
    // Decompose, drop the combining marks, then fold case with the locale-free Unicode mapping.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (!c.isMark())
            bare.append(c);
    }
    return bare.toCaseFolded();
}

QStringList titleTokens(const QString &text)
{
    QStringList tokens;
    QString current;
    const auto flush = [&] {
        // Parts shorter than three characters are dropped: "Analysis II" yields only "analysis".
        if (userLength(current) >= 3)
            tokens.append(current);
        current.clear();
    };
    // Code point by code point: a letter outside the Basic Multilingual Plane is one letter.
    for (const char32_t scalar : QStringView(foldCaseAndMarks(text)).toUcs4()) {
        if (QChar::isLetterOrNumber(scalar))
            current.append(QString::fromUcs4(&scalar, 1));
        else
            flush();
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return tokens;
}

// The share of the read title's tokens found in the catalogue title, 0 to 1. It is not symmetric:
// further catalogue words cost nothing, so "Analysis" scores 1 against "Analysis und Geometrie".
double titleMatchScore(const QString &readTitle, const QString &catalogueTitle)
{
    const QStringList read = titleTokens(readTitle);
    const QStringList catalogue = titleTokens(catalogueTitle);
    if (read.isEmpty() || catalogue.isEmpty())
        return 0;
    const QSet<QString> known(catalogue.cbegin(), catalogue.cend());
    qsizetype matched = 0;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (known.contains(read[i])) {
            ++matched;
        } else if (i == read.size() - 1) {
            // The last read word may be cut off in the grid, so a prefix is enough: "Lineare Alg"
            // against "Lineare Algebra" matches both tokens and scores 1. Earlier words must match
            // whole.
            const QString &last = read[i];
            if (std::any_of(catalogue.cbegin(), catalogue.cend(),
                    [&](const QString &t) { return t.startsWith(last); }))
                ++matched;
        }
    }
    return double(matched) / double(read.size());
}

} // namespace qvn::timetable::TimetableOCR
