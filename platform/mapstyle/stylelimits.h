// SPDX-License-Identifier: MIT
#pragma once

namespace qvn::mapstyle {

/// Caps on what the readers accept from outside. Style documents and base-map data are not
/// ours; anything beyond these is an error for the layer (or the source) it sits in, so a
/// hostile file costs bounded time and memory and never exhausts the stack.
struct StyleLimits
{
    /// Nesting of expressions inside one property or filter (the app's documents need 4).
    static constexpr int maxExpressionDepth = 32;
    /// Elements of one array in an expression (arguments, match labels, literal arrays).
    static constexpr int maxArrayLength = 4096;
    /// Layers read from one document; later ones are skipped with one error.
    static constexpr int maxLayers = 4096;
    /// Nesting of GeoJSON geometry collections.
    static constexpr int maxGeometryDepth = 8;
    /// Nesting of arrays and objects inside one GeoJSON feature property; a deeper property
    /// skips its feature.
    static constexpr int maxPropertyDepth = 64;
    /// Positions in one GeoJSON source (all features together).
    static constexpr int maxSourcePositions = 4'000'000;
};

} // namespace qvn::mapstyle
