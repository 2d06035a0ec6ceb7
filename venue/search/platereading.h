// SPDX-License-Identifier: MIT
#pragma once

// What one camera image of a door plate, a floor sign or a stairs sign says, from the lines a
// recogniser found in it: the room code, a floor on its own and the sides of stairs and lift
// signs. Pure; any thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace qvn {

/// The first Unicode scalar of `text` (a surrogate pair read as one); nothing for an empty text.
[[nodiscard]] std::optional<uint32_t> firstUnicodeScalar(QStringView text);

namespace PlateOCR {

/// One recognised line: its best candidate, the confidence 0…1 of that candidate, and the
/// horizontal centre of its box, 0 at the left edge of the upright image and 1 at the right.
struct Line
{
    QString text;
    double confidence = 0;
    double centreX = 0.5;

    friend bool operator==(const Line &, const Line &) = default;
};

/// Where a stairs or lift sign was seen: "left", "ahead" or "right".
struct SignHint
{
    QString direction;

    friend bool operator==(const SignHint &, const SignHint &) = default;
};

/// What an image said. `room` is building, floor and number joined by single spaces;
/// `floor` comes from the room code, or from a floor sign when no room code was read;
/// `confidence` is the chosen room-code line's, else that of the first line that gave a floor.
struct Reading
{
    std::optional<QString> room;
    std::optional<QString> building;
    std::optional<QString> floor;
    std::optional<SignHint> stairs;
    std::optional<SignHint> elevator;
    std::optional<double> confidence;

    friend bool operator==(const Reading &, const Reading &) = default;
};

enum class SignKind { None, Stairs, Lift };

/// The reading of `lines` in order. Lines below 0.3 confidence are ignored. Of several room
/// codes the most confident wins (the earlier on a tie); a line without a room code may give a
/// floor (until a room code is found) and a stairs or lift sign, the later sign of a kind
/// replacing the earlier. `codes` and `hint` as for `roomCode`.
[[nodiscard]] Reading parse(const QList<Line> &lines, const QStringList &codes, const QString &hint = {});

/// The floor a sign names: "ETAGE E", "Level EO" or a lone "E" give the letters; a numeric
/// floor, a word or more than two letters give nothing.
[[nodiscard]] std::optional<QString> floorFromSign(const QString &text);

/// Whether the line names stairs or a lift (German or English); stairs win when both occur.
[[nodiscard]] SignKind signKind(const QString &text);

} // namespace PlateOCR
} // namespace qvn
