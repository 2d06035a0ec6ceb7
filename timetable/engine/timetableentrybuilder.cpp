// SPDX-License-Identifier: MIT
#include "timetable/engine/timetableentrybuilder.h"

#include "timetable/engine/coursenumbers.h"
#include "timetable/engine/usercharacters.h"
#include "venue/search/homoglyphs.h"

#include <QRegularExpression>
#include <algorithm>

namespace qvn::timetable::TimetableOCR {

namespace {

// Turns recognised text lines with positions into timetable entries in two steps. splitIntoBlocks
// groups consecutive lines that belong to one course slot, and makeEntry then sorts the lines of
// one block into kind, course number, room, lecturer and title. Both steps use findRoom and
// loneKind, so a change to either moves the block borders as well as the fields. The patterns and
// the letter list are built on first use and only read afterwards.
const QRegularExpression &whitespaceRun()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Accepts one to three dotted initials, at most one particle and a single surname, as in "A. B.
// von Muster". A name with its first name written out does not match and ends up in the title.
const QRegularExpression &personNamePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\p{Lu}\\.\\s?){1,3}(?:von\\s|van\\s|de\\s|di\\s)?\\p{Lu}[\\p{L}'\u2019\\-]+$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool isPersonName(const QString &text)
{
    const QRegularExpression &pattern = personNamePattern();
    return userLength(text) <= 40 && pattern.isValid() && pattern.match(text).hasMatch();
}

// The largest gap that still keeps two lines together. Heights 10 and 12 give 1.4 * 12 = 16.8; an
// hour height of 100 gives 0.2 * 100 = 20, which wins, while 60 gives 12 and leaves 16.8. Without
// an hour fit, hourHeight is ignored.
double gapThreshold(const Placed &previous, const Placed &line, double hourHeight, bool noHourFit)
{
    const double tall = 1.4 * std::max(previous.height, line.height);
    const double shortAllowance = 0.2 * hourHeight;
    return !noHourFit && shortAllowance >= tall ? shortAllowance : tall;
}

/// A line that is only a type letter. A course number of an exercise ends in the letter "U":
/// its one letter would otherwise read as a lone type, cut the slot in two and lose the number.
std::optional<QString> loneKind(const QString &text)
{
    std::optional<QString> kind = courseKind(text);
    if (kind && !courseNumbers(text).isEmpty())
        return std::nullopt;
    return kind;
}

// The first value found in a block wins; later ones are ignored.
template <typename T> void setOnce(std::optional<T> &field, const T &value)
{
    if (!field)
        field = value;
}

} // namespace

const QStringList &courseKindLetters()
{
    static const QStringList letters { QStringLiteral("V"), QStringLiteral("U"), QStringLiteral("G"),
        QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("A") };
    return letters;
}

std::optional<QString> courseKind(const QString &text)
{
    // Folding maps every letter to one or more letters: two letters before it never fold to one.
    if (userLetterCount(text) > 1)
        return std::nullopt;
    // Digits do not count here, which is why loneKind must rule out course numbers itself.
    QString letters = lettersOnly(foldHomoglyphs(text));
    // Checked again after folding, because one letter may have become several.
    if (userLength(letters) != 1)
        return std::nullopt;
    // Ü and U stand for the same kind, so callers only ever get U.
    if (letters == QStringLiteral("\u00DC"))
        letters = QStringLiteral("U");
    if (courseKindLetters().contains(letters))
        return letters;
    return std::nullopt;
}

// Tries a short text as a whole, then looks for a room inside a longer one. If KX is a building
// code, "Lecture hall KX E 1" has 19 characters, so the first try is skipped; the search starts at
// the word KX and tests "KX E 1".
std::optional<PlateOCR::RoomCode> findRoom(const QString &text, const QStringList &buildingCodes)
{
    // A room number needs a digit; folding makes none.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isNumber(); }))
        return std::nullopt;
    if (userLength(text) <= 14) {
        if (std::optional<PlateOCR::RoomCode> room = PlateOCR::roomCode(text, buildingCodes))
            return room;
    }
    const QStringList words = text.split(whitespaceRun(), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString folded = foldHomoglyphs(words[i]);
        // An empty code must be skipped, because every word starts with it.
        const bool startsWithCode = std::any_of(buildingCodes.cbegin(), buildingCodes.cend(),
            [&](const QString &code) { return !code.isEmpty() && folded.startsWith(code); });
        if (!startsWithCode)
            continue;
        // Longest window first, so that a shorter match cannot cut off the end of a room code.
        for (qsizetype size = std::min<qsizetype>(3, words.size() - i); size >= 1; --size) {
            const QString window = words.mid(i, size).join(u' ');
            if (std::optional<PlateOCR::RoomCode> room = PlateOCR::roomCode(window, buildingCodes))
                return room;
        }
    }
    return std::nullopt;
}

// Expects the lines from top to bottom, as each is measured only against the last line of the
// current block.
QList<QList<Placed>> splitIntoBlocks(
    const QList<Placed> &lines, const QStringList &buildingCodes, double hourHeight, bool noHourFit)
{
    QList<QList<Placed>> blocks;
    bool blockHasRoom = false;
    for (const Placed &line : lines) {
        const bool isRoom = findRoom(line.text, buildingCodes).has_value();
        bool opens = blocks.isEmpty();
        if (!opens) {
            // Safe to read: a block gets its first line in the same pass that creates it.
            const Placed &previous = blocks.back().back();
            const double gap = line.top - previous.bottom;
            // A room closes the text of a slot: after "Widget Theory" and "KX E 1", a line
            // "Applied Widgets" opens a new block, while a second room line stays. Overlapping
            // lines have a negative gap and do not split by distance.
            opens = gap > gapThreshold(previous, line, hourHeight, noHourFit) || loneKind(line.text)
                || (!isRoom && blockHasRoom);
        }
        if (opens) {
            blocks.append(QList<Placed>());
            blockHasRoom = false;
        }
        blocks.back().append(line);
        blockHasRoom = blockHasRoom || isRoom;
    }
    return blocks;
}

// Tests each line in a fixed order, and what nothing claims becomes title text. The order matters:
// a room line tested last would land in the title.
Entry makeEntry(const QList<Placed> &block, const QStringList &buildingCodes)
{
    Entry entry;
    QStringList titleParts;
    double confidenceSum = 0;
    for (const Placed &line : block) {
        confidenceSum += line.confidence;
        QString text = line.text.trimmed();
        const qsizetype space = text.indexOf(u' ');
        // A type letter in front of the title ("V Widget Theory I"); the text is trimmed, so a
        // space at index 1 always leaves a non-empty second piece.
        if (space == 1) {
            if (const std::optional<QString> kind = courseKind(text.left(1))) {
                setOnce(entry.kind, *kind);
                // The rest runs through the tests below, so one line can give both a kind and a
                // room.
                text = text.mid(space + 1).trimmed();
            }
        }
        if (const std::optional<QString> kind = loneKind(text)) {
            setOnce(entry.kind, *kind);
            continue;
        }
        const QStringList numbers = courseNumbers(text);
        if (!numbers.isEmpty()) {
            setOnce(entry.courseNumber, numbers.front());
            // A bare number ends here, its suffix letter allowed; with two or more letters the
            // whole line goes on to the tests below.
            if (userLetterCount(text) < 2)
                continue;
        }
        if (const std::optional<PlateOCR::RoomCode> room = findRoom(text, buildingCodes)) {
            // Code, building and floor are set together so they describe the same room. A further
            // room is dropped, not added to the title.
            if (!entry.room) {
                entry.room = room->code;
                entry.building = room->building;
                entry.floor = room->floor;
            }
            continue;
        }
        if (isPersonName(text)) {
            setOnce(entry.lecturer, text);
            continue;
        }
        titleParts.append(text);
    }
    const QString title = titleParts.join(u' ').replace(whitespaceRun(), QStringLiteral(" ")).trimmed();
    // The title stays unset, not empty, when no line was left for it.
    if (!title.isEmpty())
        entry.title = title;
    entry.lineCount = int(block.size());
    // The mean over all lines of the block, including those that gave no title: 0.9 and 0.7 give
    // 0.8. An empty block gets 0 instead of a division by zero.
    entry.confidence = block.isEmpty() ? 0 : confidenceSum / double(block.size());
    return entry;
}

} // namespace qvn::timetable::TimetableOCR
