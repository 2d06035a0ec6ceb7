// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/lunchrecords.h"
#include "venue/location/mylocation.h"

#include <QVariantMap>
#include <optional>

namespace qvn {

class FoodSessionModel;

/// The result screen's cards as plain values for QML, read from the session model's lookups.
/// Main thread only; `model` must be alive for the call.
namespace FoodResultCards {

/// An option card: canteen ("Canteen" when unknown), dish ("" when unknown), price, imageUrl
/// (resolved, or ""), symbol, photoLabel, badgeText and badgeSeal, walk ("" without a walk),
/// minutes (the runner-up's "· N min", or ""), hours and hoursKind ("red" when the canteen is
/// known closed, else "green"; "" without hours), guidable (a destination exists) and voters:
/// one map per session member in session order (userId, name, photoUrl, voted, label).
[[nodiscard]] QVariantMap option(const FoodSessionModel &model, const RecommendationOptionDTO &option,
    bool isFinal, bool parchment, const std::optional<MyLocation> &here);

/// A liked-together row: key, dish, line ("CANTEEN · CHF 7.50"), price, imageUrl, symbol, leader,
/// count ("3/4 like it · ★ 1") and voters (every yes id in order: userId, name, photoUrl).
[[nodiscard]] QVariantMap liked(const FoodSessionModel &model, const FoodSessionExtras::Liked &item);

/// A member row: userId, name ("You" for the signed-in user), avatarName, photoUrl, done and
/// status ("Done", "swiping…" or "7 / 12 swiped").
[[nodiscard]] QVariantMap member(
    const FoodSessionModel &model, const FoodSessionExtras::Member &member, const QString &myId);

} // namespace FoodResultCards

} // namespace qvn
