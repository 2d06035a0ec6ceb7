// SPDX-License-Identifier: MIT
#include "venue/store/spotlight.h"

#include "core/appsettings.h"
#include "core/types/bundleidentifier.h"
#include "platform/systemsearch/systemsearchindex.h"
#include "venue/search/navsearchdb.h"
#include "venue/store/logging.h"

#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace qvn::spotlight {

namespace {

// Turns search documents into system search entries, and the identifier of an opened entry back
// into a destination. What hit() restores comes from the identifier text alone, so identifier()
// and hit() must agree on the order of the fields. reindexIfNeeded() reads the documents on a
// worker thread, clears the domain, adds the new entries and, if that reports no error, stores the
// version through the settings' own thread. That stored version lets the next call return early.
// The worker pool is shared, which is how waitForIndexing() can wait for runs started elsewhere.
std::optional<QString> presentPart(const QStringList &parts, int index)
{
    if (index < parts.size() && !parts[index].isEmpty())
        return parts[index];
    return std::nullopt;
}

/// The whole text as a C-locale number, or nothing (white space anywhere is refused).
std::optional<double> numberPart(const std::optional<QString> &text)
{
    if (!text || text->isEmpty() || text->front().isSpace() || text->back().isSpace())
        return std::nullopt;
    bool ok = false;
    // The C locale matches what `numberText` writes, whatever language the device uses.
    const double value = QLocale::c().toDouble(*text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

/// One low-priority worker: indexing must not compete with the map and search at launch.
QThreadPool *indexingPool()
{
    // Created on first use and kept for the rest of the process. With a single thread, runs
    // started close together are worked one after another.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return pool;
}

} // namespace

QString domain()
{
    return QString(kBundleIdentifier) + QStringLiteral(".venue");
}

QString numberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Eight comes out as "8" and gets its ".0"; 7.44 and 1e+21 stay as they are, and so do
    // infinity and NaN.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString identifier(const SearchHitDTO &hit)
{
    // The order is the format: `hit` reads the fields by position. A missing value must stay as an
    // empty field, or the later ones would move up.
    const QStringList fields { hit.type, hit.id, hit.title, hit.subtitle.value_or(QString()),
        hit.building.value_or(QString()), hit.levelId.value_or(QString()),
        hit.lon ? numberText(*hit.lon) : QString(), hit.lat ? numberText(*hit.lat) : QString() };
    return fields.join(kSeparator);
}

SystemSearchItem item(const SearchHitDTO &hit)
{
    SystemSearchItem item;
    item.uniqueIdentifier = identifier(hit);
    item.domainIdentifier = domain();
    item.title = hit.title;
    QStringList description;
    if (hit.subtitle)
        description.append(*hit.subtitle);
    if (hit.building)
        description.append(*hit.building);
    item.contentDescription = description.join(QStringLiteral(" \u00B7 "));
    for (const QString &keyword : { hit.title, hit.building.value_or(QString()), hit.type,
             QStringLiteral("QHV"), QStringLiteral("room") }) {
        if (!keyword.isEmpty())
            item.keywords.append(keyword);
    }
    // Both coordinates or neither: with only one, the entry gets no position and no navigation.
    if (hit.lat && hit.lon) {
        item.latitude = hit.lat;
        item.longitude = hit.lon;
        item.supportsNavigation = true;
    }
    return item;
}

Destination hit(const QString &identifier)
{
    const QStringList parts = identifier.split(kSeparator);
    Destination destination;
    // A plain text such as "HG E.04" splits into one part and serves whole as title and room code.
    if (parts.size() < 8) {
        destination.title = identifier;
        destination.roomCode = identifier;
        return destination;
    }
    const QString type = presentPart(parts, 0).value_or(QStringLiteral("room"));
    destination.title = presentPart(parts, 2).value_or(identifier);
    destination.subtitle = presentPart(parts, 3);
    // A room's title doubles as its code. For other types the id goes to `poiId` and no room field
    // is set.
    if (type == u"room") {
        destination.roomId = presentPart(parts, 1);
        destination.roomCode = presentPart(parts, 2);
    } else {
        destination.poiId = presentPart(parts, 1);
    }
    destination.building = presentPart(parts, 4);
    destination.levelId = presentPart(parts, 5);
    destination.lon = numberPart(presentPart(parts, 6));
    destination.lat = numberPart(presentPart(parts, 7));
    return destination;
}

void waitForIndexing()
{
    indexingPool()->waitForDone();
}

void reindexIfNeeded(std::shared_ptr<NavSearchDB> search, const QString &version, SystemSearchIndex &index,
    AppSettings &settings)
{
    if (!search || !index.isIndexingAvailable())
        return;
    // Without isValid(), a setting never stored would read as an empty text and match an empty
    // version.
    const QVariant stored = settings.value(QString::fromLatin1(kVersionKey));
    if (stored.isValid() && stored.toString() == version)
        return;
    // The settings may be gone before the work ends; the guarded pointer then turns null and the
    // version is not stored.
    QPointer<AppSettings> weakSettings(&settings);
    SystemSearchIndex *target = &index;
    // Fire and forget: waitForIndexing() is how owners wait for the pool before they go.
    (void)QtConcurrent::run(indexingPool(), [search, version, target, weakSettings] {
        const QList<SearchHitDTO> documents = search->allDocuments(kDocumentLimit);
        // With no documents the old entries stay and no version is stored, so the next call tries
        // again.
        if (documents.isEmpty())
            return;
        QList<SystemSearchItem> items;
        items.reserve(documents.size());
        for (const SearchHitDTO &document : documents)
            items.append(item(document));
        const QString domainText = domain();
        // Adding waits for the deletion's callback, since a deletion arriving later would remove
        // the new entries too. An error from the deletion is not looked at; the new entries are
        // added either way.
        target->deleteDomain(domainText, [target, items, version, weakSettings](std::optional<QString>) {
            target->indexItems(items, [version, weakSettings](std::optional<QString> error) {
                if (error) {
                    qCWarning(lcVenue) << "system search indexing failed:" << *error;
                    return;
                }
                if (!weakSettings)
                    return;
                // Whatever thread the callback arrives on, the queued call runs setValue in the
                // event loop of the thread the settings live in.
                QMetaObject::invokeMethod(
                    weakSettings.data(),
                    [version, weakSettings] {
                        if (weakSettings)
                            weakSettings->setValue(QString::fromLatin1(kVersionKey), version);
                    },
                    Qt::QueuedConnection);
            });
        });
    });
}

} // namespace qvn::spotlight
