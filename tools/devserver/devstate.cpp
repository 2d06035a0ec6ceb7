// SPDX-License-Identifier: MIT
#include "tools/devserver/devstate.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace qvn::dev {

// Holds the dev server's in-memory data and turns it into wire JSON. The constructor runs seed(),
// and reset() puts the fields back to their defaults before running the same seed. The token
// methods measure a session's life on sessionNow(), so pinning fixedSessionNow moves expiry
// without touching now(). userJson() is the shared core of meJson() and groupJson(). The methods
// do not lock `mutex` themselves; the caller holds it around the call.
DevState::DevState()
{
    seed();
}

// The QMutex member rules out assigning a fresh DevState, so the fields are put back one by one. A
// field added to the class needs its own line here, or its value outlives a reset.
void DevState::reset()
{
    users.clear();
    tokens.clear();
    friends.clear();
    groups.clear();
    reverseGroups = false;
    invites.clear();
    inviteURLForm = QStringLiteral("app");
    accountKeys.clear();
    deviceKeys.clear();
    accountKeyRace.clear();
    accountKeyUploadStatus = 0;
    authMode = DevAuthMode::password;
    directBaseUrl.clear();
    contribute.reset();
    // The arrow matters: bundles.reset() would leave the pointer null, while this resets the
    // catalogue in place for whoever shares it.
    bundles->reset();
    venueIndexPath.reset();
    venueSearchPath.reset();
    searchCatalogue.clear();
    noRouteReason.reset();
    lunch.reset();
    vismo.reset();
    routeReports.reset();
    occupancy.reset();
    beacons.reset();
    // With both overrides empty, now() and sessionNow() read the machine's clock again.
    fixedNow.reset();
    fixedSessionNow.reset();
    // Set back before seed(), so an id drawn while seeding comes out the same as after
    // construction.
    m_nextId = 1;
    seed();
}

// Expects empty containers, because befriend() adds to the sets it finds. Users go in first: the
// later users[...] edits would create a blank user for an id that was not added.
void DevState::seed()
{
    // Per demo user the salt and SHA-256(salt ‖ key) of the key derived from kDemoPassword:
    // deriving it here would cost every server start a second of PBKDF2.
    const auto addUser = [this](const QString &id, const QString &username, const QString &name,
                             const char *saltHex, const char *hashHex) {
        DevUser user;
        user.id = id;
        user.username = username;
        user.displayName = name;
        user.authKey = DevAuthKey::fromHex(saltHex, hashHex);
        users.insert(id, user);
    };
    addUser(QStringLiteral("u-ada"), QStringLiteral("ada"), QStringLiteral("Ada Lovelace"),
        "69df76b76545cad03bef47fa239356ab",
        "1a27d5b573fb8a51465d975a9b434e872163ad450869f55343dc56babb504088");
    addUser(QStringLiteral("u-grace"), QStringLiteral("grace"), QStringLiteral("Grace Hopper"),
        "3883097a197b06e5513948eb8c1f9ce9",
        "ae2188e09fbd77e9e5972a2cf2118a1dd2e623bf39ad8ffaf61a9ba7f8901939");
    addUser(QStringLiteral("u-linus"), QStringLiteral("linus"), QStringLiteral("Linus Pauling"),
        "ec45d2ba83c5607960cb4d6107bf55ce",
        "ada3d1a5b0a171d5db12c4b6bf1f39fa5dd4cac9a7ebda62c78e61e568a02696");
    addUser(QStringLiteral("u-emmy"), QStringLiteral("emmy"), QStringLiteral("Emmy Noether"),
        "f30cdeb7c6ea07a291e1d6edb01b3951",
        "7cc54cd93eb88eeacb2784b1574ac8b4914e3c5007c5ccdc6154df5c233cc7ab");
    users[QStringLiteral("u-ada")].profile.insert(QStringLiteral("onboarded"), true);
    users[QStringLiteral("u-ada")].profile.insert(
        QStringLiteral("department"), QStringLiteral("Computer Science"));
    users[QStringLiteral("u-emmy")].discoverable = true;
    // One user of each avatar kind: presets, a photo, a builder figure.
    const auto avatar = [this](const QString &id, const QJsonObject &record) {
        // Stored in the profile, from where userJson() copies "avatar" into what other users see.
        users[id].profile.insert(QStringLiteral("avatar"), record);
    };
    avatar(QStringLiteral("u-ada"), { { "kind", "preset" }, { "preset_id", "ada" } });
    users[QStringLiteral("u-ada")].profile.insert(QStringLiteral("semester"), QStringLiteral("5"));
    avatar(QStringLiteral("u-grace"), { { "kind", "preset" }, { "preset_id", "lena" } });
    DevUser &linus = users[QStringLiteral("u-linus")];
    linus.seedPhoto = QStringLiteral("linus.png");
    // Counts the seeded picture as upload 1, the number that ends the photo_url below.
    linus.photoSerial = 1;
    avatar(QStringLiteral("u-linus"), { { "kind", "photo" }, { "photo_url", "/api/users/u-linus/photo/1" } });
    avatar(QStringLiteral("u-emmy"),
        { { "kind", "builder" },
            { "spec",
                QJsonObject { { "skin", 2 }, { "hair", 4 }, { "hair_color", 1 }, { "outfit", 3 },
                    { "outfit_color", 5 }, { "accessory", 1 } } } });

    // Writes both directions, since `friends` has to stay symmetric.
    const auto befriend = [this](const QString &a, const QString &b) {
        friends[a].insert(b);
        friends[b].insert(a);
    };
    befriend(QStringLiteral("u-ada"), QStringLiteral("u-grace"));
    befriend(QStringLiteral("u-ada"), QStringLiteral("u-linus"));
    // The owner is listed among the members too; groupJson() does not add the owner by itself.
    groups.insert(QStringLiteral("g-lunch"),
        DevGroup { QStringLiteral("g-lunch"), QStringLiteral("Lunch crew"), QStringLiteral("u-ada"),
            { QStringLiteral("u-ada"), QStringLiteral("u-grace"), QStringLiteral("u-linus") } });
    // Gets the whole state, so users, friendships and groups are filled in before this call.
    lunch.seed(*this);

    searchCatalogue = {
        { QStringLiteral("course"), QStringLiteral("227-1001-00L"), QStringLiteral("Linear Algebra I"),
            QStringLiteral("Lecture · Anna Ammann"), QStringLiteral("QHV.HG.E.01") },
        { QStringLiteral("course"), QStringLiteral("252-0027-00L"),
            QStringLiteral("Programming and Algorithms"), QStringLiteral("Lecture · Bruno Keller"),
            QStringLiteral("QHV.HG.E.04") },
        { QStringLiteral("course"), QStringLiteral("401-0231-00L"), QStringLiteral("Analysis I"),
            QStringLiteral("Lecture"), std::nullopt },
        { QStringLiteral("lecturer"), QStringLiteral("l-ammann"), QStringLiteral("Anna Ammann"),
            QStringLiteral("Institute of Mathematics"), QStringLiteral("QHV.HG.E.11") },
        { QStringLiteral("lecturer"), QStringLiteral("l-keller"), QStringLiteral("Bruno Keller"),
            QStringLiteral("Institute of Informatics"), QStringLiteral("QHV.HG.U1.25") },
    };
}

