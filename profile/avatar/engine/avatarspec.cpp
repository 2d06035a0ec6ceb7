// SPDX-License-Identifier: MIT
#include "profile/avatar/engine/avatarspec.h"

#include <QJsonValue>
#include <cmath>

namespace qvn {
namespace {

// JSON numbers are doubles: an integer is a finite whole number that fits a qint64 exactly.
std::optional<qint64> integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 2^63 itself is the first double past the range; -2^63 is inside it.
    constexpr double kLimit = 9223372036854775808.0;
    // These tests come before the cast, because converting an out-of-range double to qint64 is
    // undefined. NaN fails the first, 1.5 the second, and 1e300, which is whole, the third.
    if (!std::isfinite(d) || std::trunc(d) != d || d >= kLimit || d < -kLimit)
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> field(const QJsonObject &object, QLatin1StringView name, QLatin1StringView wire)
{
    // A key present under its record name settles the result even if its value is no integer: with
    // "hairColor" as text and "hair_color" as 2 the result is none, not 2.
    const auto it = object.constFind(name);
    if (it != object.constEnd())
        return integerValue(*it);
    const auto wireIt = object.constFind(wire);
    if (wireIt != object.constEnd())
        return integerValue(*wireIt);
    return std::nullopt;
}

} // namespace

// The values follow the field order: second skin colour, short hair in the first hair colour,
// T-shirt in the first outfit colour, no accessory.
const AvatarSpec AvatarSpec::fallback { 1, 1, 0, 0, 0, 0 };

const QList<AvatarPreset> &AvatarSpec::presets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each spec lists its fields in declaration order: "polly" is long hair in the fourth
    // hair colour, a hoodie and glasses.
    static const QList<AvatarPreset> list {
        { QStringLiteral("polly"), QStringLiteral("Polly"), { 0, 2, 3, 1, 0, 1 } },
        { QStringLiteral("max"), QStringLiteral("Max"), { 2, 1, 0, 0, 1, 0 } },
        { QStringLiteral("lena"), QStringLiteral("Lena"), { 1, 3, 2, 3, 5, 3 } },
        { QStringLiteral("jo"), QStringLiteral("Jo"), { 4, 4, 0, 1, 3, 2 } },
        { QStringLiteral("sam"), QStringLiteral("Sam"), { 3, 5, 5, 2, 4, 0 } },
        { QStringLiteral("ada"), QStringLiteral("Ada"), { 5, 2, 4, 2, 2, 1 } },
    };
    return list;
}

std::optional<AvatarSpec> AvatarSpec::preset(const QString &id)
{
    for (const AvatarPreset &entry : presets()) {
        if (entry.id == id)
            return entry.spec;
    }
    return std::nullopt;
}

AvatarSpec AvatarSpec::random(QRandomGenerator &generator)
{
    // bounded(count) gives 0 to count - 1. Each draw below is its own statement, so a seeded
    // generator fills the fields in a fixed order; swapping two lines changes the figure a seed
    // gives.
    const auto pick = [&generator](int count) { return qint64(generator.bounded(count)); };
    AvatarSpec spec;
    spec.skin = pick(6);
    spec.hair = pick(6);
    spec.hairColor = pick(6);
    spec.outfit = pick(4);
    spec.outfitColor = pick(6);
    spec.accessory = pick(4);
    return spec;
}

std::optional<AvatarSpec> AvatarSpec::fromJson(const QJsonObject &object)
{
    // One-word keys are spelled alike in both forms, so both arguments are the same; only the two
    // compound keys have a real second spelling.
    const auto skin = field(object, QLatin1StringView("skin"), QLatin1StringView("skin"));
    const auto hair = field(object, QLatin1StringView("hair"), QLatin1StringView("hair"));
    const auto hairColor = field(object, QLatin1StringView("hairColor"), QLatin1StringView("hair_color"));
    const auto outfit = field(object, QLatin1StringView("outfit"), QLatin1StringView("outfit"));
    const auto outfitColor
        = field(object, QLatin1StringView("outfitColor"), QLatin1StringView("outfit_color"));
    const auto accessory = field(object, QLatin1StringView("accessory"), QLatin1StringView("accessory"));
    // One missing or unreadable field discards the whole object, and the dereferences below rely
    // on this check.
    if (!skin || !hair || !hairColor || !outfit || !outfitColor || !accessory)
        return std::nullopt;
    return AvatarSpec { *skin, *hair, *hairColor, *outfit, *outfitColor, *accessory };
}

QJsonObject AvatarSpec::toWireJson() const
{
    // JSON numbers are doubles; the values the builder offers are small and exact.
    return QJsonObject { { QStringLiteral("skin"), double(skin) }, { QStringLiteral("hair"), double(hair) },
        { QStringLiteral("hair_color"), double(hairColor) }, { QStringLiteral("outfit"), double(outfit) },
        { QStringLiteral("outfit_color"), double(outfitColor) },
        { QStringLiteral("accessory"), double(accessory) } };
}

QString AvatarSpec::keyText() const
{
    // Each arg() fills the lowest marker left, so the order of the calls decides which field lands
    // where. The commas keep 1,12 apart from 11,2.
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(skin)
        .arg(hair)
        .arg(hairColor)
        .arg(outfit)
        .arg(outfitColor)
        .arg(accessory);
}

size_t qHash(const AvatarSpec &spec, size_t seed) noexcept
{
    // Hashes the same six fields that operator== compares, so equal specs get equal hashes.
    return qHashMulti(
        seed, spec.skin, spec.hair, spec.hairColor, spec.outfit, spec.outfitColor, spec.accessory);
}

} // namespace qvn
