// SPDX-License-Identifier: MIT
#pragma once

#include "map/mapscenestate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace qvn {

/// A map scene as JSON, for fixtures and tools that save or load what a map shows: every
/// observed field and the visible region, under the field's own name. Positions are
/// [lon, lat] pairs, polygons lists of rings, colours "#RRGGBBAA" (alpha kept), identifiers
/// UUID texts, absent optionals null, marker kinds {"type": "me"|"friend"|"pin"|"selected"|
/// "routeEnd"|"footstep"|"transition", payload fields}. Numbers are written in their shortest
/// exact form, so writing, reading and writing again gives the same bytes and the same values.
///
/// The reader is all or nothing: any missing field, wrong type, non-finite number or unknown
/// word gives an error naming the field ("markers[2].kind.heading: expected a number or null")
/// and no state. Pure; any thread.
class MapSceneSnapshot
{
public:
    static constexpr int kVersion = 1;

    /// Indented JSON of `state`. Non-finite numbers (which JSON cannot hold) are written as
    /// null, which the reader refuses.
    [[nodiscard]] static QByteArray write(const MapSceneState &state);
    /// The state in `bytes`, or nothing with `*error` (when given) naming the field at fault.
    [[nodiscard]] static std::optional<MapSceneState> read(const QByteArray &bytes, QString *error = nullptr);

    /// "#RRGGBBAA" in upper case.
    [[nodiscard]] static QString colorText(const QColor &color);
    /// "#RRGGBBAA" or "#RRGGBB" (opaque); nothing for anything else.
    [[nodiscard]] static std::optional<QColor> parseColor(const QString &text);
};

} // namespace qvn
