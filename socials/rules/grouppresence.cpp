// SPDX-License-Identifier: MIT
#include "socials/rules/grouppresence.h"

#include "core/geo/haversine.h"
#include "core/types/campusplace.h"

#include <QSet>
#include <algorithm>

namespace qvn {

namespace {

// Works out which group members are on campus or near a canteen, and which canteen the group's
// lunches favour. compute and namesNear both pass each member through freshPosition, so a missing
// or stale position drops out, then name the rest with shortName and order them with sortNames.
// summary words the places that compute collected, while lunchVerdict uses lunch records alone.
constexpr double kNearRadiusM = 80;
constexpr int kMinimumMembers = 2;
constexpr qsizetype kMinimumDecidedLunches = 5;
// shortName returns this text and sortNames recognises the user by it, so both must keep using the
// same constant.
const QString kYou = QStringLiteral("You");
/// Where a place without a building sorts: after letters and digits.
const QString kNoBuildingKey = QStringLiteral("~");

/// "You" first, the rest by code point; stable for equal names.
void sortNames(QList<QString> &names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // True when exactly one of the two is "You"; otherwise the names themselves decide.
        if ((a == kYou) != (b == kYou))
            return a == kYou;
        return GroupPresence::codePointLess(a, b);
    });
}

QList<QString> distinct(const QList<QString> &ids)
{
    QList<QString> kept;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            kept.append(id);
        }
    }
    return kept;
}

// The pointer leads into `inputs.positions` and holds only while that map is left unchanged; null
// means no position or one no longer visible.
const FriendLocation *freshPosition(const QString &id, const GroupPresence::Inputs &inputs)
{
    const auto found = inputs.positions.constFind(id);
    if (found == inputs.positions.cend() || !friendFixVisible(found->timestamp, inputs.now))
        return nullptr;
    return &found.value();
}

bool atCanteen(const FriendLocation &position, const CanteenDTO &canteen)
{
    // When both sides name a building, the names settle it and distance is not consulted, so a
    // neighbouring building within 80 m does not count.
    if (canteen.building && !canteen.building->isEmpty() && position.building)
        return canteen.building->compare(*position.building, Qt::CaseInsensitive) == 0;
    if (canteen.lat && canteen.lon)
        return geo::haversineMetres(position.lon, position.lat, *canteen.lon, *canteen.lat) <= kNearRadiusM;
    return false;
}

} // namespace

bool GroupPresence::codePointLess(const QString &a, const QString &b)
{
    // UTF-16 units order like code points except that surrogates (U+D800…DFFF, the halves of
    // code points above U+FFFF) sort below U+E000…FFFF: lift them above at the first difference.
    const auto key
        = [](QChar c) { return c.isSurrogate() ? char32_t(c.unicode()) + 0x10000 : char32_t(c.unicode()); };
    const qsizetype common = std::min(a.size(), b.size());
    // U+1F600 starts with the unit D83D, which is lifted to 1D83D and so sorts after U+FF5E. If
    // one text is the start of the other, the shorter comes first: "Ann" before "Anna".
    for (qsizetype i = 0; i < common; ++i) {
        if (a.at(i) != b.at(i))
            return key(a.at(i)) < key(b.at(i));
    }
    return a.size() < b.size();
}

// Adds the user's own position under `myId`, replacing any entry already there, so the user is
// treated like any other member. The room and pose ids are cleared first. `friends` is taken by
// value, so the caller's map stays as it was.
QHash<QString, FriendLocation> GroupPresence::withOwnPosition(
    QHash<QString, FriendLocation> friends, const QString &myId, FriendLocation own)
{
    own.userId = myId;
    own.roomId.reset();
    own.poseId.reset();
    friends.insert(myId, std::move(own));
    return friends;
}

QString GroupPresence::shortName(const QString &id, const Inputs &inputs)
{
    if (inputs.myId && *inputs.myId == id)
        return kYou;
    const std::optional<UserDTO> user = inputs.lookup ? inputs.lookup(id) : std::nullopt;
    if (!user)
        return {};
    // Must stay alive while `words` is used, because the views point into it: "Ann Marie" yields
    // "Ann".
    const QString shown = user->shownName();
    const QList<QStringView> words = QStringView(shown).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? shown : words.first().toString();
}

