// SPDX-License-Identifier: MIT
#include "platform/mapstyle/stylecolor.h"

#include "platform/mapstyle/stylenumber.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace qvn::mapstyle {

namespace {

// Turns CSS colour texts into premultiplied colours and back. parse() tries the cheap hex form
// first, then removes spaces and lowers case before it tries hex, names and functions in turn.
// Those paths yield straight channels that meet in fromRgba(), the one place where clamping and
// multiplying by alpha happen; toString() divides alpha out again.
struct NamedColor
{
    const char *name;
    int r, g, b;
};

// Names must be in lower case, because parse() compares them with text it has already lowered.
constexpr std::array<NamedColor, 16> kNamedColors { {
    { "black", 0, 0, 0 },
    { "silver", 192, 192, 192 },
    { "gray", 128, 128, 128 },
    { "white", 255, 255, 255 },
    { "maroon", 128, 0, 0 },
    { "red", 255, 0, 0 },
    { "purple", 128, 0, 128 },
    { "fuchsia", 255, 0, 255 },
    { "green", 0, 128, 0 },
    { "lime", 0, 255, 0 },
    { "olive", 128, 128, 0 },
    { "yellow", 255, 255, 0 },
    { "navy", 0, 0, 128 },
    { "blue", 0, 0, 255 },
    { "teal", 0, 128, 128 },
    { "aqua", 0, 255, 255 },
} };

// Accepts ASCII digits in either case and returns -1 for anything else, so callers must test for a
// negative value before doing arithmetic.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Expects the digits without the '#'. The length alone decides the form: 3 or 4 digits are short,
// 6 or 8 are long, and 4 or 8 include alpha.
std::optional<StyleColor> parseHex(QStringView digits)
{
    const qsizetype n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8)
        return std::nullopt;
    // Alpha starts at 255, so forms without alpha digits are opaque.
    std::array<int, 4> channel { 0, 0, 0, 255 };
    const bool shortForm = n == 3 || n == 4;
    const int count = int(shortForm ? n : n / 2);
    for (int i = 0; i < count; ++i) {
        if (shortForm) {
            const int d = hexDigit(digits[i]);
            if (d < 0)
                return std::nullopt;
            // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88, and f becomes
            // 255.
            channel[std::size_t(i)] = d * 17;
        } else {
            const int hi = hexDigit(digits[2 * i]);
            const int lo = hexDigit(digits[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            channel[std::size_t(i)] = hi * 16 + lo;
        }
    }
    return StyleColor::fromRgba(channel[0], channel[1], channel[2], channel[3] / 255.0);
}

// A number with an optional trailing '%'; `percentScale` is what 100% stands for.
std::optional<double> parseComponent(QStringView text, double percentScale, bool *percent = nullptr)
{
    const bool isPercent = text.endsWith(u'%');
    if (percent)
        *percent = isPercent;
    // Shortens the local view only; the caller's text is unchanged.
    if (isPercent)
        text.chop(1);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // "50%" with a scale of 255 gives 127.5, while a plain "50" stays 50 whatever the scale.
    return isPercent ? value / 100.0 * percentScale : value;
}

// Here `h` is in turns, not degrees. Callers shift a hue by a third at most, so adding or
// subtracting 1 once is enough to wrap it. The channel climbs from m1 to m2 in the first sixth,
// holds until a half, falls until two thirds and then stays at m1.
double hueToChannel(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    if (h * 6 < 1)
        return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1)
        return m2;
    if (h * 3 < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

// `name` must be one of the four that parse() lets through, since only its beginning and end are
// tested here.
std::optional<StyleColor> parseFunction(QStringView name, QStringView body)
{
    const QList<QStringView> parts = body.split(u',');
    const bool withAlpha = name.endsWith(u'a');
    // The count must match the name exactly: "rgb" with four parts or "rgba" with three is
    // refused.
    if (parts.size() != (withAlpha ? 4 : 3))
        return std::nullopt;
    double alpha = 1;
    if (withAlpha) {
        const auto a = parseComponent(parts[3], 1);
        if (!a)
            return std::nullopt;
        alpha = *a;
    }
    if (name.startsWith(u"rgb")) {
        std::array<double, 3> channel {};
        for (int i = 0; i < 3; ++i) {
            const auto c = parseComponent(parts[i], 255);
            if (!c)
                return std::nullopt;
            // Rounded to whole channels, so "50%" becomes 127.5 and then 128.
            channel[std::size_t(i)] = std::round(*c);
        }
        return StyleColor::fromRgba(channel[0], channel[1], channel[2], alpha);
    }
    // hsl: hue in degrees, saturation and lightness as percentages.
    bool sPercent = false, lPercent = false;
    const auto h = parseComponent(parts[0], 360);
    const auto s = parseComponent(parts[1], 1, &sPercent);
    const auto l = parseComponent(parts[2], 1, &lPercent);
    // Saturation and lightness must carry a '%'; the hue may be a plain number of degrees.
    if (!h || !s || !l || !sPercent || !lPercent)
        return std::nullopt;
    // The second fmod brings negative hues into range: -120 gives 240, and 480 gives 120.
    const double hue = std::fmod(std::fmod(*h, 360.0) + 360.0, 360.0) / 360.0;
    const double sat = std::clamp(*s, 0.0, 1.0);
    const double light = std::clamp(*l, 0.0, 1.0);
    // For hsl(120,100%,25%) m2 is 0.5 and m1 is 0, which gives the channels 0, 128, 0.
    const double m2 = light <= 0.5 ? light * (sat + 1) : light + sat - light * sat;
    const double m1 = light * 2 - m2;
    return StyleColor::fromRgba(std::round(hueToChannel(m1, m2, hue + 1.0 / 3.0) * 255),
        std::round(hueToChannel(m1, m2, hue) * 255), std::round(hueToChannel(m1, m2, hue - 1.0 / 3.0) * 255),
        alpha);
}

} // namespace

StyleColor StyleColor::fromRgba(double red, double green, double blue, double alpha)
{
    // Non-finite input becomes 0 before clamping, so infinity gives 0 and not 255. Red 255 with
    // alpha 0.5 is stored as 0.5.
    const auto channel = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 255.0) / 255.0 : 0.0; };
    const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 0.0;
    return StyleColor { channel(red) * a, channel(green) * a, channel(blue) * a, a };
}

