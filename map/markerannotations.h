// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "map/navfriendinfo.h"
#include "map/navmarker.h"
#include "platform/map/mapannotation.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

class MapScene;

/// Which of a map view's annotations shows which of the scene's markers, for both map back
/// ends: the diff that moves annotations in place instead of making them anew, and the marker
/// behind a selected annotation. Holds no view; the coordinator applies what it says.
/// Main thread, like its coordinator.
class MarkerAnnotations
{
public:
    struct Move
    {
        map::MapAnnotationId id = 0;
        NavLonLat to;
    };

    /// When `markers` are the shown markers with at most their positions changed (as many, each
    /// id shown with the same kind and title), records them and returns the annotations to move
    /// (only those whose position changed). Nothing when the annotations must be made anew,
    /// always when `rebuild` (a change of look).
    [[nodiscard]] std::optional<QList<Move>> movesInPlace(const QList<NavMarker> &markers, bool rebuild);

    /// Forgets every annotation; their ids, for the view to remove.
    [[nodiscard]] QList<map::MapAnnotationId> takeAll();
    /// `id` (0: the view refused it, nothing is recorded) now shows `marker`.
    void add(map::MapAnnotationId id, const NavMarker &marker);
    /// Forgets the annotations the view no longer holds.
    void keepOnly(const QList<map::MapAnnotationId> &onMap);

    /// Annotation ids in scene order.
    [[nodiscard]] QList<map::MapAnnotationId> ids() const;
    [[nodiscard]] bool isEmpty() const { return m_shown.isEmpty(); }
    /// The id of the marker `id` shows; nothing for an annotation that is not a marker's.
    [[nodiscard]] std::optional<QString> markerIdOf(map::MapAnnotationId id) const;

    /// How `marker` looks on a map of `scene` in the given appearance.
    [[nodiscard]] static map::MapAnnotation look(const NavMarker &marker, const MapScene &scene, bool dark,
        const std::function<NavFriendInfo(const QString &userId)> &friendInfo);

private:
    struct Shown
    {
        map::MapAnnotationId id = 0;
        NavMarker marker;
    };
    QList<Shown> m_shown;
};

} // namespace qvn
