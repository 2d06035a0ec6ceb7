// SPDX-License-Identifier: MIT
#pragma once

#include <QMatrix4x4>
#include <QRectF>
#include <QSGGeometry>
#include <QSGRenderNode>
#include <cstdint>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions;

namespace qvn::vectormap {

/// Draws one fill-extrusion layer's faces straight into the frame with OpenGL, blended at the
/// layer's opacity as a whole, with no texture of the layer in between.
///
/// The faces come front to back, and each sample takes only the first face that reaches it:
/// every face has the same depth and the depth test passes only what lies strictly nearer, so
/// a block's far faces never show through its near ones, exactly as if the layer were drawn
/// opaque and then laid over the map at its opacity. Where the window's renderer gives 2-D
/// items depths of their own, the faces take the node's (opaque items in front still cover
/// them); where it does not, the node clears the depth under its own rectangle first.
///
/// Vertices are in the item's points with premultiplied colours; indices are triangles in
/// drawing order. Needs a compatibility or ES OpenGL context with a depth buffer (the item
/// decides; other set-ups go through an item layer). Render thread: `setMesh` and the setters
/// are called in the item's `updatePaintNode`, while the main thread waits.
class VectorExtrusionNode : public QSGRenderNode
{
public:
    VectorExtrusionNode() = default;
    ~VectorExtrusionNode() override;
    VectorExtrusionNode(const VectorExtrusionNode &) = delete;
    VectorExtrusionNode &operator=(const VectorExtrusionNode &) = delete;

    /// Takes the faces and the item's rectangle (item points).
    void setMesh(std::vector<QSGGeometry::ColoredPoint2D> vertices, std::vector<std::uint32_t> indices,
        const QRectF &rect);
    /// The layer's opacity, 0 to 1 (the items above add theirs).
    void setLayerOpacity(float opacity) { m_layerOpacity = opacity; }
    /// Whether the window's renderer depth-tests its 2-D items.
    void setRendererUsesDepth(bool uses) { m_rendererUsesDepth = uses; }

    void prepare() override;
    void render(const RenderState *state) override;
    void releaseResources() override;
    [[nodiscard]] StateFlags changedStates() const override;
    [[nodiscard]] RenderingFlags flags() const override;
    [[nodiscard]] QRectF rect() const override { return m_rect; }

private:
    bool ensureResources(QOpenGLFunctions &gl, bool es);
    void upload(QOpenGLFunctions &gl);
    void clearDepthUnderRect(QOpenGLFunctions &gl, const QMatrix4x4 &toClip, const RenderState &state);

    std::vector<QSGGeometry::ColoredPoint2D> m_vertices;
    std::vector<std::uint32_t> m_indices;
    QRectF m_rect;
    QMatrix4x4 m_matrix; ///< item points to the scene's, taken in `prepare`
    float m_layerOpacity = 1;
    bool m_rendererUsesDepth = false;
    bool m_uploadPending = false;
    int m_indexCount = 0; ///< indices in the buffer

    QOpenGLContext *m_context = nullptr; ///< the context the names below belong to
    unsigned m_program = 0;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    int m_matrixLocation = -1;
    int m_opacityLocation = -1;
    bool m_failed = false; ///< the shaders did not build: logged once, nothing drawn
};

} // namespace qvn::vectormap
