// SPDX-License-Identifier: MIT
// GET "/api/search": people, groups, courses, lecturers and rooms in one list of search hits.
#include "core/types/placerecords.h"
#include "tools/devserver/devnavdata.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserver.h"
#include "venue/search/searchtext.h"

#include <QJsonArray>
#include <cmath>

namespace qvn::dev {

namespace {

// Passed to the database search as its limit. The handler picks the rooms out of that answer
// afterwards, so other kinds of hit in it leave fewer rooms.
constexpr int kRoomLimit = 20;

// Leaves building, level and coordinates unset; catalogueHits() fills them in where it can.
SearchHitDTO hitOf(const QString &type, const QString &id, const QString &title, const QString &subtitle)
{
    SearchHitDTO hit;
    hit.type = type;
    hit.id = id;
    hit.title = title;
    hit.subtitle = subtitle;
    return hit;
}

/// True when every word of the query begins some word of the text (folded, any order).
bool matches(const std::vector<std::string> &queryWords, const QString &text)
{
    const std::vector<std::string> words = searchTokens(text);
    // With no query words the loop never runs and everything matches, so the handler must not call
    // this with an empty list. "lov ada" matches "Ada Lovelace", while "lace" does not, as it
    // begins no word.
    for (const std::string &wanted : queryWords) {
        bool found = false;
        for (const std::string &word : words)
            found = found || word.starts_with(wanted);
        if (!found)
            return false;
    }
    return true;
}

/// The reference point of "lat" and "lon" when both read as coordinates.
std::optional<NavLonLat> referencePoint(const QUrlQuery &query)
{
    bool latOk = false;
    bool lonOk = false;
    const double lat = query.queryItemValue(QStringLiteral("lat")).toDouble(&latOk);
    const double lon = query.queryItemValue(QStringLiteral("lon")).toDouble(&lonOk);
    if (!latOk || !lonOk || !(std::abs(lat) <= 90) || !(std::abs(lon) <= 180))
        return std::nullopt;
    return NavLonLat { lon, lat };
}

/// The signed-in user's own groups and the people they may find: friends and discoverable users.
QList<SearchHitDTO> socialHits(
    const DevState &state, const QString &userId, const std::vector<std::string> &words)
{
    // Reads users, friends and groups without locking, so the caller must hold the state's mutex.
    QList<SearchHitDTO> hits;
    const QSet<QString> friends = state.friends.value(userId);
    for (const DevUser &user : state.users) {
        if (user.id == userId || !(user.discoverable || friends.contains(user.id)))
            continue;
        if (matches(words, user.displayName + u' ' + user.username))
            hits.append(hitOf(QStringLiteral("person"), user.id, user.displayName, u'@' + user.username));
    }
    for (const DevGroup &group : state.groups) {
        if (group.memberIds.contains(userId) && matches(words, group.name))
            hits.append(hitOf(QStringLiteral("group"), group.id, group.name,
                QStringLiteral("Group · %1 members").arg(group.memberIds.size())));
    }
    return hits;
}

/// Courses, then lecturers, placed in their rooms where the search database knows them.
QList<SearchHitDTO> catalogueHits(
    const QList<DevSearchEntry> &catalogue, NavSearchDB *db, const std::vector<std::string> &words)
{
    QList<SearchHitDTO> hits;
    // One pass over the catalogue per type puts all matching courses before the lecturers and
    // keeps the catalogue's order within each. Entries of another type are left out.
    for (const QString &type : { QStringLiteral("course"), QStringLiteral("lecturer") }) {
        for (const DevSearchEntry &entry : catalogue) {
            if (entry.type != type || !matches(words, entry.title + u' ' + entry.subtitle + u' ' + entry.id))
                continue;
            SearchHitDTO hit = hitOf(entry.type, entry.id, entry.title, entry.subtitle);
            // Without a database, a room id or a known room the hit is still listed, only without
            // a place.
            if (const auto room = db && entry.roomId ? db->document(*entry.roomId) : std::nullopt) {
                hit.building = room->building;
                hit.levelId = room->levelId;
                hit.lon = room->lon;
                hit.lat = room->lat;
            }
            hits.append(hit);
        }
    }
    return hits;
}

} // namespace

void addSearchRoutes(DevRouter &router, DevServer &server)
{
    DevNavData *data = DevNavData::of(server);
    router.add("GET", QStringLiteral("/api/search"), DevRouter::Access::SignedIn,
        [&server, data](DevRequest &request) {
            // Full decoding matters for the search text: the default would leave some characters
            // percent-encoded.
            const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
            if (q.isEmpty())
                return DevResponse::json(QJsonArray {});
            const std::vector<std::string> words = searchTokens(q);
            const std::shared_ptr<NavSearchDB> db = data->search();
            QList<SearchHitDTO> hits;
            // Text that is not blank may still yield no words; skipping here keeps matches() from
            // accepting every person and course.
            if (!words.empty()) {
                QMutexLocker lock(&server.state().mutex);
                hits = socialHits(server.state(), request.userId, words);
                // Copied so that the lock can go before the catalogue is matched and rooms are
                // looked up.
                const QList<DevSearchEntry> catalogue = server.state().searchCatalogue;
                lock.unlock();
                hits += catalogueHits(catalogue, db.get(), words);
            }
            if (db) {
                // Searches with the text itself, not the words, so it runs even when the word list
                // is empty.
                for (const SearchHitDTO &hit : db->search(q, referencePoint(request.query), kRoomLimit)) {
                    if (hit.type == u"room")
                        hits.append(hit);
                }
            }
            QJsonArray array;
            for (const SearchHitDTO &hit : hits)
                array.append(encodeJson(hit));
            return DevResponse::json(array);
        });
}

} // namespace qvn::dev
