// SPDX-License-Identifier: MIT
#pragma once

#include "motion/engine/motioncapturekind.h"
#include "positioning/fusedestimate.h"
#include "venue/store/navfeature.h"
#include "venue/store/venueindex.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The choice rules of the measuring screen's setup form, as pure functions over its state:
/// the building's floors top first with the start and target floor, the lift shafts and
/// stair cores of the start floor, and the unit nearest to the user. The screen
/// (`MotionCaptureScreen`) runs them at the right moments; nothing here keeps state.
class MotionFloorChoice
{
public:
    MotionFloorChoice() = delete;

    /// "Lift" / "Stairs": the kind's title and the prefix of its units' labels.
    [[nodiscard]] static QString kindTitle(MotionCaptureKind kind);
    /// "Lift shaft" / "Stair core".
    [[nodiscard]] static QString unitChoiceTitle(MotionCaptureKind kind);

    struct Floors
    {
        QList<VenueIndex::Level> levels; ///< top first
        QString fromLevel;
        QString toLevel;
        friend bool operator==(const Floors &, const Floors &) = default;
    };
    /// The building's floors and the start and target floor. Start: the fused level when it
    /// is one of the building's, else the kept `fromLevel` when it is, else the ground level,
    /// else empty. Target: the kept `toLevel` when it is one of the building's (even when it
    /// equals the start), else the topmost other floor, else the start floor.
    [[nodiscard]] static Floors chooseFloors(const VenueIndex::Building &building,
        const std::optional<FusedEstimate> &fused, const QString &fromLevel, const QString &toLevel);

    /// The lift shafts (type key "lift" in any case) and stair cores (type key beginning with
    /// "stair" in any case) among the unit features of `levelId`'s floor plan, labelled
    /// "<Lift|Stairs> <code, else name, else id>" (a name that begins with the title and a
    /// space, as "lift A", is not prefixed again: "Lift A"), in natural label order (numbers by value,
    /// case ignored), so every lift comes before the stairs. A feature without a
    /// representative point is left out.
    [[nodiscard]] static QList<MotionCaptureUnit> unitsOf(
        const QList<NavFeature> &features, const QString &levelId);

    /// The units of `kind`, in the order given.
    [[nodiscard]] static QList<MotionCaptureUnit> filtered(
        const QList<MotionCaptureUnit> &units, MotionCaptureKind kind);
    /// The unit whose id is `unitId`, or none (always none for an empty id).
    [[nodiscard]] static std::optional<MotionCaptureUnit> selected(
        const QList<MotionCaptureUnit> &units, const QString &unitId);

    /// The unit choice after a load or a kind switch: `unitId` when it is among `filtered`;
    /// else the filtered unit nearest to the fused position when the user stands on
    /// `fromLevel` (ties: the earlier entry); else empty.
    [[nodiscard]] static QString preselect(const QList<MotionCaptureUnit> &filtered, const QString &unitId,
        const std::optional<FusedEstimate> &fused, const QString &fromLevel);
};

} // namespace qvn