std::optional<GroupPresence> GroupPresence::compute(const Inputs &inputs)
{
    const QList<QString> ids = distinct(inputs.memberIds);
    // Tested on distinct ids, so one member listed twice is still too few.
    if (ids.size() < kMinimumMembers)
        return std::nullopt;
    GroupPresence presence;
    presence.total = int(ids.size());
    QHash<QString, QList<QString>> byBuilding; // "" for on campus without a building
    for (const QString &id : ids) {
        const FriendLocation *position = freshPosition(id, inputs);
        if (!position)
            continue;
        const CampusPlace place = campusPlace(position->lon, position->lat, position->building, inputs.box);
        if (place.isAway())
            continue;
        // Counted before the name is looked up, so a member without a name raises `here` but
        // appears in no place.
        ++presence.here;
        const QString name = shortName(id, inputs);
        if (!name.isEmpty())
            byBuilding[place.building].append(name);
    }
    for (auto it = byBuilding.begin(); it != byBuilding.end(); ++it) {
        sortNames(it.value());
        presence.places.append({ it.key().isEmpty() ? std::nullopt : std::optional(it.key()), it.value() });
    }
    // Hash order is arbitrary, so the places are sorted: most names first, ties by building.
    std::sort(presence.places.begin(), presence.places.end(), [](const Place &a, const Place &b) {
        if (a.names.size() != b.names.size())
            return a.names.size() > b.names.size();
        return codePointLess(a.building.value_or(kNoBuildingKey), b.building.value_or(kNoBuildingKey));
    });
    return presence;
}

// Two people in one building and one outside read "Ann and Ben in Main, Cy on campus"; no places
// give no text.
std::optional<QString> GroupPresence::summary() const
{
    if (places.isEmpty())
        return std::nullopt;
    QList<QString> parts;
    for (const Place &place : places) {
        const bool named = place.building && !place.building->isEmpty();
        parts.append(joinedNames(place.names)
            + (named ? QStringLiteral(" in ") + *place.building : QStringLiteral(" on campus")));
    }
    return parts.join(QStringLiteral(", "));
}

QList<QString> GroupPresence::namesNear(const std::optional<CanteenDTO> &canteen, const Inputs &inputs)
{
    QList<QString> names;
    if (!canteen)
        return names;
    for (const QString &id : inputs.memberIds) {
        const FriendLocation *position = freshPosition(id, inputs);
        if (!position || !atCanteen(*position, *canteen))
            continue;
        const QString name = shortName(id, inputs);
        if (!name.isEmpty())
            names.append(name);
    }
    sortNames(names);
    return names;
}

QString GroupPresence::joinedNames(const QList<QString> &names)
{
    // `value(0)` yields an empty text for an empty list, where `first()` would not be allowed.
    if (names.size() < 2)
        return names.value(0);
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

std::optional<QString> GroupPresence::lunchVerdict(const QList<FoodLunchDTO> &lunches)
{
    struct Tally
    {
        int count = 0;
        QString name;
    };
    QHash<QString, Tally> tallies;
    qsizetype decided = 0;
    for (const FoodLunchDTO &lunch : lunches) {
        if (!lunch.result || !lunch.result->canteenName || lunch.result->canteenName->isEmpty())
            continue;
        ++decided;
        // Lunches group by canteen id, or by name when the id is missing. The reference is good
        // only until the next insertion.
        Tally &tally = tallies[lunch.result->canteenId.value_or(*lunch.result->canteenName)];
        ++tally.count;
        // A canteen whose name differs between lunches keeps the one from the last lunch in the
        // list.
        tally.name = *lunch.result->canteenName;
    }
    // Past this point at least one tally exists, so `top` cannot be null below.
    if (decided < kMinimumDecidedLunches)
        return std::nullopt;
    const Tally *top = nullptr;
    for (const Tally &tally : std::as_const(tallies)) {
        // Equal counts go to the lower name, which keeps the choice independent of hash order.
        if (!top || tally.count > top->count
            || (tally.count == top->count && codePointLess(tally.name, top->name)))
            top = &tally;
    }
    // Half is enough for a favourite: 3 of 6 passes, 3 of 7 does not, since 6 < 7.
    if (2 * qsizetype(top->count) < decided)
        return QStringLiteral("No favourite yet: %1 different canteens in the last %2 lunches.")
            .arg(QString::number(tallies.size()), QString::number(decided));
    // One `arg` call fills all three places together, so a "%2" inside a canteen name is not
    // replaced.
    return QStringLiteral("This crew lands on %1 %2 times out of %3.")
        .arg(top->name, QString::number(top->count), QString::number(decided));
}

} // namespace qvn
