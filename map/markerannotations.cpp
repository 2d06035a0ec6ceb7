// SPDX-License-Identifier: MIT
#include "map/markerannotations.h"

#include "map/mapscene.h"
#include "map/navmarkerview.h"
#include "ui/themecolor.h"

#include <QHash>

namespace qvn {

// Remembers which annotation shows which marker in m_shown and compares each new marker list with
// it. While only positions differ, movesInPlace yields moves; otherwise it yields nothing, and
// takeAll, look and add serve to build the annotations again. An empty list of moves is a success
// and differs from no value.
std::optional<QList<MarkerAnnotations::Move>> MarkerAnnotations::movesInPlace(
    const QList<NavMarker> &markers, bool rebuild)
{
    if (rebuild || markers.size() != m_shown.size())
        return std::nullopt;
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        byId.insert(m_shown[i].marker.id, i);
    // Every marker is checked before anything is recorded, so a refusal leaves m_shown as it was.
    for (const NavMarker &marker : markers) {
        const auto it = byId.constFind(marker.id);
        if (it == byId.constEnd() || m_shown[*it].marker.kind != marker.kind
            || m_shown[*it].marker.title != marker.title)
            return std::nullopt;
    }
    QList<Move> moves;
    for (const NavMarker &marker : markers) {
        Shown &shown = m_shown[byId.value(marker.id)];
        if (shown.marker.coordinate != marker.coordinate)
            moves.append({ shown.id, marker.coordinate });
        // The whole marker is stored, moved or not, so the next comparison starts from the latest
        // one.
        shown.marker = marker;
    }
    return moves;
}

QList<map::MapAnnotationId> MarkerAnnotations::takeAll()
{
    // Collected first, since clearing m_shown loses the ids.
    const QList<map::MapAnnotationId> all = ids();
    m_shown.clear();
    return all;
}

void MarkerAnnotations::add(map::MapAnnotationId id, const NavMarker &marker)
{
    // A refused marker leaves m_shown one short, so the same markers fail the size check in
    // movesInPlace next time and are not treated as moves.
    if (id)
        m_shown.append({ id, marker });
}

void MarkerAnnotations::keepOnly(const QList<map::MapAnnotationId> &onMap)
{
    // Dropping entries likewise makes the next movesInPlace with the full list ask for a rebuild.
    m_shown.removeIf([&](const Shown &shown) { return !onMap.contains(shown.id); });
}

QList<map::MapAnnotationId> MarkerAnnotations::ids() const
{
    QList<map::MapAnnotationId> all;
    all.reserve(m_shown.size());
    for (const Shown &shown : m_shown)
        all.append(shown.id);
    return all;
}

std::optional<QString> MarkerAnnotations::markerIdOf(map::MapAnnotationId id) const
{
    for (const Shown &shown : m_shown) {
        if (shown.id == id)
            return shown.marker.id;
    }
    return std::nullopt;
}

map::MapAnnotation MarkerAnnotations::look(const NavMarker &marker, const MapScene &scene, bool dark,
    const std::function<NavFriendInfo(const QString &userId)> &friendInfo)
{
    NavMarkerView::Context context;
    context.dark = dark;
    context.parchment = scene.marauder();
    context.accent = ThemeColor::resolve(ThemeColor::Token::accent, dark, scene.marauder());
    context.friendInfo = friendInfo;
    // Footsteps keep their bearing from north, so they turn with the map as it turns later.
    return NavMarkerView::annotation(marker, context);
}

} // namespace qvn