// Gives 48 hex digits from 24 random bytes. A user's earlier tokens stay good, so several sessions
// can run side by side.
QString DevState::issueToken(const QString &userId)
{
    // The length has to stay a multiple of 4: the fill below counts quint32 words, here 24 / 4 =
    // 6, and leftover bytes would stay uninitialised.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString token = QString::fromLatin1(bytes.toHex());
    const QDateTime now = sessionNow();
    // Run-out sessions are only forgotten here, so a long run does not gather them.
    tokens.removeIf([&now](const auto &entry) { return entry.value().expires <= now; });
    // The lifetime is 43200 seconds, so a token issued at 08:00 runs out at 20:00.
    tokens.insert(token, DevSession { userId, now.addSecs(kTokenLifetimeSecs) });
    return token;
}

// The end is exclusive: at the very moment of `expires` the token is already refused, the same
// test that issueToken() sweeps by. A run-out entry stays in the table until that sweep.
std::optional<QString> DevState::userForToken(const QString &token) const
{
    const auto it = tokens.constFind(token);
    if (it == tokens.cend() || it->expires <= sessionNow())
        return std::nullopt;
    return it->userId;
}

void DevState::revokeToken(const QString &token)
{
    tokens.remove(token);
}

// One counter serves all prefixes: "a-" and then "b-" on a fresh counter give "a-1" and "b-2".
QString DevState::newId(const QString &prefix)
{
    return prefix + QString::number(m_nextId++);
}

// An unknown id gives an object with empty texts, so callers check the id first where that
// matters. Of the profile only the two keys below go out; the rest is left to meJson().
QJsonObject DevState::userJson(const QString &userId) const
{
    const DevUser user = users.value(userId);
    QJsonObject object { { QStringLiteral("id"), user.id }, { QStringLiteral("username"), user.username },
        { QStringLiteral("display_name"), user.displayName } };
    for (const char *key : { "avatar", "photo_url" }) {
        const QString name = QLatin1String(key);
        if (user.profile.contains(name))
            object.insert(name, user.profile.value(name));
    }
    return object;
}

QJsonObject DevState::meJson(const QString &userId) const
{
    // The profile goes in first and the account's own fields over it, so a profile entry called
    // "id" or "username" cannot replace the real one.
    QJsonObject object = users.value(userId).profile;
    const QJsonObject user = userJson(userId);
    for (auto it = user.begin(); it != user.end(); ++it)
        object.insert(it.key(), it.value());
    object.insert(QStringLiteral("discoverable"), users.value(userId).discoverable);
    return object;
}

QJsonObject DevState::keyStateJson(const QString &userId) const
{
    return { { QStringLiteral("e2e"), users.value(userId).e2e },
        { QStringLiteral("has_account_key"), accountKeys.contains(userId) } };
}

// "member_ids" carries the ids as stored, while "members" leaves out those without a user, so the
// two lists can differ in length.
QJsonObject DevState::groupJson(const DevGroup &group) const
{
    QJsonArray members;
    for (const QString &id : group.memberIds) {
        if (users.contains(id))
            members.append(userJson(id));
    }
    return { { QStringLiteral("id"), group.id }, { QStringLiteral("name"), group.name },
        { QStringLiteral("owner_id"), group.ownerId }, { QStringLiteral("solo"), group.solo },
        { QStringLiteral("member_ids"), QJsonArray::fromStringList(group.memberIds) },
        { QStringLiteral("members"), members } };
}

// Ignores case, so "ADA" finds "u-ada". Users are scanned in id order and the first match wins.
std::optional<QString> DevState::userIdByName(const QString &username) const
{
    for (const DevUser &user : users) {
        if (user.username.compare(username, Qt::CaseInsensitive) == 0)
            return user.id;
    }
    return std::nullopt;
}

} // namespace qvn::dev
