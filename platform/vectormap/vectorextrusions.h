// SPDX-License-Identifier: MIT
#pragma once

#include "platform/map/mapcamera.h"
#include "platform/map/mapcolor.h"
#include "platform/map/mapviewcontent.h"
#include "platform/mapstyle/stylelayer.h"

#include <QPointF>
#include <vector>

namespace qvn::vectormap {

/// A "fill-extrusion" layer's blocks, projected on the CPU: each polygon of a feature stands
/// from "fill-extrusion-base" to "fill-extrusion-height" metres in "fill-extrusion-color".
///
/// `build` reads the features (the tops are triangulated once there); `project` turns every
/// block into triangles in view points for one camera, in the view core's perspective
/// (MapCamera: a height h metres rises h / metresPerPoint points towards the eye), leaving out
/// walls that face away from the eye, faces behind it and faces wholly beyond one edge of the
/// view, and orders the faces by the depth of their middle, so the near faces cover the far
/// ones. Walls are shaded by the way they face, as by a light from the north-west, so
/// neighbouring blocks stay apart. `hits` gives the features whose projected faces cover a view
/// point, front-most first. Plain value; main thread (or the render thread while the main
/// thread waits).
class VectorExtrusions
{
public:
    void build(
        const mapstyle::StyleLayer &layer, const std::vector<mapstyle::StyleFeature> &features, double zoom);
    void clear() { m_prisms.clear(); }
    [[nodiscard]] bool isEmpty() const { return m_prisms.empty(); }
    [[nodiscard]] std::size_t blockCount() const { return m_prisms.size(); }

    /// In which order `project` lists the faces: back to front for drawing each over the last,
    /// front to back for drawing where the first face to reach a pixel keeps it.
    enum class FaceOrder { backToFront, frontToBack };
    /// The layer's triangles for `camera`, premultiplied vertex colours, faces in `order`.
    void project(
        const map::MapCamera &camera, map::ColoredMesh &out, FaceOrder order = FaceOrder::backToFront) const;

    struct Hit
    {
        int feature = -1; ///< index into the features given to `build`
        double depth = 0; ///< distance from the eye along the view axis, points
    };
    /// The features under `point`, nearest first, each once.
    [[nodiscard]] std::vector<Hit> hits(QPointF point, const map::MapCamera &camera) const;

private:
    struct Prism
    {
        std::vector<std::vector<map::MercatorPoint>> rings; ///< outer first, closing point left out
        std::vector<map::MercatorPoint> topVertices;
        std::vector<std::uint32_t> topIndices; ///< triangles over `topVertices`
        double base = 0;
        double top = 0;
        map::MapColor color;
        int feature = -1;
    };
    struct Face
    {
        double depth = 0;
        std::uint32_t first = 0; ///< first index in the unsorted index list
        std::uint32_t count = 0;
    };
    std::vector<Prism> m_prisms;
};

} // namespace qvn::vectormap
