// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

namespace qvn {

/// The app-wide colour tokens. Each token has a light and a dark value and, for the hidden
/// parchment theme, a parchment-light and a parchment-dark value. A token resolves for a
/// light or dark style and the parchment flag at the moment it is drawn, so a theme switch
/// changes no colour object, only the flag the resolution reads.
///
/// Resolution: without the parchment flag (or without parchment values) the light or dark
/// value by style; with it, in the dark style the parchment-dark value (else parchment-light),
/// in any other style the parchment-light value. Alpha is always 1.
///
/// QML reads the resolved tokens from the `AppPalette` singleton.
class ThemeColor
{
public:
    enum class Token {
        accent,
        onAccent,
        accentDeep,
        accentTint,
        accentTintStrong,
        accentBright,
        indigo,
        indigoBright,
        background,
        surface,
        surfaceSunken,
        hairline,
        floorSlab,
        textPrimary,
        textSecondary,
        textTertiary,
        danger,
        dangerTint,
        success,
        successTint,
        amber,
        amberTint
    };

    /// The four 24-bit RGB values of a token.
    struct Values
    {
        quint32 light;
        quint32 dark;
        std::optional<quint32> parchmentLight;
        std::optional<quint32> parchmentDark;
    };

    static Values values(Token token);
    static QString name(Token token);
    /// The token of a name ("accent", "textPrimary"; the kit's alias names as well).
    static std::optional<Token> fromName(const QString &name);
    static QList<Token> allTokens();

    /// The token for the given style and parchment flag.
    static QColor resolve(Token token, bool dark, bool parchment);
    /// The token for the given style and the process-wide hidden-theme flag.
    static QColor resolve(Token token, bool dark);

    /// "#RRGGBB" in upper case: each channel times 255, rounded half away from zero; alpha
    /// ignored. How colours travel into style documents, feature properties and cache keys.
    static QString hexString(const QColor &color);

    /// The two-tone brand gradient: `accentBright` up to 0.42, a hard edge, `accent` from 0.425,
    /// from the unit point (0.05, 0.29) to (0.95, 0.71).
    static QGradientStops brandGradientStops(bool dark, bool parchment);
    static constexpr QPointF kBrandGradientStart { 0.05, 0.29 };
    static constexpr QPointF kBrandGradientEnd { 0.95, 0.71 };
};

} // namespace qvn
