// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace qvn {

/// The map's colours: room fills by type key, occupancy tints, room-type symbols, the faded
/// building blend, the parchment ink, and the four base-map palettes of the style document.
/// Colour tokens themselves are `ThemeColor` (ui/). Every function that depends on the hidden
/// parchment theme has a form that reads the process-wide flag (`ThemeStore::marauderActive`)
/// at the moment it is called and one that takes the flag, for callers that draw a given look.
/// Each call returns a fresh value; pure apart from the flag; any thread.
class MapPalette
{
public:
    /// A base-map palette: nine fixed colours, one instance per style document look.
    struct Base
    {
        QColor land, water, park, building, road, roadCasing, majorRoad, label, labelHalo;

        static const Base &light();
        static const Base &dark();
        static const Base &parchment();
        static const Base &parchmentNight();
        /// parchment/parchmentNight with the flag, else light/dark.
        static const Base &forLook(bool parchment, bool dark);
    };

    /// Room fill by type key (whole, case-sensitive comparison; "other" and unknown keys take the
    /// fallback). With the parchment flag only corridors, stairs and lifts keep colours of their
    /// own. Opaque.
    [[nodiscard]] static QColor unitFill(const QString &typeKey, bool dark);
    [[nodiscard]] static QColor unitFill(const QString &typeKey, bool dark, bool parchment);

    /// The tint laid over a room for an occupancy band: "empty"/"quiet" green at 0.35, "busy"
    /// amber at 0.4, "full" red at 0.4; nothing for any other word. The same in every look.
    [[nodiscard]] static std::optional<QColor> occupancyColor(const QString &band);

    /// The symbol name shown for a room type (names of `SymbolTable`), or nothing.
    [[nodiscard]] static std::optional<QString> symbol(const QString &typeKey);

    /// amount × `textTertiary` (resolved for `dark`) + (1 − amount) × the base palette's
    /// `building` for the look, channel by channel; opaque. `amount` is clamped to 0..1.
    [[nodiscard]] static QColor buildingBlend(bool dark, double amount);
    [[nodiscard]] static QColor buildingBlend(bool dark, double amount, bool parchment);

    /// The parchment ink: #4A2A12 light, #D9A867 dark (does not look at the parchment flag).
    [[nodiscard]] static QColor ink(bool dark);
};

} // namespace qvn
