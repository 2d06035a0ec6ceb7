// SPDX-License-Identifier: MIT
#include "tools/devserver/devlunch.h"

#include "tools/devserver/devstate.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace qvn::dev {

namespace {

// Simulates a lunch vote in memory: members of a group swipe on dishes, a yes counts for the
// canteen serving the dish, and the canteens open today are ranked by those votes. A session is
// found or created by startOrJoin, filled by swipes (botsAct supplies the missing ones), and
// settled by markDone or decide. The JSON builders only read sessions and menu, and they use the
// same votes, so totals and recommendation agree. Users and groups stay in the DevState that
// callers pass in. reset() installs the menu, and seed() adds demo data on top of it.
const QString kSoloName = QStringLiteral("Just me");

QJsonObject canteenObject(const QString &id, const QString &name, const QString &building, double lon,
    double lat, const QString &level)
{
    // The level id joins building and level: "FO" and "0" give "FO-0".
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("building"), building }, { QStringLiteral("lon"), lon },
        { QStringLiteral("lat"), lat }, { QStringLiteral("level"), level },
        { QStringLiteral("level_id"), building + u'-' + level } };
}

QJsonArray hours(std::initializer_list<QStringList> intervals)
{
    QJsonArray out;
    // Each interval becomes an inner array, so a lone opening time gives [["11:30"]].
    for (const QStringList &interval : intervals)
        out.append(QJsonArray::fromStringList(interval));
    return out;
}

QJsonObject dishObject(const QString &id, const QString &canteenId, const QString &name,
    std::optional<double> price, bool vegetarian, bool vegan, const QStringList &allergens, bool image)
{
    QJsonObject dish { { QStringLiteral("id"), id }, { QStringLiteral("canteen_id"), canteenId },
        { QStringLiteral("name"), name }, { QStringLiteral("vegetarian"), vegetarian },
        { QStringLiteral("vegan"), vegan },
        { QStringLiteral("allergens"), QJsonArray::fromStringList(allergens) } };
    // Without a price the key is left out altogether, and compatible() then skips the price cap
    // for this dish.
    if (price)
        dish.insert(QStringLiteral("price_student_chf"), *price);
    if (image)
        dish.insert(
            QStringLiteral("image_url"), QStringLiteral("/media/dishes/") + id + QStringLiteral(".png"));
    return dish;
}

/// Great-circle metres between two points.
double metresBetween(double lon1, double lat1, double lon2, double lat2)
{
    constexpr double kRadius = 6371008.8;
    const double rad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the globe, where
    // asin would give NaN; the min prevents that.
    return 2 * kRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

/// A stable yes or no of a bot for a dish (no randomness, so demo runs repeat).
bool botLikes(const QString &userId, const QString &dishId)
{
    // The fixed seed 7 keeps the answer independent of Qt's per-process hash seed. Only a
    // remainder of 0 means no, so roughly two dishes in three are liked.
    return qHash(userId + u'|' + dishId, 7) % 3 != 0;
}

} // namespace

DevLunch::DevLunch()
{
    reset();
}

