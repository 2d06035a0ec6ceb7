// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <optional>

namespace qvn {

/// The drawn figure of an avatar: six integers, each a style or a palette position. No value
/// is ever out of range: a palette position wraps (`AvatarPalette`), an unknown style draws
/// the plain one (`AvatarFigureLayout`).
struct AvatarSpec
{
    qint64 skin = 0; ///< skin palette position
    qint64 hair = 0; ///< 0 none, 1 short, 2 long, 3 bun, 4 curly, 5 beanie
    qint64 hairColor = 0; ///< hair palette position
    qint64 outfit = 0; ///< 0 T-shirt, 1 hoodie, 2 shirt, 3 sweater
    qint64 outfitColor = 0; ///< outfit palette position
    qint64 accessory = 0; ///< 0 none, 1 glasses, 2 headphones, 3 earring

    friend bool operator==(const AvatarSpec &, const AvatarSpec &) = default;

    /// Drawn for a "builder" record without a figure description and a "preset" record naming no preset.
    static const AvatarSpec fallback;

    /// The six presets, in the preset grid's order.
    static const QList<struct AvatarPreset> &presets();
    /// The figure of the first preset whose id equals `id` exactly (case-sensitive), else none.
    static std::optional<AvatarSpec> preset(const QString &id);

    /// Every field uniform over the values the builder offers (skin, hair and the three colours
    /// 0–5, outfit and accessory 0–3), drawn from `generator`.
    static AvatarSpec random(QRandomGenerator &generator);

    /// Reads an object that has all six keys as integers: each key under its record name
    /// ("hairColor"), else its snake_case form ("hair_color"), since servers send the latter
    /// and the cached profile keeps what came. A missing key or a value that is not an
    /// integer (a fraction, text, out of the 64-bit range) gives none. Ranges are not checked.
    static std::optional<AvatarSpec> fromJson(const QJsonObject &object);
    /// All six keys, the compound ones in snake_case ("hair_color"), as requests carry them:
    /// the API client does not convert keys inside nested objects.
    [[nodiscard]] QJsonObject toWireJson() const;
    /// "skin,hair,hairColor,outfit,outfitColor,accessory" in decimal: one text per figure description.
    [[nodiscard]] QString keyText() const;
};

/// A named figure the preset grid offers.
struct AvatarPreset
{
    QString id; ///< what a "preset" record stores
    QString name; ///< what the preset grid shows
    AvatarSpec spec;
};

size_t qHash(const AvatarSpec &spec, size_t seed = 0) noexcept;

} // namespace qvn
