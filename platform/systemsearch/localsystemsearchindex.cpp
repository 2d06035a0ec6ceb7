// SPDX-License-Identifier: MIT
#include "platform/systemsearch/localsystemsearchindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace qvn {

namespace {

// Keeps search entries in one JSON file and holds nothing between calls but the path and a mutex.
// A change takes the lock, reads the whole file into a list, edits the list and writes it all
// back, then reports through the completion once the lock is released. itemJson and itemFromJson
// must agree on their keys, since that pair defines how an entry is stored. readLocked and
// writeLocked take no lock themselves, so their callers must hold the mutex.
QJsonObject itemJson(const SystemSearchItem &item)
{
    QJsonObject object { { QStringLiteral("id"), item.uniqueIdentifier },
        { QStringLiteral("domain"), item.domainIdentifier }, { QStringLiteral("title"), item.title },
        { QStringLiteral("description"), item.contentDescription },
        { QStringLiteral("keywords"), QJsonArray::fromStringList(item.keywords) },
        { QStringLiteral("navigation"), item.supportsNavigation } };
    if (item.latitude && item.longitude) {
        object.insert(QStringLiteral("lat"), *item.latitude);
        object.insert(QStringLiteral("lon"), *item.longitude);
    }
    return object;
}

SystemSearchItem itemFromJson(const QJsonObject &object)
{
    SystemSearchItem item;
    item.uniqueIdentifier = object.value(QLatin1StringView("id")).toString();
    item.domainIdentifier = object.value(QLatin1StringView("domain")).toString();
    item.title = object.value(QLatin1StringView("title")).toString();
    item.contentDescription = object.value(QLatin1StringView("description")).toString();
    for (const QJsonValue &keyword : object.value(QLatin1StringView("keywords")).toArray())
        item.keywords.append(keyword.toString());
    item.supportsNavigation = object.value(QLatin1StringView("navigation")).toBool();
    const QJsonValue lat = object.value(QLatin1StringView("lat"));
    const QJsonValue lon = object.value(QLatin1StringView("lon"));
    // Both or neither: a missing key reads as undefined, not as a double, so an entry stored with
    // one coordinate loads with none, while a stored 0 is kept.
    if (lat.isDouble() && lon.isDouble()) {
        item.latitude = lat.toDouble();
        item.longitude = lon.toDouble();
    }
    return item;
}

} // namespace

LocalSystemSearchIndex::LocalSystemSearchIndex(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString LocalSystemSearchIndex::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/systemsearch.json");
}

void LocalSystemSearchIndex::deleteDomain(const QString &domain, Completion done)
{
    std::optional<QString> error;
    {
        QMutexLocker lock(&m_mutex);
        QList<SystemSearchItem> items = readLocked();
        items.removeIf([&domain](const SystemSearchItem &item) { return item.domainIdentifier == domain; });
        error = writeLocked(items);
    }
    // Called after the lock's block has ended because the mutex is not recursive: a completion
    // that calls items() or starts another change would otherwise deadlock.
    if (done)
        done(error);
}

void LocalSystemSearchIndex::indexItems(const QList<SystemSearchItem> &newItems, Completion done)
{
    std::optional<QString> error;
    {
        QMutexLocker lock(&m_mutex);
        QList<SystemSearchItem> items = readLocked();
        QSet<QString> replaced;
        for (const SystemSearchItem &item : newItems)
            replaced.insert(item.uniqueIdentifier);
        // Old entries with an incoming identifier go first and the new ones are appended, so a
        // replaced entry moves to the end: a, b with a new a becomes b, a.
        items.removeIf(
            [&replaced](const SystemSearchItem &item) { return replaced.contains(item.uniqueIdentifier); });
        items.append(newItems);
        error = writeLocked(items);
    }
    if (done)
        done(error);
}

QList<SystemSearchItem> LocalSystemSearchIndex::items() const
{
    QMutexLocker lock(&m_mutex);
    return readLocked();
}

QList<SystemSearchItem> LocalSystemSearchIndex::readLocked() const
{
    QFile file(m_filePath);
    // A missing file, as before the first write, is an empty index and not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QList<SystemSearchItem> items;
    for (const QJsonValue &value : document.object().value(QLatin1StringView("items")).toArray()) {
        if (value.isObject())
            items.append(itemFromJson(value.toObject()));
    }
    return items;
}

std::optional<QString> LocalSystemSearchIndex::writeLocked(const QList<SystemSearchItem> &items) const
{
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(m_filePath);
    QJsonArray array;
    for (const SystemSearchItem &item : items)
        array.append(itemJson(item));
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(
        QJsonDocument(QJsonObject { { QStringLiteral("items"), array } }).toJson(QJsonDocument::Compact));
    // Only the commit puts the new contents in place of the old file. It also fails when an
    // earlier write failed, so the result of write() needs no check of its own.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace qvn
