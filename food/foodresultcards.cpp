// SPDX-License-Identifier: MIT
#include "food/foodresultcards.h"

#include "core/apiclient.h"
#include "core/appconfig.h"
#include "core/appmodel.h"
#include "food/engine/lunchresulttexts.h"
#include "food/engine/lunchwalk.h"
#include "food/foodsessionmodel.h"
#include "ui/dishsymbols.h"

#include <QCoreApplication>

namespace qvn::FoodResultCards {

namespace {

QString trFoodResultCards(const char *text)
{
    return QCoreApplication::translate("FoodResultCards", text);
}

// Gives "" both for a missing address and for one the configuration can't resolve, so callers test
// only for emptiness. The model's own app supplies the configuration; `AppConfig::current()`
// serves a model without an app.
QString resolved(const FoodSessionModel &model, const std::optional<QString> &url)
{
    if (!url)
        return {};
    const AppConfig &config = model.app() ? model.app()->api().config() : AppConfig::current();
    const std::optional<QUrl> address = config.resolveURL(*url);
    return address ? address->toString() : QString();
}

/// Photo, name and price of a dish that may be unknown.
void insertDish(QVariantMap &card, const FoodSessionModel &model, const std::optional<DishDTO> &dish)
{
    // An unknown dish goes on as an empty name, a null price and an empty icon key, so each key
    // below is still inserted.
    const QString name = dish ? dish->name : QString();
    card.insert(QStringLiteral("dish"), name);
    card.insert(QStringLiteral("price"), lunchPriceText(dish ? dish->priceStudentChf : std::nullopt));
    card.insert(QStringLiteral("imageUrl"), resolved(model, dish ? dish->imageUrl : std::nullopt));
    card.insert(QStringLiteral("symbol"),
        DishSymbols::dishSymbol(name, dish ? dish->iconKey.value_or(QString()) : QString()));
    card.insert(QStringLiteral("photoLabel"), trFoodResultCards("Photo of %1").arg(name));
}

// A user the model doesn't know keeps the id, with "?" as name and no photo, so a voter is never
// dropped for lack of a record.
QVariantMap person(const FoodSessionModel &model, const QString &userId)
{
    const std::optional<UserDTO> user = model.user(userId);
    return { { QStringLiteral("userId"), userId },
        { QStringLiteral("name"), user ? user->shownName() : QStringLiteral("?") },
        { QStringLiteral("photoUrl"), user ? resolved(model, user->photoUrl) : QString() } };
}

} // namespace

QVariantMap option(const FoodSessionModel &model, const RecommendationOptionDTO &option, bool isFinal,
    bool parchment, const std::optional<MyLocation> &here)
{
    QVariantMap card;
    const std::optional<CanteenDTO> canteen = model.canteen(option);
    card.insert(QStringLiteral("canteen"), canteen ? canteen->name : trFoodResultCards("Canteen"));
    insertDish(card, model, model.dish(option));

    const LunchBadge badge = lunchBadge(option.kind, isFinal, parchment);
    card.insert(QStringLiteral("badgeText"), badge.text);
    card.insert(QStringLiteral("badgeSeal"), badge.seal);

    // Both texts come from the same walk: they are filled from one distance and time, or both are
    // empty.
    const std::optional<LunchWalk> walk = model.walk(option, here);
    card.insert(QStringLiteral("walk"), walk ? walkText(walk->metres, walk->seconds) : QString());
    card.insert(QStringLiteral("minutes"), walk ? lunchRunnerUpMinutes(walk->seconds) : QString());

    const QString hours = model.hoursText(option).value_or(QString());
    card.insert(QStringLiteral("hours"), hours);
    // The order of the tests matters: no hours text gives no kind at all, even for a closed
    // canteen. Red needs a known canteen whose `openNow` equals false; an unknown canteen with
    // hours stays green.
    card.insert(QStringLiteral("hoursKind"),
        hours.isEmpty()                            ? QString()
            : canteen && canteen->openNow == false ? QStringLiteral("red")
                                                   : QStringLiteral("green"));
    card.insert(QStringLiteral("guidable"), model.destination(option).has_value());

    // Only members get a face: a yes id of someone outside the session is not drawn.
    const QSet<QString> yes = model.yesUserIds(option);
    QVariantList voters;
    if (model.session()) {
        for (const FoodSessionMemberDTO &member : model.session()->members) {
            QVariantMap voter = person(model, member.userId);
            const bool voted = yes.contains(member.userId);
            // Looked up again because `person` has already replaced a missing name with "?". The
            // label says "Member" instead, as in "Member voted yes".
            const bool known = model.user(member.userId).has_value();
            voter.insert(QStringLiteral("voted"), voted);
            voter.insert(QStringLiteral("label"),
                (known ? voter.value(QStringLiteral("name")).toString() : trFoodResultCards("Member"))
                    + QLatin1Char(' ') + (voted ? trFoodResultCards("voted yes") : QString()));
            voters.append(voter);
        }
    }
    card.insert(QStringLiteral("voters"), voters);
    return card;
}

QVariantMap liked(const FoodSessionModel &model, const FoodSessionExtras::Liked &item)
{
    QVariantMap row;
    row.insert(QStringLiteral("key"), item.id());
    // Must run before the line is put together, since the price text is read back from the row:
    // "Canteen" and "CHF 7.50" give "Canteen · CHF 7.50".
    insertDish(row, model, item.dish);
    const QString price = row.value(QStringLiteral("price")).toString();
    row.insert(QStringLiteral("line"),
        (item.canteen ? item.canteen->name : trFoodResultCards("Canteen")) + QStringLiteral(" · ") + price);
    row.insert(QStringLiteral("leader"), item.leader);
    row.insert(QStringLiteral("count"), lunchLikedCountText(item.yes, item.of, item.superUserIds.size()));
    QVariantList voters;
    // Takes the yes ids as they come, without the check against the session's members that
    // `option` makes.
    for (const QString &id : item.yesUserIds)
        voters.append(person(model, id));
    row.insert(QStringLiteral("voters"), voters);
    return row;
}

QVariantMap member(
    const FoodSessionModel &model, const FoodSessionExtras::Member &member, const QString &myId)
{
    const QString shown = member.user.shownName();
    // Only `name` turns into "You" when the id equals `myId`; `avatarName` keeps the real shown
    // name, so the avatar is not built from the word "You".
    return { { QStringLiteral("userId"), member.user.id },
        { QStringLiteral("name"), member.user.id == myId ? trFoodResultCards("You") : shown },
        { QStringLiteral("avatarName"), shown },
        { QStringLiteral("photoUrl"), resolved(model, member.user.photoUrl) },
        { QStringLiteral("done"), member.done },
        { QStringLiteral("status"), lunchMemberStatus(member.done, member.swiped, member.total) } };
}

} // namespace qvn::FoodResultCards
