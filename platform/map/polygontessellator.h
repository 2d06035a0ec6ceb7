// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapmesh.h"

#include <QList>
#include <QPointF>

namespace qvn::map {

/// Cuts a polygon with holes into triangles with the GLU tessellator (even-odd rule, so a hole
/// is any ring inside another; self-touching and crossing rings come out sensibly). Rings with
/// fewer than three points or non-finite points are left out. Not thread-safe: one per thread.
class PolygonTessellator
{
public:
    PolygonTessellator();
    ~PolygonTessellator();
    PolygonTessellator(const PolygonTessellator &) = delete;
    PolygonTessellator &operator=(const PolygonTessellator &) = delete;

    /// Appends the triangles of `rings` (local units) to `mesh`. Returns false when nothing
    /// could be triangulated (no usable ring, or the tessellator reported an error).
    bool tessellate(const QList<QList<QPointF>> &rings, MapMesh &mesh);

    /// How many polygons this tessellator has cut, for checks that nothing re-cuts on a pan.
    [[nodiscard]] long long count() const { return m_count; }

    struct State;

private:
    void *m_tess = nullptr;
    long long m_count = 0;
};

} // namespace qvn::map
