// SPDX-License-Identifier: MIT
#include "venue/search/platereading.h"

#include "venue/search/homoglyphs.h"
#include "venue/search/plateocr.h"

#include <array>

namespace qvn {

// Turns recognised lines into one reading of room, floor and the sides of stairs and lift signs.
// parse walks the lines once: roomCode gets the first try at a line, and only a line it refuses
// goes on to floorFromSign and signKind. The result builds up in a single Reading, so line order
// matters: a floor taken from a sign can be replaced by a later sign or room code.
std::optional<uint32_t> firstUnicodeScalar(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.front();
    if (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(1));
    return first.unicode();
}

namespace PlateOCR {

namespace {

// A character as a reader counts them: the pair CR LF is one, and plain ASCII.
bool isAsciiLetter(QStringView character)
{
    const std::optional<uint32_t> scalar = firstUnicodeScalar(character);
    return scalar && *scalar < 128 && QChar::isLetter(*scalar);
}

// Both comparisons are strict, so 0.38 and 0.62 themselves give "ahead".
SignHint sideOf(double centreX)
{
    // A sign near either edge points that way; one in the middle third is straight on.
    if (centreX < 0.38)
        return SignHint { QStringLiteral("left") };
    if (centreX > 0.62)
        return SignHint { QStringLiteral("right") };
    return SignHint { QStringLiteral("ahead") };
}

} // namespace

std::optional<QString> floorFromSign(const QString &text)
{
    static const std::array<QString, 6> words { QStringLiteral("GESCHOSS"), QStringLiteral("ETAGE"),
        QStringLiteral("FLOOR"), QStringLiteral("LEVEL"), QStringLiteral("STOCK"), QStringLiteral("EBENE") };
    QString folded = foldHomoglyphs(text.trimmed());
    // One word is cut, and only at the start: "LEVEL" alone leaves nothing and is refused, as is
    // "E ETAGE", which keeps six letters.
    for (const QString &word : words) {
        if (folded.startsWith(word)) {
            folded.remove(0, word.size());
            break;
        }
    }
    QString rest;
    for (const QChar c : std::as_const(folded)) {
        if (!c.isSpace())
            rest.append(c);
    }
    if (rest.isEmpty() || rest.size() > 2)
        return std::nullopt;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (!isAsciiLetter(QStringView(rest).mid(i, 1)))
            return std::nullopt;
    }
    // Keeps to the floor form that floorAndRoom accepts, so signs and room codes name floors
    // alike: "EO" passes, "EG" does not.
    if (rest.size() == 2 && rest.at(1) != u'O')
        return std::nullopt;
    return rest;
}

SignKind signKind(const QString &text)
{
    const QString folded = foldHomoglyphs(text);
    // The words may stand anywhere in the line, so compounds such as "Treppenhaus" match too.
    for (const char *word : { "TREPPE", "STAIRS", "STIEGE" }) {
        if (folded.contains(QLatin1String(word)))
            return SignKind::Stairs;
    }
    for (const char *word : { "AUFZUG", "ELEVATOR", "LIFT" }) {
        if (folded.contains(QLatin1String(word)))
            return SignKind::Lift;
    }
    return SignKind::None;
}

Reading parse(const QList<Line> &lines, const QStringList &codes, const QString &hint)
{
    Reading reading;
    double best = 0;
    for (const Line &line : lines) {
        // The negated comparison also drops a NaN confidence, which a plain "less than 0.3" test
        // would let through.
        if (!(line.confidence >= 0.3))
            continue;
        if (const std::optional<RoomCode> code = roomCode(line.text, codes, hint)) {
            if (line.confidence > best) {
                reading.room = code->code;
                reading.building = code->building;
                reading.floor = code->floor;
                reading.confidence = line.confidence;
                best = line.confidence;
            }
            // A less confident room code ends its line here too, so its text is not tried as a
            // floor or sign.
            continue;
        }
        if (!reading.room) {
            if (std::optional<QString> floor = floorFromSign(line.text)) {
                reading.floor = std::move(floor);
                // Set once: floor signs at 0.5 and then 0.8 leave the second floor with confidence
                // 0.5, until a room code overwrites both.
                if (!reading.confidence)
                    reading.confidence = line.confidence;
            }
        }
        // Runs even when a room is already known, since stairs and lift sides are independent of
        // it.
        switch (signKind(line.text)) {
        case SignKind::Stairs:
            reading.stairs = sideOf(line.centreX);
            break;
        case SignKind::Lift:
            reading.elevator = sideOf(line.centreX);
            break;
        case SignKind::None:
            break;
        }
    }
    return reading;
}

} // namespace PlateOCR
} // namespace qvn
