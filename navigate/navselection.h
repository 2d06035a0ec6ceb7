// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "core/types/searchhitdto.h"
#include "venue/store/navfeature.h"

#include <QString>
#include <optional>
#include <variant>

namespace qvn {

/// The one selected thing of the navigate map: a room, a place (search hit), a canteen or a
/// friend. Identified by `id()` ("unit-", "place-", "canteen-", "friend-" followed by the
/// payload's id), the prefixes the map's markers share, so a tapped marker leads back to its
/// selection. Two selections are equal exactly when their ids are: a place whose hit moved is
/// still the same selection. A plain value.
class NavSelection
{
public:
    struct Unit
    {
        NavFeature feature;
        QString levelId;
        std::optional<QString> building;
    };
    struct Friend
    {
        QString userId;
    };

    static NavSelection unit(NavFeature feature, QString levelId, std::optional<QString> building);
    static NavSelection place(SearchHitDTO hit);
    static NavSelection canteen(CanteenDTO canteen);
    static NavSelection friendUser(QString userId);

    [[nodiscard]] QString id() const;
    /// "unit", "place", "canteen" or "friend".
    [[nodiscard]] QString kindName() const;

    [[nodiscard]] const Unit *asUnit() const { return std::get_if<Unit>(&m_value); }
    [[nodiscard]] const SearchHitDTO *asPlace() const { return std::get_if<SearchHitDTO>(&m_value); }
    [[nodiscard]] const CanteenDTO *asCanteen() const { return std::get_if<CanteenDTO>(&m_value); }
    [[nodiscard]] const Friend *asFriend() const { return std::get_if<Friend>(&m_value); }

    friend bool operator==(const NavSelection &a, const NavSelection &b) { return a.id() == b.id(); }

private:
    using Value = std::variant<Unit, SearchHitDTO, CanteenDTO, Friend>;
    explicit NavSelection(Value value)
        : m_value(std::move(value))
    {
    }
    Value m_value;
};

/// The browse mode of the navigate map; raw texts "food", "study", "friends".
enum class NavMode { food, study, friends };

[[nodiscard]] QString navModeName(NavMode mode);
/// Nothing for any other text.
[[nodiscard]] std::optional<NavMode> navModeFromName(const QString &name);

} // namespace qvn
