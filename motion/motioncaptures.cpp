// SPDX-License-Identifier: MIT
#include "motion/motioncaptures.h"

#include "core/appsettings.h"
#include "motion/engine/motionfilename.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>
#include <QVariantMap>
#include <algorithm>

namespace qvn {

namespace {

/// The stored map, or an empty one when it is missing or holds anything but texts.
QVariantMap storedIds(const AppSettings &settings)
{
    const QVariant stored = settings.value(QString::fromLatin1(MotionCaptures::kIdsKey));
    // Covers both a missing key, which yields an invalid variant, and a value of another type.
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap ids = stored.toMap();
    for (const QVariant &value : ids) {
        // One entry that is not text discards the whole map, and the next store then overwrites
        // it.
        if (value.typeId() != QMetaType::QString)
            return {};
    }
    return ids;
}

// Works on its own copy of the map and stores it whole, so `ids` must hold all entries that are to
// be kept. An entry under the same name is replaced.
QString storeNewId(AppSettings &settings, QVariantMap ids, const QString &fileName)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    ids.insert(fileName, id);
    settings.setValue(QString::fromLatin1(MotionCaptures::kIdsKey), ids);
    // Pushes the change out at once, since the identifier is about to be written into a file.
    settings.sync();
    return id;
}

} // namespace

QString MotionCaptures::capturesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/MotionCaptures");
    QDir().mkpath(folder);
    return folder;
}

QStringList MotionCaptures::listRecordings(const QString &folder)
{
    QDir dir(folder);
    // Left unsorted here because the names are sorted below, after filtering.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    names.removeIf([](const QString &name) {
        // The case must match, so a name ending in ".JSONL" is left out.
        return !name.endsWith(u'.' + QLatin1String(MotionFileName::kExtension), Qt::CaseSensitive);
    });
    // Plain descending text order: a name starting "2024-02" comes before one starting "2024-01".
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : std::as_const(names))
        paths << dir.filePath(name);
    return paths;
}

QString MotionCaptures::recordingId(AppSettings &settings, const QString &fileName)
{
    const QVariantMap ids = storedIds(settings);
    const QString known = ids.value(fileName).toString();
    // A stored empty text counts as no identifier and is replaced.
    return known.isEmpty() ? storeNewId(settings, ids, fileName) : known;
}

QString MotionCaptures::newRecordingId(AppSettings &settings, const QString &fileName)
{
    // Does not look for a known identifier first, unlike recordingId(); the other names keep
    // theirs.
    return storeNewId(settings, storedIds(settings), fileName);
}

} // namespace qvn
