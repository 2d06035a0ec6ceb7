// SPDX-License-Identifier: MIT
#include "tools/devserver/devroutes.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace qvn::dev {

namespace {

QString inviteCode()
{
    // 32 characters, without I, O, 0 and 1, which are easily misread. Eight of them give 32^8
    // possible codes, about 1.1 million million.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    // sizeof counts the closing zero byte, so 33 - 1 = 32, and bounded() stays below its argument:
    // the index runs from 0 to 31. system() draws from the operating system's generator, so codes
    // do not repeat from run to run as with a fixed seed.
    for (int i = 0; i < 8; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return code;
}

} // namespace

// Takes no lock itself: it writes `invites` and reads the link form, so callers hold the mutex
// across the call, as the handlers below do.
QJsonObject DevState::makeInvite(const QString &userId)
{
    const QString code = inviteCode();
    // Maps the code to the inviter's id, which is what the lookup and accept handlers read back.
    invites.insert(code, userId);
    QJsonObject invite { { QStringLiteral("code"), code },
        { QStringLiteral("expires_at"), QDateTime::currentDateTimeUtc().addDays(7).toString(Qt::ISODate) } };
    // Any other form, such as "none", leaves the "url" key out altogether instead of sending an
    // empty one. The "path" form has no scheme or host.
    if (inviteURLForm == u"app")
        invite.insert(QStringLiteral("url"), QStringLiteral("quorvane://invite?code=") + code);
    else if (inviteURLForm == u"web")
        invite.insert(QStringLiteral("url"), QStringLiteral("https://quorvane.example/invite/") + code);
    else if (inviteURLForm == u"path")
        invite.insert(QStringLiteral("url"), QStringLiteral("/invite/") + code);
    return invite;
}

void addSocialRoutes(DevRouter &router, DevState &state)
{
    using Access = DevRouter::Access;

    router.add("GET", QStringLiteral("/api/friends"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        // A QSet has no dependable order, so the ids are sorted to make the answer the same each
        // time. value() gives an empty set for a user without friends and adds no entry for them.
        QStringList ids = state.friends.value(request.userId).values();
        ids.sort();
        QJsonArray friends;
        for (const QString &id : ids)
            friends.append(state.userJson(id));
        return DevResponse::json(QJsonObject { { QStringLiteral("friends"), friends } });
    });

    router.add("POST", QStringLiteral("/api/friends"), Access::SignedIn, [&state](DevRequest &request) {
        const QString other = request.jsonBody().value(QStringLiteral("user_id")).toString();
        QMutexLocker lock(&state.mutex);
        // Must come before the inserts, because operator[] would create a friends entry for
        // whatever id was sent. Naming oneself is answered like an unknown user.
        if (!state.users.contains(other) || other == request.userId)
            return DevResponse::error(404, QStringLiteral("No such user"));
        // A friendship is stored on both sides, and both are written under one lock so that no
        // other handler sees half of it. Adding a friend again changes nothing, since these are
        // sets.
        state.friends[request.userId].insert(other);
        state.friends[other].insert(request.userId);
        return DevResponse::json(state.userJson(other));
    });

    router.add(
        "DELETE", QStringLiteral("/api/friends/{id}"), Access::SignedIn, [&state](DevRequest &request) {
            const QString other = request.args.value(QStringLiteral("id"));
            QMutexLocker lock(&state.mutex);
            // Taken off both sides, as it was added. Removing an id that is not there does
            // nothing, so a repeated DELETE gets the same empty answer.
            state.friends[request.userId].remove(other);
            state.friends[other].remove(request.userId);
            return DevResponse::empty();
        });

    router.add(
        "POST", QStringLiteral("/api/friends/invites"), Access::SignedIn, [&state](DevRequest &request) {
            QMutexLocker lock(&state.mutex);
            return DevResponse::json(state.makeInvite(request.userId));
        });

    // The groups answer's order: {"reverse": true} answers GET "/api/groups" back to front.
    router.add("POST", QStringLiteral("/__dev/groups"), Access::Public, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        // A missing "reverse" or one that is not a boolean reads as false, so an empty object
        // restores the normal order.
        state.reverseGroups = request.jsonBody().value(QStringLiteral("reverse")).toBool();
        return DevResponse::json(QJsonObject { { QStringLiteral("reverse"), state.reverseGroups } });
    });

