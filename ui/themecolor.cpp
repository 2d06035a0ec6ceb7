// SPDX-License-Identifier: MIT
#include "ui/themecolor.h"

#include "ui/themestore.h"

#include <cmath>
#include <iterator>

namespace qvn {

namespace {

// One table row per token feeds the whole of ThemeColor: the enum value is the row index, so a
// token added, removed or moved in the enum needs the same change in the table. Names are looked
// up in the rows first and then among the aliases. Resolving picks one of the four 0xRRGGBB
// columns by scheme and theme, and the gradient is built from colours resolved that way.
struct Row
{
    const char *name;
    quint32 light, dark, parchmentLight, parchmentDark;
};

// In the order of ThemeColor::Token. Every token has parchment values; the amber pair keeps
// its ordinary values there.
constexpr Row kRows[] = {
    { "accent", 0x337691, 0x70A0B5, 0x6B3F1D, 0xD9A867 },
    { "onAccent", 0xFFFFFF, 0x04161E, 0xF8EFD8, 0x1C150E },
    { "accentDeep", 0x266178, 0x8DB8CA, 0x5A3418, 0xE3B97E },
    { "accentTint", 0xE6EEF2, 0x1A2D35, 0xE8D4A8, 0x3D2C19 },
    { "accentTintStrong", 0xCDDEE6, 0x234050, 0xDCC390, 0x4A3620 },
    { "accentBright", 0x4E95B0, 0x8DB8CA, 0x8A5A33, 0xE8BD84 },
    { "indigo", 0x2B3F9E, 0x6F86F0, 0x2E3F6E, 0x8EA2D6 },
    { "indigoBright", 0x5068D0, 0xA3B3F7, 0x4F6396, 0xB9C6EA },
    { "background", 0xF5F6F7, 0x0F1011, 0xEFE2C4, 0x1C150E },
    { "surface", 0xFFFFFF, 0x1C1D1F, 0xF8EFD8, 0x2A2017 },
    { "surfaceSunken", 0xECEEF0, 0x2A2C2F, 0xE5D3AC, 0x3A2E21 },
    { "hairline", 0xDFE2E5, 0x323438, 0xD3BD8E, 0x4A3B2A },
    { "floorSlab", 0xDFE2E5, 0x8D9196, 0xD3BD8E, 0xA8936F },
    { "textPrimary", 0x17191C, 0xF2F3F4, 0x2B1B0E, 0xF0E2C3 },
    { "textSecondary", 0x5C6166, 0xA6AAAE, 0x5E4630, 0xC8B48F },
    { "textTertiary", 0x696E73, 0x8D9196, 0x6E5640, 0xA8936F },
    { "danger", 0xC8281E, 0xE4594F, 0x962A1E, 0xF08A72 },
    { "dangerTint", 0xF7DEDC, 0x3A1A18, 0xF2D9C6, 0x43201A },
    { "success", 0x17763F, 0x4FA96F, 0x3D6334, 0x9CC48A },
    { "successTint", 0xDDEFE4, 0x14271B, 0xDCE3C3, 0x22301D },
    { "amber", 0x8F5600, 0xF0B357, 0x8F5600, 0xF0B357 },
    { "amberTint", 0xFBEFD9, 0x3A2A10, 0xFBEFD9, 0x3A2A10 },
};

// An alias holds a token and no colours of its own, so it follows that token's row in each theme.
struct Alias
{
    const char *name;
    ThemeColor::Token token;
};

// The names the kit's components use for some tokens.
constexpr Alias kAliases[] = {
    { "accentStrong", ThemeColor::Token::accentDeep },
    { "accentSoft", ThemeColor::Token::accentTint },
    { "accentMuted", ThemeColor::Token::accentBright },
    { "surfaceMuted", ThemeColor::Token::surfaceSunken },
    { "dangerSoft", ThemeColor::Token::dangerTint },
    { "successSoft", ThemeColor::Token::successTint },
    { "warning", ThemeColor::Token::amber },
    { "warningSoft", ThemeColor::Token::amberTint },
};

// Splits 0xRRGGBB into its bytes: 0x337691 gives 51, 118 and 145. The result is opaque, as no
// alpha is passed.
QColor fromRgb(quint32 rgb)
{
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

ThemeColor::Values ThemeColor::values(Token token)
{
    // There is no range check, so the token must be a real enumerator; a number cast to Token has
    // to be below the row count.
    const Row &r = kRows[int(token)];
    return { r.light, r.dark, r.parchmentLight, r.parchmentDark };
}

QString ThemeColor::name(Token token)
{
    return QString::fromLatin1(kRows[int(token)].name);
}

// The comparison is exact, including case. Table names are tried before aliases, so an alias
// spelled like a token would never be reached. Both searches are linear over short lists.
std::optional<ThemeColor::Token> ThemeColor::fromName(const QString &name)
{
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        if (name == QLatin1String(kRows[i].name))
            return Token(i);
    }
    for (const Alias &a : kAliases) {
        if (name == QLatin1String(a.name))
            return a.token;
    }
    return std::nullopt;
}

QList<ThemeColor::Token> ThemeColor::allTokens()
{
    QList<Token> out;
    // The size comes from the table, so a new row shows up here without further change.
    for (int i = 0; i < int(std::size(kRows)); ++i)
        out.append(Token(i));
    return out;
}

QColor ThemeColor::resolve(Token token, bool dark, bool parchment)
{
    const Values v = values(token);
    // A token without a light parchment value uses its ordinary colours under that theme too.
    if (!parchment || !v.parchmentLight)
        return fromRgb(dark ? v.dark : v.light);
    // A missing dark parchment value falls back to the light parchment one and not to the ordinary
    // dark colour, so the theme stays consistent.
    if (dark)
        return fromRgb(v.parchmentDark.value_or(*v.parchmentLight));
    return fromRgb(*v.parchmentLight);
}

// Reads the active theme at the time of the call. A colour kept by the caller does not change with
// a later switch and has to be resolved again.
QColor ThemeColor::resolve(Token token, bool dark)
{
    return resolve(token, dark, ThemeStore::marauderActive());
}

QString ThemeColor::hexString(const QColor &color)
{
    // Colours given in another model, such as HSV, are converted first so that the three channels
    // can be read.
    const QColor c = color.toRgb();
    // Rounds to the nearest step instead of cutting off: 0.5 gives 127.5 and so 128.
    auto channel = [](float f) { return int(std::round(double(f) * 255.0)); };
    return QString::asprintf("#%02X%02X%02X", channel(c.redF()), channel(c.greenF()), channel(c.blueF()));
}

// Bright holds up to 0.42 and accent starts at 0.425, so the blend takes only 0.5 % of the length.
// That looks like an edge while still leaving a narrow transition between the two colours.
QGradientStops ThemeColor::brandGradientStops(bool dark, bool parchment)
{
    const QColor bright = resolve(Token::accentBright, dark, parchment);
    const QColor accent = resolve(Token::accent, dark, parchment);
    return { { 0.0, bright }, { 0.42, bright }, { 0.425, accent }, { 1.0, accent } };
}

} // namespace qvn