// Drops all sessions, overrides and hooks and puts the menu back. The directory set by useMenuFrom
// survives, so a menu from files is read again. Demo data does not come back by itself: seed() has
// to run after this.
void DevLunch::reset()
{
    sessions.clear();
    compatibilityOverrides.clear();
    hooks = {};
    // Numbering can start over because the sessions holding the old ids were cleared above.
    m_nextId = 1;
    m_canteens.clear();
    m_dishes.clear();

    // Opening data in every form the client must read: two intervals, a one-item interval,
    // closed today, and neither flag.
    QJsonObject forum = canteenObject(QStringLiteral("mensa-forum"), QStringLiteral("Mensa Forum"),
        QStringLiteral("FO"), 8.5480, 47.3765, "0");
    forum.insert(QStringLiteral("open_now"), true);
    forum.insert(QStringLiteral("open_today"), true);
    forum.insert(QStringLiteral("today_hours"), hours({ { "11:00", "14:00" }, { "17:30", "19:30" } }));
    forum.insert(QStringLiteral("opening_hours"), QStringLiteral("11:00–14:00, 17:30–19:30"));
    QJsonObject linde = canteenObject(QStringLiteral("cafe-linde"), QStringLiteral("Café Linde"),
        QStringLiteral("LI"), 8.5462, 47.3771, "1");
    linde.insert(QStringLiteral("open_now"), false);
    linde.insert(QStringLiteral("open_today"), true);
    linde.insert(QStringLiteral("today_hours"), hours({ { "11:30" } }));
    QJsonObject nord = canteenObject(QStringLiteral("mensa-nord"), QStringLiteral("Mensa Nord"),
        QStringLiteral("NO"), 8.5491, 47.3790, "0");
    nord.insert(QStringLiteral("open_now"), false);
    nord.insert(QStringLiteral("open_today"), false);
    nord.insert(QStringLiteral("today_hours"), QJsonArray());
    // With no "open_today" key, rank() reads the flag as false and leaves this canteen out. Its
    // dishes can still be swiped and still show up under "liked_together".
    QJsonObject see = canteenObject(QStringLiteral("bistro-see"), QStringLiteral("Bistro am See"),
        QStringLiteral("SE"), 8.5440, 47.3752, "0");
    m_canteens = { forum, linde, nord, see };

    const QStringList none;
    // Allergens are spelled in mixed case, which compatible() ignores when comparing. The tofu
    // bowl is vegan but not flagged vegetarian, so it reaches the rule that a vegan dish also
    // suits vegetarians.
    m_dishes = {
        dishObject("d-forum-1", "mensa-forum", "Lentil curry", 8.00, true, true, { "Celery" }, true),
        dishObject("d-forum-2", "mensa-forum", "Schnitzel with fries", 8.05, false, false,
            { "Gluten", "EGG" }, true),
        dishObject("d-forum-3", "mensa-forum", "Tofu bowl", 6.5, false, true, { "soy" }, false),
        dishObject(
            "d-linde-1", "cafe-linde", "Quiche", std::nullopt, true, false, { "gluten", "Milk" }, false),
        dishObject("d-linde-2", "cafe-linde", "Minestrone", 6.5, true, true, none, true),
        dishObject(
            "d-nord-1", "mensa-nord", "Fish and chips", 8.05, false, false, { "Fish", "Gluten" }, false),
        dishObject("d-see-1", "bistro-see", "Falafel wrap", 8.00, true, true, { "Sesame" }, true),
        dishObject("d-see-2", "bistro-see", "Burger", std::nullopt, false, false, { "gluten" }, false),
    };
    // If the files can no longer be read, the built-in menu set just above stays in place, so the
    // result can be ignored.
    if (!m_menuDir.isEmpty())
        (void)loadMenu(m_menuDir);
}

// Remembers the directory only after a successful load. A failed call changes neither the current
// menu nor the directory that reset() reads from.
bool DevLunch::useMenuFrom(const QString &campusDir)
{
    if (!loadMenu(campusDir))
        return false;
    m_menuDir = campusDir;
    return true;
}

// Reads both lists before assigning either, so canteens from one menu are never combined with
// dishes from another.
bool DevLunch::loadMenu(const QString &campusDir)
{
    const auto read
        = [&campusDir](const QString &file, const QString &key) -> std::optional<QList<QJsonObject>> {
        QFile in(campusDir + u'/' + file);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Broken JSON, a missing key and a value of another type all end up as an empty array
        // here, which the emptiness check below turns into a failure.
        const QJsonArray array = QJsonDocument::fromJson(in.readAll()).object().value(key).toArray();
        QList<QJsonObject> out;
        for (const QJsonValue &item : array) {
            // One entry without a string id rejects the whole list, because lookups, swipes and
            // votes all go by id.
            if (!item.toObject().value(QStringLiteral("id")).isString())
                return std::nullopt;
            out.append(item.toObject());
        }
        if (out.isEmpty())
            return std::nullopt;
        return out;
    };
    const auto canteens = read(QStringLiteral("food/canteens.json"), QStringLiteral("canteens"));
    const auto dishes = read(QStringLiteral("food/dishes.json"), QStringLiteral("dishes"));
    if (!canteens || !dishes)
        return false;
    m_canteens = *canteens;
    m_dishes = *dishes;
    return true;
}

QDate DevLunch::today() const
{
    // A hooked date wins over the clock, so a test can move to another day without waiting.
    if (hooks.today)
        return *hooks.today;
    // The day changes at midnight in Zurich, not in UTC: 23:30 UTC in January is already the next
    // day there.
    return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Zurich")).date();
}