    // The link form of new invites ("url_form": app, web, path or none), and an invite made for
    // another user ("for": a username), answered as the API answers its own.
    router.add("POST", QStringLiteral("/__dev/invites"), Access::Public, [&state](DevRequest &request) {
        const QJsonObject body = request.jsonBody();
        QMutexLocker lock(&state.mutex);
        const QString form = body.value(QStringLiteral("url_form")).toString();
        // Without "url_form" the current form stays and is merely reported back.
        if (!form.isEmpty()) {
            static const QStringList forms = { "app", "web", "path", "none" };
            if (!forms.contains(form))
                return DevResponse::error(400, QStringLiteral("url_form is one of app, web, path, none"));
            // Stored before the invite below is made, so a request carrying both "url_form" and
            // "for" gets its invite in the new form. The change also stays when the name turns out
            // to be unknown.
            state.inviteURLForm = form;
        }
        QJsonObject answer { { QStringLiteral("url_form"), state.inviteURLForm } };
        if (const QString name = body.value(QStringLiteral("for")).toString(); !name.isEmpty()) {
            const std::optional<QString> userId = state.userIdByName(name);
            if (!userId)
                return DevResponse::error(404, QStringLiteral("No such user"));
            answer.insert(QStringLiteral("invite"), state.makeInvite(*userId));
        }
        return DevResponse::json(answer);
    });

    // Who sent an invite, so the app can name the inviter before the user accepts.
    router.add("GET", QStringLiteral("/api/friends/invites/{code}"), Access::SignedIn,
        [&state](DevRequest &request) {
            const QString code = request.args.value(QStringLiteral("code"));
            QMutexLocker lock(&state.mutex);
            // constFind() does not add an entry for an unknown code, as operator[] would. The
            // iterator's value is the inviter's user id.
            const auto it = state.invites.constFind(code);
            if (it == state.invites.cend())
                return DevResponse::error(404, QStringLiteral("Unknown invite"));
            return DevResponse::json(QJsonObject {
                { QStringLiteral("code"), code }, { QStringLiteral("inviter"), state.userJson(*it) } });
        });

    router.add(
        "POST", QStringLiteral("/api/friends/accept"), Access::SignedIn, [&state](DevRequest &request) {
            const QString code = request.jsonBody().value(QStringLiteral("code")).toString();
            QMutexLocker lock(&state.mutex);
            const auto it = state.invites.constFind(code);
            if (it == state.invites.cend())
                return DevResponse::error(404, QStringLiteral("Unknown invite"));
            // Without this test the inserts below would make users their own friends. 409 tells
            // this apart from a code that does not exist.
            if (*it == request.userId)
                return DevResponse::error(409, QStringLiteral("That is your own invite"));
            // The iterator stays good through these inserts because they change `friends`, not
            // `invites`. The invite entry itself is left as it is.
            state.friends[request.userId].insert(*it);
            state.friends[*it].insert(request.userId);
            return DevResponse::json(state.userJson(*it));
        });

    router.add("GET", QStringLiteral("/api/users/search"), Access::SignedIn, [&state](DevRequest &request) {
        const QString text = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
        QMutexLocker lock(&state.mutex);
        QJsonArray results;
        // Shorter text gets an empty result list with status 200, not an error. The size is taken
        // after trimming, so "a " counts as one character.
        if (text.size() >= 2) {
            for (const DevUser &user : std::as_const(state.users)) {
                // Being a friend makes no difference here: friends who are not discoverable are
                // left out, whereas "/api/search" lists them.
                if (user.id == request.userId || !user.discoverable)
                    continue;
                // Finds the text anywhere in either name, so "da" finds "Ada"; the word search of
                // "/api/search" matches only the beginnings of words.
                if (user.username.contains(text, Qt::CaseInsensitive)
                    || user.displayName.contains(text, Qt::CaseInsensitive))
                    results.append(state.userJson(user.id));
            }
        }
        return DevResponse::json(QJsonObject { { QStringLiteral("results"), results } });
    });

    router.add("GET", QStringLiteral("/api/groups"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        QJsonArray groups;
        for (const DevGroup &group : std::as_const(state.groups)) {
            if (!group.memberIds.contains(request.userId))
                continue;
            // Prepending during the same walk gives exactly the reverse of the normal answer.
            if (state.reverseGroups)
                groups.prepend(state.groupJson(group));
            else
                groups.append(state.groupJson(group));
        }
        return DevResponse::json(QJsonObject { { QStringLiteral("groups"), groups } });
    });

