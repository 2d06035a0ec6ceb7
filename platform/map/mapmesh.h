// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace qvn::map {

/// Triangles in local units: `xy` holds x, y pairs; every three `indices` make one triangle.
/// Plain value; meshes of one overlay group are concatenated into one scene-graph geometry.
struct MapMesh
{
    std::vector<float> xy;
    std::vector<std::uint32_t> indices;

    [[nodiscard]] std::uint32_t vertexCount() const { return std::uint32_t(xy.size() / 2); }
    [[nodiscard]] bool isEmpty() const { return indices.empty(); }
    void clear()
    {
        xy.clear();
        indices.clear();
    }
    std::uint32_t addVertex(double x, double y)
    {
        xy.push_back(float(x));
        xy.push_back(float(y));
        return vertexCount() - 1;
    }
};

} // namespace qvn::map
