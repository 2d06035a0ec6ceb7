// SPDX-License-Identifier: MIT
#include "sharing/service/choices/sharingjournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace qvn {

namespace {

/// A list of texts, or none when the value is anything else.
std::optional<QStringList> textsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    // An empty array gives an empty list, which is a valid value; a missing key is no array and
    // gives none.
    QStringList texts;
    for (const QJsonValue &entry : value.toArray()) {
        // One bad entry rejects the whole list, so a change is never restored with fewer targets
        // than it was stored with.
        if (!entry.isString() || entry.toString().isEmpty())
            return std::nullopt;
        texts.append(entry.toString());
    }
    return texts;
}

std::optional<SharingPush> pushOf(const QJsonValue &value)
{
    // For a value that is no object this yields an empty one, so the lookups below can run before
    // the type is checked.
    const QJsonObject object = value.toObject();
    const std::optional<QStringList> users = textsOf(object.value(QStringLiteral("users")));
    const std::optional<QStringList> groups = textsOf(object.value(QStringLiteral("groups")));
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    const QJsonValue master = object.value(QStringLiteral("master"));
    const QJsonValue owner = object.value(QStringLiteral("owner"));
    // "master" and "owner" may be missing, and then read as false and as nobody. Present with
    // another type, JSON null included, they make the change unreadable.
    if (!value.isObject() || !users || !groups || !enabled.isBool()
        || !(master.isBool() || master.isUndefined()) || !(owner.isString() || owner.isUndefined()))
        return std::nullopt;
    SharingPush push { *users, *groups, enabled.toBool(), master.toBool(false), std::nullopt };
    if (owner.isString())
        push.owner = owner.toString();
    return push;
}

} // namespace

std::optional<SharingJournal> SharingJournal::fromJson(const QByteArray &json, QString *error)
{
    SharingJournal journal;
    // Handled before parsing, since the JSON parser reports empty input as an error.
    if (json.trimmed().isEmpty())
        return journal;
    QJsonParseError parse {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isArray()) {
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : QStringLiteral("not a list of changes");
        return std::nullopt;
    }
    for (const QJsonValue &entry : document.array()) {
        // The first unreadable change fails the whole journal; the changes read before it are not
        // returned.
        const std::optional<SharingPush> push = pushOf(entry);
        if (!push) {
            if (error)
                *error = QStringLiteral("a change without users, groups or enabled");
            return std::nullopt;
        }
        journal.append(*push);
    }
    return journal;
}

QByteArray SharingJournal::toJson() const
{
    QJsonArray list;
    for (const SharingPush &push : m_pushes) {
        QJsonObject object { { QStringLiteral("users"), QJsonArray::fromStringList(push.userIds) },
            { QStringLiteral("groups"), QJsonArray::fromStringList(push.groupIds) },
            { QStringLiteral("enabled"), push.enabled }, { QStringLiteral("master"), push.master } };
        // The key is left out when there is no owner, so that pushOf reads it back as none.
        if (push.owner)
            object.insert(QStringLiteral("owner"), *push.owner);
        list.append(object);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void SharingJournal::confirm(const SharingPush &sent)
{
    // Compares every field, owner included, and looks at the front only. If the sent change was
    // dropped meanwhile, a different one now in front stays; of two equal changes only one goes.
    if (!m_pushes.isEmpty() && m_pushes.front() == sent)
        m_pushes.removeFirst();
}

bool SharingJournal::adoptFor(const QString &userId)
{
    bool changed = false;
    QList<SharingPush> kept;
    // Each change is copied, so its owner can be filled in while the list itself stays untouched
    // until the kept ones replace it, in their old order.
    for (SharingPush push : std::as_const(m_pushes)) {
        if (push.owner && *push.owner != userId) {
            changed = true;
            continue;
        }
        if (!push.owner) {
            push.owner = userId;
            changed = true;
        }
        kept.append(std::move(push));
    }
    m_pushes = std::move(kept);
    return changed;
}

bool SharingJournal::forget(const QString &userId)
{
    // An empty optional never equals a user id, so changes made while nobody was signed in stay.
    return m_pushes.removeIf([&](const SharingPush &push) { return push.owner == userId; }) > 0;
}

QSet<QString> SharingJournal::userIds() const
{
    QSet<QString> ids;
    // Gathers ids from changes that switch on and from those that switch off alike; applyServer
    // takes the direction from the phone's sets.
    for (const SharingPush &push : m_pushes)
        ids.unite(QSet<QString>(push.userIds.cbegin(), push.userIds.cend()));
    return ids;
}

QSet<QString> SharingJournal::groupIds() const
{
    QSet<QString> ids;
    for (const SharingPush &push : m_pushes)
        ids.unite(QSet<QString>(push.groupIds.cbegin(), push.groupIds.cend()));
    return ids;
}

bool SharingJournal::holdsMaster() const
{
    return std::any_of(
        m_pushes.cbegin(), m_pushes.cend(), [](const SharingPush &push) { return push.master; });
}

} // namespace qvn
