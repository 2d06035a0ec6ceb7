// SPDX-License-Identifier: MIT
#include "map/mappalette.h"

#include "ui/themecolor.h"
#include "ui/themestore.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

// Holds the fixed map colours of the four looks and chooses among them. Constants are written as
// 0xRRGGBB and go through this helper, which sets the alpha byte to 255, so a colour is opaque
// unless withAlpha changes it. The base palettes are built on first use and handed out by
// reference, while fills and blends are made on each call. The short forms of unitFill and
// buildingBlend read the process-wide parchment flag and forward to the forms that take it, so
// each rule exists once.
QColor rgb(quint32 value)
{
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

// The nine values are positional and follow the field order of Base. They share one type, so a
// swapped pair would still compile.
MapPalette::Base base(quint32 land, quint32 water, quint32 park, quint32 building, quint32 road,
    quint32 casing, quint32 major, quint32 label, quint32 halo)
{
    return { rgb(land), rgb(water), rgb(park), rgb(building), rgb(road), rgb(casing), rgb(major), rgb(label),
        rgb(halo) };
}

QColor withAlpha(quint32 value, double alpha)
{
    QColor color = rgb(value);
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

const MapPalette::Base &MapPalette::Base::light()
{
    // A local static is initialised once, even when several threads make the first call together,
    // and the reference stays valid until static objects are destroyed at exit.
    static const Base b
        = base(0xF8F7F7, 0xAADAFF, 0xC3ECB2, 0xE8E8E8, 0xFFFFFF, 0xDADCE0, 0xFDE293, 0x5C6166, 0xFFFFFF);
    return b;
}

const MapPalette::Base &MapPalette::Base::dark()
{
    static const Base b
        = base(0x0F1011, 0x1A2D35, 0x1B2A1E, 0x1C1D1F, 0x2A2C2F, 0x1C1D1F, 0x3A3D41, 0xA6AAAE, 0x0F1011);
    return b;
}

const MapPalette::Base &MapPalette::Base::parchment()
{
    static const Base b
        = base(0xEFE2C4, 0xD9C9A0, 0xE2D6AE, 0xEADBB6, 0xF5EBD3, 0x8A6A45, 0xF5EBD3, 0x2B1B0E, 0xEFE2C4);
    return b;
}

const MapPalette::Base &MapPalette::Base::parchmentNight()
{
    static const Base b
        = base(0x1C150E, 0x2A2017, 0x241C12, 0x2A2017, 0x3A2E21, 0x6E5640, 0x3A2E21, 0xE3B97E, 0x1C150E);
    return b;
}

const MapPalette::Base &MapPalette::Base::forLook(bool parchment, bool dark)
{
    // The parameters parchment and dark hide the functions of the same names, which is why those
    // two calls need the full qualification and the other two do not.
    if (parchment)
        return dark ? parchmentNight() : MapPalette::Base::parchment();
    return dark ? MapPalette::Base::dark() : light();
}

QColor MapPalette::unitFill(const QString &typeKey, bool dark)
{
    return unitFill(typeKey, dark, ThemeStore::marauderActive());
}

QColor MapPalette::unitFill(const QString &key, bool dark, bool parchment)
{
    const auto pick = [dark](quint32 light, quint32 darkValue) { return rgb(dark ? darkValue : light); };
    // Each path in this branch returns, so the colours further down apply only without parchment.
    // A lecture room on light parchment gets the general 0xF8EFD8, not 0xDCE8EE.
    if (parchment) {
        if (key == u"corridor")
            return pick(0xF3E7CB, 0x241C12);
        if (key == u"stairs" || key == u"lift")
            return pick(0xE5D3AC, 0x3A2E21);
        return pick(0xF8EFD8, 0x2A2017);
    }
    if (key == u"lecture" || key == u"seminar")
        return pick(0xDCE8EE, 0x23323A);
    if (key == u"study" || key == u"library")
        return pick(0xE7E3F4, 0x2B2A3A);
    if (key == u"food")
        return pick(0xFBEFD9, 0x3A2A10);
    if (key == u"wc")
        return pick(0xE3EEF7, 0x1F2B33);
    if (key == u"stairs" || key == u"lift")
        return pick(0xDADCE0, 0x2F2F2F);
    if (key == u"corridor")
        return pick(0xF1F2F3, 0x17181A);
    if (key == u"office" || key == u"lab")
        return pick(0xFFFFFF, 0x202124);
    return pick(0xFAFAFA, 0x1C1D1F);
}

std::optional<QColor> MapPalette::occupancyColor(const QString &band)
{
    if (band == u"empty" || band == u"quiet")
        return withAlpha(0x17763F, 0.35);
    if (band == u"busy")
        return withAlpha(0xE08A00, 0.4);
    if (band == u"full")
        return withAlpha(0xC8281E, 0.4);
    return std::nullopt;
}

// The grouping is not that of unitFill: stairs and lift share a fill but have different symbols,
// and corridor, office and lab have a fill but no symbol.
std::optional<QString> MapPalette::symbol(const QString &key)
{
    if (key == u"lecture" || key == u"seminar")
        return QStringLiteral("studentdesk");
    if (key == u"study" || key == u"library")
        return QStringLiteral("books.vertical.fill");
    if (key == u"food")
        return QStringLiteral("fork.knife");
    if (key == u"wc")
        return QStringLiteral("toilet.fill");
    if (key == u"stairs")
        return QStringLiteral("figure.stairs");
    if (key == u"lift")
        return QStringLiteral("arrow.up.arrow.down.square.fill");
    return std::nullopt;
}

QColor MapPalette::buildingBlend(bool dark, double amount)
{
    return buildingBlend(dark, amount, ThemeStore::marauderActive());
}

QColor MapPalette::buildingBlend(bool dark, double amount, bool parchment)
{
    // std::clamp would let NaN through, as its comparisons are false. A non-finite amount,
    // infinity included, counts as 0 and gives the plain building colour.
    const double t = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;
    const QColor token = ThemeColor::resolve(ThemeColor::Token::textTertiary, dark, parchment);
    const QColor building = Base::forLook(parchment, dark).building;
    // With t = 0.25, a token channel of 0.8 and a building channel of 0.4 give 0.2 + 0.3 = 0.5.
    const auto mix = [t](float a, float b) { return float(t * a + (1 - t) * b); };
    return QColor::fromRgbF(mix(token.redF(), building.redF()), mix(token.greenF(), building.greenF()),
        mix(token.blueF(), building.blueF()), 1.0f);
}

QColor MapPalette::ink(bool dark)
{
    return rgb(dark ? 0xD9A867 : 0x4A2A12);
}

} // namespace qvn
