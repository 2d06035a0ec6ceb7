// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qvn {

/// The words of the guided walk's stop card, from the stop walked to: the direction line, the
/// floor change, the lane to keep, the rooms passed, the door to stop at and the landmarks.
/// Server texts (labels, instructions, room names, doors, landmarks, hints) pass through
/// unchanged; the card shows them as plain text. Pure functions; any thread.
struct StopCard
{
    /// One room passed on the way: on the left (−1) or right (+1).
    struct PassRow
    {
        int side = -1;
        QString name;
        std::optional<QString> use;
        std::optional<double> atM; ///< metres along the corridor

        friend bool operator==(const PassRow &, const PassRow &) = default;
    };

    /// Rows the card lists at most.
    static constexpr int kPassRowsShown = 4;
    /// What the diagram assumes when the server gives no usable value, metres.
    static constexpr double kDefaultWidthM = 3.0;
    static constexpr double kDefaultOffsetM = 1.0;

    /// "%lld m" of the metres left.
    [[nodiscard]] static QString distanceText(qint64 metres);
    /// "to " + the label.
    [[nodiscard]] static QString headingText(const ContributeCheckpoint &stop);
    /// The instruction when it is not empty; else "then turn …" for a turn other than
    /// "straight"; else none.
    [[nodiscard]] static std::optional<QString> directionLine(const ContributeCheckpoint &stop);
    /// The floor change's instruction followed by ", then tap as you step off"; none without one.
    [[nodiscard]] static std::optional<QString> floorChangeText(const ContributeCheckpoint &stop);
    /// The lane's instruction ("Keep about 1 m from the LEFT wall", …).
    [[nodiscard]] static QString laneText(Lane lane);
    /// The stop's own hint when set, else the lane's instruction.
    [[nodiscard]] static QString laneHint(const ContributeCheckpoint &stop);
    /// The corridor width and lane offset handed to the diagram: the stop's value when it is a
    /// finite number, else the defaults above.
    [[nodiscard]] static double diagramWidthM(const ContributeCheckpoint &stop);
    [[nodiscard]] static double diagramOffsetM(const ContributeCheckpoint &stop);
    /// Left rooms then right rooms, sorted stably by position along the corridor (a room
    /// without one, or with one that is not finite, counts as 0). All rows; the card lists the
    /// first `kPassRowsShown`.
    [[nodiscard]] static std::vector<PassRow> passRows(const ContributeCheckpoint &stop);
    /// "◀ name (use)" on the left, "name (use) ▶" on the right; the use in lower case.
    [[nodiscard]] static QString passRowText(const PassRow &row);
    /// "Stop at the door \"E 12\" on your left", or "Stop at <label> (dot <i+1> on the map)".
    [[nodiscard]] static QString stopLine(const ContributeCheckpoint &stop);
    /// The first two landmarks joined by " · "; none without landmarks.
    [[nodiscard]] static std::optional<QString> landmarksLine(const ContributeCheckpoint &stop);
};

} // namespace qvn
