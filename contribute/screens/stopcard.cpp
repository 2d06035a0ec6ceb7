// SPDX-License-Identifier: MIT
#include "contribute/screens/stopcard.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Words the card for the next stop: distance, direction, floor change, lane, rooms passed and
// where to stop. Each function reads one checkpoint or value and keeps nothing. Lines that may not
// apply come back as nullopt, and optional measures fall back to defaults.
QString trStopCard(const char *text)
{
    return QCoreApplication::translate("StopCard", text);
}

double finiteOr(const std::optional<double> &value, double fallback)
{
    // NaN and infinity are treated like a missing value.
    return value && std::isfinite(*value) ? *value : fallback;
}

} // namespace

QString StopCard::distanceText(qint64 metres)
{
    return trStopCard("%1 m").arg(metres);
}

QString StopCard::headingText(const ContributeCheckpoint &stop)
{
    return trStopCard("to %1").arg(stop.label);
}

std::optional<QString> StopCard::directionLine(const ContributeCheckpoint &stop)
{
    // A written instruction wins over the turn; going straight on is not worth a line.
    if (!stop.instruction.isEmpty())
        return stop.instruction;
    if (stop.turn && *stop.turn != u"straight")
        return trStopCard("then turn %1").arg(*stop.turn);
    return std::nullopt;
}

std::optional<QString> StopCard::floorChangeText(const ContributeCheckpoint &stop)
{
    if (!stop.floorChange)
        return std::nullopt;
    return stop.floorChange->instruction() + trStopCard(", then tap as you step off");
}

QString StopCard::laneText(Lane lane)
{
    switch (lane) {
    case Lane::left:
        return trStopCard("Keep about 1 m from the LEFT wall");
    case Lane::right:
        return trStopCard("Keep about 1 m from the RIGHT wall");
    case Lane::middle:
        return trStopCard("Walk down the middle");
    case Lane::hall:
    case Lane::line:
        return trStopCard("Follow the drawn line");
    }
    // Reached only by a value outside the enumerators, which gives an empty text.
    return {};
}

QString StopCard::laneHint(const ContributeCheckpoint &stop)
{
    // A hint set on the stop replaces the standard lane text, even if it is empty.
    return stop.laneHint ? *stop.laneHint : laneText(stop.lane);
}

double StopCard::diagramWidthM(const ContributeCheckpoint &stop)
{
    return finiteOr(stop.corridorWidthM, kDefaultWidthM);
}

double StopCard::diagramOffsetM(const ContributeCheckpoint &stop)
{
    return finiteOr(stop.laneOffsetM, kDefaultOffsetM);
}

std::vector<StopCard::PassRow> StopCard::passRows(const ContributeCheckpoint &stop)
{
    std::vector<PassRow> rows;
    rows.reserve(stop.leftRooms.size() + stop.rightRooms.size());
    // Left rooms go in first and the sort is stable, so at equal positions left comes before right
    // and each side keeps its given order. Left at 2 and 5 with right at 2 gives left 2, right 2,
    // left 5.
    for (const RoomRef &room : stop.leftRooms)
        rows.push_back({ -1, room.name, room.use, room.atM });
    for (const RoomRef &room : stop.rightRooms)
        rows.push_back({ +1, room.name, room.use, room.atM });
    // NaN would break the ordering the sort relies on: an unusable position counts as 0.
    std::stable_sort(rows.begin(), rows.end(),
        [](const PassRow &a, const PassRow &b) { return finiteOr(a.atM, 0) < finiteOr(b.atM, 0); });
    return rows;
}

QString StopCard::passRowText(const PassRow &row)
{
    QString text = row.name;
    if (row.use)
        text += QStringLiteral(" (") + row.use->toLower() + u')';
    // The arrow sits on the side of the room: "101" used as "Office" reads "◀ 101 (office)" on the
    // left and "101 (office) ▶" on the right.
    return row.side < 0 ? QStringLiteral("◀ ") + text : text + QStringLiteral(" ▶");
}

QString StopCard::stopLine(const ContributeCheckpoint &stop)
{
    // The side is mentioned only together with a door. Without a door the label and the dot's
    // number are used, counted from 1 while `i` counts from 0.
    if (stop.stopAt) {
        QString line = trStopCard("Stop at the door \"%1\"").arg(*stop.stopAt);
        if (stop.stopSide)
            line += trStopCard(" on your %1").arg(*stop.stopSide);
        return line;
    }
    // One multi-argument call: a label holding "%2" stays as the server wrote it.
    return trStopCard("Stop at %1 (dot %2 on the map)").arg(stop.label, QString::number(stop.i + 1));
}

std::optional<QString> StopCard::landmarksLine(const ContributeCheckpoint &stop)
{
    if (stop.landmarks.isEmpty())
        return std::nullopt;
    // Keeps the first two landmarks; mid() simply returns the one there is when the list is
    // shorter.
    return stop.landmarks.mid(0, 2).join(QStringLiteral(" · "));
}

} // namespace qvn