// An unknown id gives an empty object, so callers can read fields from the result without checking
// first; those fields then come back undefined.
QJsonObject DevLunch::canteen(const QString &id) const
{
    for (const QJsonObject &c : m_canteens) {
        if (c.value(QStringLiteral("id")).toString() == id)
            return c;
    }
    return {};
}

QJsonObject DevLunch::dish(const QString &id) const
{
    for (const QJsonObject &d : m_dishes) {
        if (d.value(QStringLiteral("id")).toString() == id)
            return d;
    }
    return {};
}

// Decides whether a dish suits a user. An override settles it at once; otherwise diet, allergens
// and price cap can each rule the dish out, and whatever is missing from the profile rules out
// nothing.
bool DevLunch::compatible(const DevState &state, const QString &userId, const QJsonObject &dish) const
{
    const QString dishId = dish.value(QStringLiteral("id")).toString();
    const auto overrides = compatibilityOverrides.value(userId);
    // contains() is asked first because value() alone could not tell a stored false from no
    // override at all.
    if (overrides.contains(dishId))
        return overrides.value(dishId);
    const QJsonObject profile = state.users.value(userId).profile;
    const QJsonObject diet = profile.value(QStringLiteral("diet")).toObject();
    const bool vegan = dish.value(QStringLiteral("vegan")).toBool();
    // A dish without a "vegan" flag counts as not vegan, so a missing flag errs towards leaving it
    // out.
    if (diet.value(QStringLiteral("vegan")).toBool() && !vegan)
        return false;
    if (diet.value(QStringLiteral("vegetarian")).toBool() && !vegan
        && !dish.value(QStringLiteral("vegetarian")).toBool())
        return false;
    for (const QJsonValue &avoid : profile.value(QStringLiteral("allergens")).toArray()) {
        for (const QJsonValue &has : dish.value(QStringLiteral("allergens")).toArray()) {
            // Names must match in full apart from case: avoiding "Gluten" rules out a dish listing
            // "gluten".
            if (avoid.toString().compare(has.toString(), Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    const QJsonValue cap = profile.value(QStringLiteral("price_cap_chf"));
    const QJsonValue price = dish.value(QStringLiteral("price_student_chf"));
    // The cap itself is still allowed, and the tiny margin absorbs rounding in the doubles. With a
    // cap of 7.5, a dish at 8.00 is out and one at 6.5 stays; a dish without a price passes.
    if (cap.isDouble() && price.isDouble() && price.toDouble() > cap.toDouble() + 1e-9)
        return false;
    return true;
}

QJsonArray DevLunch::dishesFor(const DevState &state, const QString &userId) const
{
    QJsonArray out;
    // Each dish is copied on purpose: the "compatible" flag belongs to one user and must not end
    // up in the shared menu.
    for (QJsonObject d : m_dishes) {
        d.insert(QStringLiteral("compatible"), compatible(state, userId, d));
        out.append(d);
    }
    return out;
}

// Returns the id of the user's one-person group, creating it on first use. An existing solo group
// is found by its owner rather than by its id, so one stored under a different id is reused.
QString DevLunch::soloGroupOf(DevState &state, const QString &userId)
{
    for (const DevGroup &group : std::as_const(state.groups)) {
        if (group.solo && group.ownerId == userId)
            return group.id;
    }
    DevGroup group { QStringLiteral("g-solo-") + userId, kSoloName, userId, { userId }, true };
    state.groups.insert(group.id, group);
    return group.id;
}

// Gives the group's open session of today, with the user added, or starts a new one. The reference
// points into `sessions`, so changes made through it are stored directly.
DevLunchSession &DevLunch::startOrJoin(DevState &state, const QString &groupId, const QString &userId)
{
    const QDate day = today();
    for (DevLunchSession &session : sessions) {
        // A decided or closed session does not match, so calling this after a decision begins a
        // fresh session on the same day.
        if (session.groupId == groupId && session.day == day && session.status == u"open") {
            if (!session.memberIds.contains(userId))
                session.memberIds.append(userId);
            return session;
        }
    }
    DevLunchSession session;
    session.id = QStringLiteral("ls-") + QString::number(m_nextId++);
    session.groupId = groupId;
    session.day = day;
    session.createdBy = userId;
    // The member list is copied when the session starts. People who join the group later enter
    // this session only by calling startOrJoin themselves.
    session.memberIds = state.groups.value(groupId).memberIds;
    if (!session.memberIds.contains(userId))
        session.memberIds.append(userId);
    return sessions.insert(session.id, session).value();
}

// Returns null for an unknown id; otherwise a pointer to the stored session, so edits take effect
// there.
DevLunchSession *DevLunch::session(const QString &id)
{
    const auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : &it.value();
}

// Orders the canteens open today by the number of members who liked something there, then by
// distance, then by menu order. Canteens without votes stay in the list; callers that need votes
// check yesUserIds themselves.
QList<DevLunch::Ranked> DevLunch::rank(
    const DevLunchSession &session, std::optional<QPair<double, double>> lonLat) const
{
    QList<Ranked> ranked;
    for (qsizetype i = 0; i < m_canteens.size(); ++i) {
        const QJsonObject &c = m_canteens[i];
        // The test is "open_today", not "open_now", so a canteen that opens later today still
        // takes part.
        if (!c.value(QStringLiteral("open_today")).toBool())
            continue;
        Ranked entry;
        entry.canteenId = c.value(QStringLiteral("id")).toString();
        entry.order = int(i);
        for (const QString &member : session.memberIds) {
            const auto swipes = session.swipes.value(member);
            for (auto it = swipes.cbegin(); it != swipes.cend(); ++it) {
                if (it.value()
                    && dish(it.key()).value(QStringLiteral("canteen_id")).toString() == entry.canteenId) {
                    // One vote per member and canteen: someone who likes two dishes of the same
                    // canteen still counts once, hence the break.
                    entry.yesUserIds.append(member);
                    break;
                }
            }
        }
        // Without a position, or without coordinates for the canteen, distanceM stays unset and no
        // walking time is reported. The direct distance is stretched by 1.25, so 400 m becomes 500
        // m.
        if (lonLat && c.contains(QStringLiteral("lon")))
            entry.distanceM = 1.25
                * metresBetween(lonLat->first, lonLat->second, c.value(QStringLiteral("lon")).toDouble(),
                    c.value(QStringLiteral("lat")).toDouble());
        ranked.append(entry);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        // More votes come first. Distance matters only between equal vote counts and when both
        // sides have one; the menu position settles the rest, so the result is repeatable.
        if (a.yesUserIds.size() != b.yesUserIds.size())
            return a.yesUserIds.size() > b.yesUserIds.size();
        if (a.distanceM && b.distanceM && *a.distanceM != *b.distanceM)
            return *a.distanceM < *b.distanceM;
        return a.order < b.order;
    });
    return ranked;
}

// Builds the session as `userId` sees it: progress of the members, the user's own swipes, liked
// dishes, recommendation and outcome. The position affects distances and the order of tied
// canteens, but not the votes.
QJsonObject DevLunch::sessionJson(const DevState &state, const DevLunchSession &session,
    const QString &userId, std::optional<QPair<double, double>> lonLat) const
{
    QJsonObject out { { QStringLiteral("id"), session.id }, { QStringLiteral("group_id"), session.groupId },
        { QStringLiteral("status"), session.status }, { QStringLiteral("created_by"), session.createdBy } };

    // Members: user keys beside the progress keys, so both readings find theirs.
    QJsonArray members;
    QSet<QString> voters;
    for (const QString &member : session.memberIds) {
        // A member no longer among the users still gets an entry, with the id and progress but no
        // profile details.
        QJsonObject m = state.users.contains(member) ? state.userJson(member) : QJsonObject {};
        m.insert(QStringLiteral("user_id"), member);
        m.insert(QStringLiteral("done"), session.done.contains(member));
        const auto swipes = session.swipes.value(member);
        QStringList yes;
        for (auto it = swipes.cbegin(); it != swipes.cend(); ++it) {
            if (it.value())
                yes.append(it.key());
        }
        // Only members with at least one yes are voters. Someone who declined everything does not
        // stand in the way of a unanimous result below.
        if (!yes.isEmpty())
            voters.insert(member);
        // The total counts the dishes that suit this member, so it differs between members.
        // Avoiding gluten alone leaves 4 of the 8 built-in dishes.
        int total = 0;
        for (const QJsonObject &d : m_dishes)
            total += compatible(state, member, d) ? 1 : 0;
        m.insert(QStringLiteral("swiped"), int(swipes.size()));
        m.insert(QStringLiteral("total"), total);
        m.insert(QStringLiteral("yes_dish_ids"), QJsonArray::fromStringList(yes));
        members.append(m);
    }
    out.insert(QStringLiteral("members"), members);

    const auto mine = session.swipes.value(userId);
    QStringList liked;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        if (it.value())
            liked.append(it.key());
    }
    QJsonObject me { { QStringLiteral("user_id"), userId },
        { QStringLiteral("swiped_dish_ids"), QJsonArray::fromStringList(mine.keys()) },
        { QStringLiteral("liked_dish_ids"), QJsonArray::fromStringList(liked) } };
    // The hook leaves the key out entirely, so a client has to cope with its absence rather than
    // with false.
    if (!hooks.meWithoutDone)
        me.insert(QStringLiteral("done"), session.done.contains(userId));
    out.insert(QStringLiteral("me"), me);

    const QList<Ranked> ranked = rank(session, lonLat);
    // Reads distanceM unchecked, so call it only after testing that the distance is set. At 1.3
    // m/s, 780 m take 600 s, which is 10 minutes.
    const auto walkMin = [](const Ranked &r) { return *r.distanceM / 1.3 / 60.0; };

    // Liked dishes with their votes; the leader is the most liked dish.
    QJsonArray likedTogether;
    // The highest count is needed before the first entry is written, hence a separate pass. Dishes
    // tied at that count are all marked as leader.
    int most = 0;
    for (const QJsonObject &d : m_dishes) {
        int yes = 0;
        for (const QString &member : session.memberIds)
            yes += session.swipes.value(member).value(d.value(QStringLiteral("id")).toString()) ? 1 : 0;
        most = std::max(most, yes);
    }
    for (const QJsonObject &d : m_dishes) {
        const QString dishId = d.value(QStringLiteral("id")).toString();
        QStringList yes;
        for (const QString &member : session.memberIds) {
            // A dish the member has not swiped reads as false, the same as a no.
            if (session.swipes.value(member).value(dishId))
                yes.append(member);
        }
        if (yes.isEmpty())
            continue;
        QStringList supers = session.superLikes.value(dishId).values();
        // With the hook on, everyone who said yes is reported as a super like, replacing the
        // stored ones.
        if (hooks.superLikes)
            supers = yes;
        // Sorting gives a repeatable answer, since a set hands out its values in no fixed order.
        supers.sort();
        QJsonObject entry { { QStringLiteral("dish"), d },
            { QStringLiteral("canteen"), canteen(d.value(QStringLiteral("canteen_id")).toString()) },
            { QStringLiteral("yes_user_ids"), QJsonArray::fromStringList(yes) },
            { QStringLiteral("super_user_ids"), QJsonArray::fromStringList(supers) },
            { QStringLiteral("yes"), int(yes.size()) },
            { QStringLiteral("of"), int(session.memberIds.size()) },
            { QStringLiteral("leader"), int(yes.size()) == most } };
        // The ranking holds only canteens open today, so a liked dish from a closed one is listed
        // without a walking time.
        for (const Ranked &r : ranked) {
            if (r.canteenId == d.value(QStringLiteral("canteen_id")).toString() && r.distanceM)
                entry.insert(QStringLiteral("walk_min"), walkMin(r));
        }
        likedTogether.append(entry);
    }
    out.insert(QStringLiteral("liked_together"), likedTogether);

    // The recommendation, each option in both shapes at once.
    QJsonObject recommendation;
    const bool anyOpen = !ranked.isEmpty();
    QList<Ranked> feasible;
    // Keeps the ranked order, so the first entry is the top choice. The hook also lets in canteens
    // nobody voted for, to fill a long list.
    for (const Ranked &r : ranked) {
        if (!r.yesUserIds.isEmpty() || hooks.fiveRunnerUps)
            feasible.append(r);
    }
    // The two reasons are kept apart: nothing is open today, or something is open but none of it
    // was liked.
    if (!anyOpen) {
        recommendation.insert(QStringLiteral("empty_reason"), QStringLiteral("no_canteens_open"));
    } else if (feasible.isEmpty()) {
        recommendation.insert(QStringLiteral("empty_reason"), QStringLiteral("no_feasible_canteen"));
    } else {
        const auto option = [&](const Ranked &r) {
            // Unanimous means that all voters like this canteen, while the score divides by all
            // members. If two of three members like it and the third liked nothing, the kind is
            // "unanimous" with a score of 2/3.
            const bool unanimous = !voters.isEmpty() && voters.size() == qsizetype(r.yesUserIds.size());
            QJsonObject o { { QStringLiteral("canteen"), canteen(r.canteenId) },
                { QStringLiteral("canteen_id"), r.canteenId },
                { QStringLiteral("yes_user_ids"), QJsonArray::fromStringList(r.yesUserIds) },
                { QStringLiteral("score"),
                    session.memberIds.isEmpty() ? 0.0
                                                : double(r.yesUserIds.size()) / session.memberIds.size() },
                { QStringLiteral("kind"),
                    unanimous ? QStringLiteral("unanimous") : QStringLiteral("compromise") } };
            // The hook replaces the canteen object with its bare id, the other form a client may
            // meet.
            if (hooks.bareCanteenIdInOption)
                o.insert(QStringLiteral("canteen"), r.canteenId);
            if (r.distanceM) {
                o.insert(QStringLiteral("distance_m"), *r.distanceM);
                o.insert(QStringLiteral("duration_s"), *r.distanceM / 1.3);
                o.insert(QStringLiteral("walk_min"), walkMin(r));
            }
            return o;
        };
        recommendation.insert(QStringLiteral("top"), option(feasible.first()));
        QJsonArray runnerUps;
        const int maxRunnerUps = hooks.fiveRunnerUps ? 5 : 4;
        // Starts at 1 because entry 0 is already the top choice.
        for (qsizetype i = 1; i < feasible.size() && runnerUps.size() < maxRunnerUps; ++i)
            runnerUps.append(option(feasible[i]));
        // The repeats start again at the top choice. With two canteens A and B, the list becomes
        // B, A, B, A, B. The modulo is valid because this branch runs only when there is at least
        // one canteen.
        if (hooks.fiveRunnerUps) {
            // Fewer open canteens than five: the list repeats them, as a long answer would.
            for (qsizetype i = 0; runnerUps.size() < maxRunnerUps; ++i)
                runnerUps.append(option(feasible[i % feasible.size()]));
        }
        recommendation.insert(QStringLiteral("runner_ups"), runnerUps);
    }
    out.insert(QStringLiteral("recommendation"), recommendation);

    if (session.decidedBy) {
        // The hook sends a number where a user id string is expected, to exercise a client's type
        // handling.
        if (hooks.numericDecidedBy)
            out.insert(QStringLiteral("decided_by"), 42);
        else
            out.insert(QStringLiteral("decided_by"), *session.decidedBy);
    }
    // A decided session can lack a destination, when no open canteen had a vote; the key is then
    // absent.
    if (session.destinationCanteenId) {
        const QJsonObject c = canteen(*session.destinationCanteenId);
        out.insert(QStringLiteral("destination"),
            QJsonObject { { QStringLiteral("canteen_id"), *session.destinationCanteenId },
                { QStringLiteral("canteen_name"), c.value(QStringLiteral("name")) },
                { QStringLiteral("canteen"), c } });
    }
    return out;
}

// Records that a member has finished, and settles the session once all members have. The member
// who finishes last is stored as the one who decided.
void DevLunch::markDone(DevLunchSession &session, const QString &userId)
{
    session.done.insert(userId);
    // A session already settled keeps its result; a late finisher is recorded but changes neither
    // destination nor decider.
    if (session.status != u"open")
        return;
    for (const QString &member : session.memberIds) {
        if (!session.done.contains(member))
            return;
    }
    session.status = QStringLiteral("decided");
    session.decidedBy = userId;
    // Ranked without a position, because the result is shared by members in different places. Ties
    // therefore go by menu order, and the top choice shown to a user with a position can differ
    // from the destination.
    const QList<Ranked> ranked = rank(session, std::nullopt);
    if (!ranked.isEmpty() && !ranked.first().yesUserIds.isEmpty())
        session.destinationCanteenId = ranked.first().canteenId;
}

// Settles the session at once from the votes so far, without waiting for the others and without
// marking anyone as done.
void DevLunch::decide(const DevState &, DevLunchSession &session, const QString &userId)
{
    session.status = QStringLiteral("decided");
    session.decidedBy = userId;
    const QList<Ranked> ranked = rank(session, std::nullopt);
    if (!ranked.isEmpty() && !ranked.first().yesUserIds.isEmpty())
        session.destinationCanteenId = ranked.first().canteenId;
}

// Ends the given session and opens another for the same group, day and members, with no swipes
// carried over.
DevLunchSession &DevLunch::newRound(DevState &, DevLunchSession &session, const QString &userId)
{
    // A closed session is neither joined by startOrJoin nor listed by history(), even if it had
    // been decided before.
    session.status = QStringLiteral("closed");
    DevLunchSession next;
    next.id = QStringLiteral("ls-") + QString::number(m_nextId++);
    next.groupId = session.groupId;
    next.day = session.day;
    next.createdBy = userId;
    next.memberIds = session.memberIds;
    return sessions.insert(next.id, next).value();
}

// Clears one user's swipes and finished mark so they can vote again; the votes of the others stay.
void DevLunch::restart(DevLunchSession &session, const QString &userId)
{
    session.swipes.remove(userId);
    session.done.remove(userId);
    // The old outcome no longer fits the votes, so it is withdrawn. If the others are still done,
    // the session is settled again as soon as this user finishes. A closed session stays closed.
    if (session.status == u"decided") {
        session.status = QStringLiteral("open");
        session.decidedBy.reset();
        session.destinationCanteenId.reset();
    }
}

// Lets all members but `except` finish their swiping. While `except` is a member who has not
// finished, the session stays open, and that person's own markDone settles it.
void DevLunch::botsAct(const DevState &state, DevLunchSession &session, const QString &except)
{
    for (const QString &member : session.memberIds) {
        if (member == except || session.done.contains(member))
            continue;
        auto &swipes = session.swipes[member];
        for (const QJsonObject &d : m_dishes) {
            const QString dishId = d.value(QStringLiteral("id")).toString();
            // Only gaps are filled: a swipe already made is kept, and dishes that do not suit the
            // member are not swiped at all.
            if (compatible(state, member, d) && !swipes.contains(dishId))
                swipes.insert(dishId, botLikes(member, dishId));
        }
        // Must follow the swipes, since finishing the last member ranks the canteens right away.
        markDone(session, member);
    }
}

// The short form of a session used for past lunches: who took part, where it went and who had
// voted for that place.
QJsonObject DevLunch::lunchJson(const DevLunchSession &session) const
{
    QJsonObject out { { QStringLiteral("id"), session.id }, { QStringLiteral("group_id"), session.groupId },
        { QStringLiteral("date"), session.day.toString(QStringLiteral("yyyy-MM-dd")) },
        { QStringLiteral("member_ids"), QJsonArray::fromStringList(session.memberIds) } };
    if (session.decidedBy)
        out.insert(QStringLiteral("decided_by"), *session.decidedBy);
    if (session.destinationCanteenId) {
        QStringList yes;
        QSet<QString> voters;
        for (const QString &member : session.memberIds) {
            const auto swipes = session.swipes.value(member);
            for (auto it = swipes.cbegin(); it != swipes.cend(); ++it) {
                if (!it.value())
                    continue;
                voters.insert(member);
                // A member is listed once, however many dishes of the destination they liked.
                if (dish(it.key()).value(QStringLiteral("canteen_id")).toString()
                        == *session.destinationCanteenId
                    && !yes.contains(member))
                    yes.append(member);
            }
        }
        out.insert(QStringLiteral("yes_user_ids"), QJsonArray::fromStringList(yes));
        // Those who liked the destination are a subset of the voters, so equal sizes mean that
        // every voter liked it: a match. Otherwise it was a compromise.
        out.insert(QStringLiteral("result"),
            QJsonObject { { QStringLiteral("canteen_id"), *session.destinationCanteenId },
                { QStringLiteral("canteen_name"),
                    canteen(*session.destinationCanteenId).value(QStringLiteral("name")) },
                { QStringLiteral("kind"),
                    voters.size() == yes.size() ? QStringLiteral("match") : QStringLiteral("compromise") } });
    } else {
        out.insert(QStringLiteral("yes_user_ids"), QJsonArray());
    }
    return out;
}

QJsonArray DevLunch::history(const QString &groupId, int limit) const
{
    // Pointers avoid copying whole sessions for sorting; they stay valid because nothing here
    // changes `sessions`.
    QList<const DevLunchSession *> decided;
    for (const DevLunchSession &session : sessions) {
        if (session.groupId == groupId && session.status == u"decided")
            decided.append(&session);
    }
    std::stable_sort(decided.begin(), decided.end(), [](const DevLunchSession *a, const DevLunchSession *b) {
        if (a->day != b->day)
            return a->day > b->day;
        return a->id > b->id;
    });
    QJsonArray out;
    for (const DevLunchSession *session : decided) {
        // The limit is forced into 1 to 50: 0 still gives one lunch, and 500 gives at most 50.
        if (out.size() >= std::clamp(limit, 1, 50))
            break;
        out.append(lunchJson(*session));
    }
    return out;
}

// Adds demo profiles, overrides and past lunches. Run it once users, groups and the menu are in
// place: profiles of unknown users are skipped, and without members in "g-lunch" there is no
// history.
void DevLunch::seed(DevState &state)
{
    const auto profile = [&state](const char *id, const char *key, const QJsonValue &value) {
        // Checked first because operator[] would otherwise create the missing user.
        if (state.users.contains(QLatin1String(id)))
            state.users[QLatin1String(id)].profile.insert(QLatin1String(key), value);
    };
    // A vegan diet alone would rule out the quiche; the override below lets it back in.
    profile("u-grace", "diet",
        QJsonObject { { QStringLiteral("vegan"), true }, { QStringLiteral("vegetarian"), true } });
    profile("u-linus", "diet", QJsonObject { { QStringLiteral("vegetarian"), true } });
    // Together with the vegetarian diet, this leaves the tofu bowl, quiche and minestrone of the
    // built-in menu: lentil curry and falafel cost 8.00, and the quiche has no price to compare.
    profile("u-linus", "price_cap_chf", 7.5);
    profile("u-emmy", "allergens", QJsonArray { QStringLiteral("Gluten") });
    // Overrides both ways: the server knows better than the profile for these two.
    compatibilityOverrides[QStringLiteral("u-grace")].insert(QStringLiteral("d-linde-1"), true);
    compatibilityOverrides[QStringLiteral("u-ada")].insert(QStringLiteral("d-nord-1"), false);

    // Called for its side effect, so the solo group exists before anyone asks for it.
    soloGroupOf(state, QStringLiteral("u-grace"));

    // 60 days of decided lunches of the lunch crew, dated back from today.
    const QDate day = today();
    QStringList open; // the first three canteens of the menu
    for (const QJsonObject &c : std::as_const(m_canteens)) {
        // Opening flags are not looked at, so a canteen closed today can still be a past
        // destination.
        if (open.size() < 3)
            open.append(c.value(QStringLiteral("id")).toString());
    }
    const QStringList members = state.groups.value(QStringLiteral("g-lunch")).memberIds;
    // Starts at yesterday, which leaves today free for a session made by startOrJoin.
    for (int back = 1; back <= 60 && !members.isEmpty() && !open.isEmpty(); ++back) {
        DevLunchSession past;
        // The id depends only on the distance in days, so seeding again replaces these entries
        // instead of doubling them. The "ls-past-" prefix keeps them apart from the counted ids.
        past.id = QStringLiteral("ls-past-") + QString::number(back);
        past.groupId = QStringLiteral("g-lunch");
        past.day = day.addDays(-back);
        past.status = QStringLiteral("decided");
        past.createdBy = members.first();
        past.memberIds = members;
        // The destination rotates: with three canteens, yesterday gets the second, the day before
        // the third, and three days back the first.
        const QString canteenId = open[back % open.size()];
        QString dishId;
        for (const QJsonObject &d : m_dishes) {
            if (d.value(QStringLiteral("canteen_id")).toString() == canteenId) {
                dishId = d.value(QStringLiteral("id")).toString();
                break;
            }
        }
        // A sum divisible by 4 is a no: four days back the first member declines and the next
        // three agree. The no moves to another member from day to day.
        for (qsizetype i = 0; i < members.size(); ++i)
            past.swipes[members[i]].insert(dishId, (back + i) % 4 != 0);
        for (const QString &member : members)
            past.done.insert(member);
        // The decider rotates too: with three members, four days back gives index 1, the second
        // member.
        past.decidedBy = members[back % members.size()];
        // Set directly instead of through rank(), which would drop canteens that are closed today.
        past.destinationCanteenId = canteenId;
        sessions.insert(past.id, past);
    }
}

} // namespace qvn::dev
