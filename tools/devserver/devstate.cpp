// SPDX-License-Identifier: MIT
#include "tools/devserver/devstate.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace qvn::dev {

DevState::DevState()
{
    seed();
}

void DevState::reset()
{
    users.clear();
    tokens.clear();
    friends.clear();
    groups.clear();
    invites.clear();
    accountKeys.clear();
    deviceKeys.clear();
    accountKeyRace.clear();
    accountKeyUploadStatus = 0;
    bundles->reset();
    venueIndexPath.reset();
    venueSearchPath.reset();
    searchCatalogue.clear();
    noRouteReason.reset();
    lunch.reset();
    vismo.reset();
    routeReports.reset();
    occupancy.reset();
    fixedNow.reset();
    m_nextId = 1;
    seed();
}

void DevState::seed()
{
    const auto addUser = [this](const QString &id, const QString &username, const QString &name) {
        DevUser user { id, username, name, QLatin1String(kDemoAuthKey), true, {} };
        user.profile.insert(QStringLiteral("avatar"),
            QJsonObject { { QStringLiteral("kind"), QStringLiteral("preset") },
                { QStringLiteral("preset_id"), QStringLiteral("owl") } });
        users.insert(id, user);
    };
    addUser(QStringLiteral("u-ada"), QStringLiteral("ada"), QStringLiteral("Ada Lovelace"));
    addUser(QStringLiteral("u-grace"), QStringLiteral("grace"), QStringLiteral("Grace Hopper"));
    addUser(QStringLiteral("u-linus"), QStringLiteral("linus"), QStringLiteral("Linus Pauling"));
    addUser(QStringLiteral("u-emmy"), QStringLiteral("emmy"), QStringLiteral("Emmy Noether"));
    users[QStringLiteral("u-ada")].profile.insert(QStringLiteral("onboarded"), true);
    users[QStringLiteral("u-ada")].profile.insert(
        QStringLiteral("department"), QStringLiteral("Computer Science"));
    users[QStringLiteral("u-emmy")].discoverable = true;

    const auto befriend = [this](const QString &a, const QString &b) {
        friends[a].insert(b);
        friends[b].insert(a);
    };
    befriend(QStringLiteral("u-ada"), QStringLiteral("u-grace"));
    befriend(QStringLiteral("u-ada"), QStringLiteral("u-linus"));
    groups.insert(QStringLiteral("g-lunch"),
        DevGroup { QStringLiteral("g-lunch"), QStringLiteral("Lunch crew"), QStringLiteral("u-ada"),
            { QStringLiteral("u-ada"), QStringLiteral("u-grace"), QStringLiteral("u-linus") } });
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

QString DevState::issueToken(const QString &userId)
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString token = QString::fromLatin1(bytes.toHex());
    tokens.insert(token, userId);
    return token;
}

std::optional<QString> DevState::userForToken(const QString &token) const
{
    const auto it = tokens.constFind(token);
    if (it == tokens.cend())
        return std::nullopt;
    return *it;
}

QString DevState::newId(const QString &prefix)
{
    return prefix + QString::number(m_nextId++);
}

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
    QJsonObject object = users.value(userId).profile;
    const QJsonObject user = userJson(userId);
    for (auto it = user.begin(); it != user.end(); ++it)
        object.insert(it.key(), it.value());
    object.insert(QStringLiteral("discoverable"), users.value(userId).discoverable);
    return object;
}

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

std::optional<QString> DevState::userIdByName(const QString &username) const
{
    for (const DevUser &user : users) {
        if (user.username.compare(username, Qt::CaseInsensitive) == 0)
            return user.id;
    }
    return std::nullopt;
}

} // namespace qvn::dev