std::optional<StyleColor> StyleColor::parse(QStringView text)
{
    // Checked before anything is copied, and it counts spaces too.
    if (text.size() > 64)
        return std::nullopt;
    // The common case, a bare "#RRGGBB" from a feature property, without building a copy.
    if (text.size() > 1 && text.front() == u'#') {
        // A space or another non-hex character clears this and sends the text down the slower path
        // below, which removes spaces.
        bool plain = true;
        for (const QChar c : text.sliced(1))
            plain = plain && hexDigit(c) >= 0;
        if (plain)
            return parseHex(text.sliced(1));
    }
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(c.toLower());
    }
    if (compact.startsWith(u'#'))
        return parseHex(QStringView(compact).mid(1));
    // The default colour has every component at 0, alpha included.
    if (compact == u"transparent")
        return StyleColor {};
    for (const NamedColor &named : kNamedColors) {
        if (compact == QLatin1String(named.name))
            return fromRgba(named.r, named.g, named.b, 1);
    }
    if (compact == u"grey")
        return fromRgba(128, 128, 128, 1);
    const qsizetype open = compact.indexOf(u'(');
    // Zero is refused along with -1, because a bracket at the start leaves no function name.
    if (open <= 0 || !compact.endsWith(u')'))
        return std::nullopt;
    const QStringView name = QStringView(compact).first(open);
    if (name != u"rgb" && name != u"rgba" && name != u"hsl" && name != u"hsla")
        return std::nullopt;
    // The 2 stands for both brackets: "rgb(1,2,3)" has 10 characters with the bracket at 3, so 5
    // are taken from index 4. The views point into `compact`, which lives until the call returns.
    return parseFunction(name, QStringView(compact).sliced(open + 1, compact.size() - open - 2));
}

QString StyleColor::toString() const
{
    // Guards the division by alpha below; written this way it catches NaN as well as 0.
    if (!(a > 0))
        return QStringLiteral("rgba(0,0,0,0)");
    const auto channel = [this](double premultiplied) {
        // A stored red of 0.5 with alpha 0.5 comes back as 255. The clamp keeps small excesses
        // from blending within 0 to 255.
        return QString::number(qint64(std::clamp(std::round(premultiplied * 255 / a), 0.0, 255.0)));
    };
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(channel(r), channel(g), channel(b), shortestNumber(a));
}

} // namespace qvn::mapstyle
