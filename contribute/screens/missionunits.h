// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/contributemission.h"
#include "map/navunitshape.h"
#include "venue/store/navfeature.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qvn {

/// The rooms of the guided walk's map: those the current stop names are highlighted. Pure
/// functions; main thread (the palette reads the theme's colours).
struct MissionUnits
{
    /// The names the stop mentions: its rooms on both sides and the door to stop at (its label
    /// without one). Empty names are left out, so they never match a room without a code or
    /// name. Empty without a stop.
    [[nodiscard]] static QSet<QString> highlightNames(const ContributeCheckpoint *stop);
    /// The names sorted and joined with ",": the same rooms in another order give the same key.
    [[nodiscard]] static QString highlightKey(const QSet<QString> &names);
    /// The floor's rooms as the walk maps draw them (`WalkUnits`), except that a room whose code
    /// (else whose name) is one of `names` is filled in the accent tint and outlined in the
    /// accent.
    [[nodiscard]] static QList<NavUnitShape> build(
        const QList<NavFeature> &features, bool dark, bool parchment, const QSet<QString> &names);
};

} // namespace qvn