    // Shared by create and change. Name and members are both overwritten from the body, even when
    // the result is false, so callers pass a group that is not yet stored. A name of blanks only
    // counts as empty.
    const auto readGroupBody = [](const QJsonObject &body, DevGroup &group) {
        group.name = body.value(QStringLiteral("name")).toString().trimmed();
        group.memberIds.clear();
        for (const QJsonValue &id : body.value(QStringLiteral("member_ids")).toArray())
            group.memberIds.append(id.toString());
        return !group.name.isEmpty();
    };

    router.add("POST", QStringLiteral("/api/groups"), Access::SignedIn,
        [&state, readGroupBody](DevRequest &request) {
            QMutexLocker lock(&state.mutex);
            DevGroup group;
            if (!readGroupBody(request.jsonBody(), group))
                return DevResponse::error(422, QStringLiteral("A group needs a name"));
            // Taken only once the name has been accepted, so a refused request uses up no id.
            group.id = state.newId(QStringLiteral("g-"));
            group.ownerId = request.userId;
            // The creator becomes a member even when the body leaves them out, and goes first in
            // that case. A creator who is already listed keeps their position.
            if (!group.memberIds.contains(request.userId))
                group.memberIds.prepend(request.userId);
            // Unknown ids are dropped silently; the group is still created with those that remain.
            group.memberIds.removeIf([&state](const QString &id) { return !state.users.contains(id); });
            state.groups.insert(group.id, group);
            return DevResponse::json(state.groupJson(group), 201);
        });

    router.add("PATCH", QStringLiteral("/api/groups/{id}"), Access::SignedIn,
        [&state, readGroupBody](DevRequest &request) {
            QMutexLocker lock(&state.mutex);
            const QString id = request.args.value(QStringLiteral("id"));
            // contains() goes first because operator[] would insert an empty group under an
            // unknown id. Someone outside the group gets the same 404 as for a group that does not
            // exist.
            if (!state.groups.contains(id) || !state.groups[id].memberIds.contains(request.userId))
                return DevResponse::error(404, QStringLiteral("No such group"));
            // A copy, so that a body refused with 422 leaves the stored group as it was.
            DevGroup group = state.groups[id];
            if (!readGroupBody(request.jsonBody(), group))
                return DevResponse::error(422, QStringLiteral("A group needs a name"));
            group.memberIds.removeIf(
                [&state](const QString &member) { return !state.users.contains(member); });
            // Unlike on creation, the caller is not put back in: a list without them takes them
            // out of the group.
            state.groups[id] = group;
            return DevResponse::json(state.groupJson(group));
        });

    // A member adds a known user; adding one already in the group changes nothing.
    router.add(
        "POST", QStringLiteral("/api/groups/{id}/members"), Access::SignedIn, [&state](DevRequest &request) {
            QMutexLocker lock(&state.mutex);
            const QString id = request.args.value(QStringLiteral("id"));
            const QString userId = request.jsonBody().value(QStringLiteral("user_id")).toString();
            if (!state.groups.contains(id) || !state.groups[id].memberIds.contains(request.userId)
                || !state.users.contains(userId))
                return DevResponse::error(404, QStringLiteral("No such group or user"));
            // A reference to the stored group, so the append takes effect in place. By now the id
            // is known to exist, and operator[] adds nothing.
            DevGroup &group = state.groups[id];
            if (!group.memberIds.contains(userId))
                group.memberIds.append(userId);
            return DevResponse::json(state.groupJson(group));
        });

    router.add("DELETE", QStringLiteral("/api/groups/{id}"), Access::SignedIn, [&state](DevRequest &request) {
        QMutexLocker lock(&state.mutex);
        const QString id = request.args.value(QStringLiteral("id"));
        // Deleting is for the owner alone; other members get the same 404 as for an unknown group.
        if (!state.groups.contains(id) || state.groups[id].ownerId != request.userId)
            return DevResponse::error(404, QStringLiteral("No such group"));
        state.groups.remove(id);
        return DevResponse::empty();
    });
}

} // namespace qvn::dev
