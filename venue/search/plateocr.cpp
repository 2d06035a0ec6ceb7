// SPDX-License-Identifier: MIT
#include "venue/search/plateocr.h"

#include "venue/search/homoglyphs.h"

#include <algorithm>

namespace qvn::PlateOCR {

namespace {

// Splits recognised text into building, floor and room number by cutting a compact key at known
// building codes. roomCode folds and strips the text, cuts off one candidate prefix at a time and
// hands the rest to floorAndRoom, which refuses it unless isRoomNumber accepts what follows the
// floor letters. Nothing is kept between calls, and the first candidate that fits ends the search.
bool isAsciiLetterChar(QChar c)
{
    return c.unicode() < 128 && c.isLetter();
}

QString compact(const QString &text)
{
    const QString folded = foldHomoglyphs(text);
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isSpace() || c == u'-' || c == u'_' || c == u'/')
            continue;
        out.append(c);
    }
    return out;
}

bool isRoomNumber(QStringView number)
{
    if (number.isEmpty() || !number.front().isNumber() || number.back() == u'.')
        return false;
    QChar previous;
    for (const QChar c : number) {
        if (c == u'.') {
            if (previous == u'.')
                return false;
        } else if (!c.isNumber()) {
            return false;
        }
        previous = c;
    }
    return true;
}

} // namespace

std::optional<FloorAndRoom> floorAndRoom(const QString &text)
{
    // Counting stops at two letters, so a third stays in the number and fails there: "EOA1" leaves
    // "A1".
    qsizetype letters = 0;
    while (letters < 2 && letters < text.size() && isAsciiLetterChar(text.at(letters)))
        ++letters;
    if (letters == 0)
        return std::nullopt;
    if (letters == 2 && text.at(1) != u'O')
        return std::nullopt;
    const QStringView number = QStringView(text).mid(letters);
    if (!isRoomNumber(number))
        return std::nullopt;
    return FloorAndRoom { text.left(letters), number.toString() };
}

std::optional<RoomCode> roomCode(const QString &text, const QStringList &codes, const QString &hint)
{
    // Every room number starts with a digit, and folding never makes one: most lines of a
    // screen are words, and they end here without the costlier folding.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isNumber(); }))
        return std::nullopt;
    const QString key = compact(text);
    if (key.isEmpty())
        return std::nullopt;
    QStringList candidates;
    // With codes "A" and "AB", the key "ABE12" yields both: "A" leaves "BE12", refused because its
    // second letter is not "O", then "AB" leaves "E12".
    for (const QString &code : codes) {
        if (code.size() < key.size() && key.startsWith(code))
            candidates.append(code);
    }
    const bool withHint = !hint.isEmpty();
    // The empty string stands for the hint: nothing is cut off, so the whole key must read as
    // floor and room.
    if (withHint)
        candidates.append(QString());
    for (const QString &candidate : candidates) {
        const std::optional<FloorAndRoom> rest = floorAndRoom(key.mid(candidate.size()));
        if (!rest)
            continue;
        const QString building = candidate.isEmpty() ? foldHomoglyphs(hint) : candidate;
        // An empty entry in codes is also an empty candidate; without a hint it has no building to
        // name.
        if (building.isEmpty())
            continue;
        return RoomCode { building + u' ' + rest->floor + u' ' + rest->room, building, rest->floor };
    }
    return std::nullopt;
}

} // namespace qvn::PlateOCR
