// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"
#include "core/types/searchhitdto.h"
#include "platform/systemsearch/systemsearchitem.h"

#include <QString>
#include <memory>

namespace qvn {

class AppSettings;
class NavSearchDB;
class SystemSearchIndex;

/// Putting the campus's places into the device's system search, and turning an opened entry
/// back into a destination.
namespace spotlight {

/// "qvn.spotlight.version": the search-database version indexed last.
inline constexpr const char *kVersionKey = "qvn.spotlight.version";
/// At most this many documents are indexed.
inline constexpr int kDocumentLimit = 6000;
/// U+001F, the separator of the identifier's fields.
inline constexpr QChar kSeparator = QChar(0x1F);

/// The app's domain in the system index: bundle identifier + ".venue".
[[nodiscard]] QString domain();

/// Eight fields joined by U+001F: type, id, title, subtitle, building, levelId, lon, lat;
/// missing fields are empty; numbers in their shortest round-trip form with at least one
/// digit after the point ("8.0"). Pure.
[[nodiscard]] QString identifier(const SearchHitDTO &hit);
/// The system search entry of a document. Pure.
[[nodiscard]] SystemSearchItem item(const SearchHitDTO &hit);
/// The destination an opened entry stands for; a text that is not eight fields is taken as a
/// room code. Pure.
[[nodiscard]] Destination hit(const QString &identifier);
/// The shortest round-trip decimal text of a number, "8.0" for eight. Pure.
[[nodiscard]] QString numberText(double value);

/// Replaces the app's domain in the system index with one entry per room, building and canteen
/// of `search`, unless this `version` was indexed last. Checks availability and the stored
/// version at once on the calling (main) thread; the reading and indexing run on a worker
/// thread; the version is stored on the main thread and only after indexing succeeded, so a
/// failed run is repeated by the next call. `settings` is held weakly (QPointer); `search` is
/// kept alive by the shared pointer until the work ends; `index` must outlive the work (the app
/// owns one for the whole run).
void reindexIfNeeded(std::shared_ptr<NavSearchDB> search, const QString &version, SystemSearchIndex &index,
    AppSettings &settings);

/// Blocks until indexing work already started has finished. Whoever hands an index to
/// `reindexIfNeeded` calls this before that index may go away.
void waitForIndexing();

} // namespace spotlight

// The names the rest of the app uses.
[[nodiscard]] inline QString spotlightDomain()
{
    return spotlight::domain();
}
[[nodiscard]] inline QString spotlightIdentifier(const SearchHitDTO &hit)
{
    return spotlight::identifier(hit);
}
[[nodiscard]] inline SystemSearchItem spotlightItem(const SearchHitDTO &hit)
{
    return spotlight::item(hit);
}
[[nodiscard]] inline Destination spotlightHit(const QString &identifier)
{
    return spotlight::hit(identifier);
}
inline void reindexSpotlightIfNeeded(std::shared_ptr<NavSearchDB> search, const QString &version,
    SystemSearchIndex &index, AppSettings &settings)
{
    spotlight::reindexIfNeeded(std::move(search), version, index, settings);
}

} // namespace qvn
