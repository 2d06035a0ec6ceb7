// SPDX-License-Identifier: MIT
#include "platform/map/polygontessellator.h"

#include <GL/glu.h>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace qvn::map {

// Feeds rings of points to the GLU tessellator and collects the triangles it hands back through
// callbacks into a mesh. The constructor sets up one tessellator object that serves every later
// call, while each tessellate call makes a fresh State and passes it as polygon data, which is how
// the callbacks reach the mesh. Vertices travel through GLU as pointers to mesh indices kept in
// that State. Output is complete only once gluTessEndPolygon returns, so success is judged, and
// the mesh rolled back if need be, after that call.
struct PolygonTessellator::State
{
    MapMesh *mesh = nullptr;
    std::uint32_t base = 0;
    // GLU keeps pointers to the vertex data it is given until the polygon ends.
    std::deque<std::array<GLdouble, 3>> coords;
    // Must stay a deque: push_back leaves the addresses of earlier elements intact, where a
    // growing vector would move them under GLU.
    std::deque<std::uint32_t> ids;
    std::vector<std::uint32_t> pending;
    bool failed = false;
};

namespace {

using State = PolygonTessellator::State;

void GLAPIENTRY onBegin(GLenum, void *) { }

void GLAPIENTRY onVertex(void *vertex, void *data)
{
    auto *state = static_cast<State *>(data);
    state->pending.push_back(*static_cast<std::uint32_t *>(vertex));
    // Indices reach the mesh in whole threes only, so a polygon that breaks off never adds part of
    // a triangle.
    if (state->pending.size() == 3) {
        state->mesh->indices.insert(state->mesh->indices.end(), state->pending.begin(), state->pending.end());
        state->pending.clear();
    }
}

void GLAPIENTRY onCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data)
{
    auto *state = static_cast<State *>(data);
    // Where edges cross, GLU needs a point that no ring supplied. It becomes a mesh vertex of its
    // own, and the address of its index goes back to GLU, to turn up later in onVertex.
    state->ids.push_back(state->mesh->addVertex(coords[0], coords[1]));
    *out = &state->ids.back();
}

void GLAPIENTRY onError(GLenum, void *data)
{
    static_cast<State *>(data)->failed = true;
}

// Registering an edge-flag callback makes GLU hand out plain triangles only (no fans or strips).
void GLAPIENTRY onEdgeFlag(GLboolean, void *) { }

void GLAPIENTRY onEnd(void *) { }

template <typename F> _GLUfuncptr glu(F f)
{
    return reinterpret_cast<_GLUfuncptr>(reinterpret_cast<void *>(f));
}

} // namespace

PolygonTessellator::PolygonTessellator()
    : m_tess(gluNewTess())
{
    auto *tess = static_cast<GLUtesselator *>(m_tess);
    if (!tess)
        return;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // All points are given with z = 0, so the normal is known; stating it spares GLU from working
    // one out per polygon.
    gluTessNormal(tess, 0, 0, 1);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, glu(&onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, glu(&onVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, glu(&onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, glu(&onError));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, glu(&onEdgeFlag));
    gluTessCallback(tess, GLU_TESS_END_DATA, glu(&onEnd));
}

PolygonTessellator::~PolygonTessellator()
{
    if (m_tess)
        gluDeleteTess(static_cast<GLUtesselator *>(m_tess));
}

bool PolygonTessellator::tessellate(const QList<QList<QPointF>> &rings, MapMesh &mesh)
{
    auto *tess = static_cast<GLUtesselator *>(m_tess);
    if (!tess)
        return false;
    ++m_count;
    State state;
    state.mesh = &mesh;
    const std::size_t indicesBefore = mesh.indices.size();
    const std::size_t xyBefore = mesh.xy.size();
    bool any = false;
    gluTessBeginPolygon(tess, &state);
    for (const QList<QPointF> &ring : rings) {
        if (ring.size() < 3)
            continue;
        // The whole ring is checked before its contour opens, so one bad point drops the ring
        // before any of its vertices reach the mesh.
        bool finite = true;
        for (const QPointF &p : ring)
            finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        if (!finite)
            continue;
        any = true;
        gluTessBeginContour(tess);
        for (const QPointF &p : ring) {
            state.coords.push_back({ p.x(), p.y(), 0.0 });
            state.ids.push_back(mesh.addVertex(p.x(), p.y()));
            gluTessVertex(tess, state.coords.back().data(), &state.ids.back());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    // A ring whose points all lie on one line raises no error but gives no triangles, hence the
    // index count. Both arrays return to their lengths on entry, so a failed polygon leaves no
    // stray vertices.
    if (!any || state.failed || mesh.indices.size() == indicesBefore) {
        mesh.indices.resize(indicesBefore);
        mesh.xy.resize(xyBefore);
        return false;
    }
    return true;
}

} // namespace qvn::map
