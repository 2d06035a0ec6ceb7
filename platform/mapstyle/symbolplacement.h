// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>
#include <optional>
#include <vector>

namespace qvn::mapstyle {

/// One part of a symbol (its text or its icon) as the caller measured it on screen, with the
/// layer's placement settings for that part.
struct SymbolBox
{
    QRectF rect; ///< screen pixels, as laid out
    double padding = 0; ///< "text-padding"/"icon-padding": pixels added on every side for collisions
    bool allowOverlap = false; ///< "…-allow-overlap": shown even where it collides
    bool ignorePlacement = false; ///< "…-ignore-placement": others may be shown over it
    bool optional = false; ///< "…-optional": the other part may be shown without this one
};

/// A symbol to place: a text box, an icon box or both.
struct SymbolCandidate
{
    std::optional<SymbolBox> text;
    std::optional<SymbolBox> icon;
    double sortKey
        = 0; ///< "symbol-sort-key": smaller keys are placed first (ties: the order given; NaN: last)
    bool avoidEdges = false; ///< "symbol-avoid-edges": only placed when wholly inside the edges
};

/// Which parts of a candidate are shown.
struct SymbolPlacementResult
{
    bool text = false;
    bool icon = false;
    friend bool operator==(const SymbolPlacementResult &, const SymbolPlacementResult &) = default;
};

/// Symbol collision placement over boxes the caller measured (fonts and images are the map
/// view's business), following the vector-map component's rules:
///
/// - Candidates are taken in ascending sort key, ties in the order given; pass layers top-most
///   first so that their symbols win.
/// - A part fits when its padded box overlaps no box placed before it, or when it allows overlap.
///   A candidate with avoid-edges fits only when its padded boxes lie inside `Options::edges`.
/// - Text and icon go together unless one of them is optional: then the other may show alone
///   when the optional one does not fit (a symbol with only one part shows that part alone).
/// - A shown part blocks later ones unless it ignores placement.
/// - A box that is not finite or has no positive size is never shown.
///
/// The placed boxes sit in a CollisionGrid, so a pass costs about one cell lookup per part
/// instead of a test against every box placed before. Pure function; thread-safe.
class SymbolPlacement
{
public:
    enum class Index {
        grid, ///< the grid index (the normal choice)
        pairwise, ///< every box tested against every placed box: the reference the grid must equal
    };

    struct Options
    {
        QRectF
            edges; ///< the view (or tile) the symbols must stay inside for avoid-edges; also the grid's area
        double cellSize = 64; ///< grid cell side in pixels
        Index index = Index::grid;
    };

    /// One result per candidate, in the order of `candidates`.
    [[nodiscard]] static std::vector<SymbolPlacementResult> place(
        const std::vector<SymbolCandidate> &candidates, const Options &options);
};

} // namespace qvn::mapstyle
