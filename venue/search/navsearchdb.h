// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/searchhitdto.h"
#include "venue/search/fuzzytermindex.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qvn {

/// Place search over the venue bundle's search database ("search.sqlite"): exact and prefix room
/// codes, buildings, aliases, full-text words, a LIKE fallback and a fuzzy stage for misspelt
/// codes and words, merged by identifier and ranked by stage score, place type, title match and
/// distance from an optional reference point.
///
/// The file is opened read-only and never written. All user text reaches SQLite as bound
/// parameters; full-text phrases are quoted and LIKE wildcards escaped, so no query changes
/// what a statement does, and a statement that fails only empties its own stage.
///
/// Threads: every public operation takes the object's mutex, so one connection serves one
/// operation at a time; calls from several threads are served one after the other. Searches
/// may take milliseconds: call them off the UI thread.
class NavSearchDB
{
public:
    NavSearchDB();
    ~NavSearchDB();
    NavSearchDB(const NavSearchDB &) = delete;
    NavSearchDB &operator=(const NavSearchDB &) = delete;

    /// Opens the database file (or keeps it when it is already open) and reads its schema.
    /// True only when the documents table "docs" exists with columns: a file that fails to open,
    /// is not a database or lacks "docs" gives false on this and on every later call.
    /// Without "docs" the connection stays open so the room-code stages can still answer.
    bool open(const QUrl &fileUrl);

    /// At most `limit` hits for the query, best first; empty for a blank query, a closed
    /// database or a limit of 0. `ref` is the caller's reference point (degrees); distance from
    /// it lowers a hit's rank by one point per 100 m, at most 30.
    QList<SearchHitDTO> search(const QString &query, std::optional<NavLonLat> ref, int limit);

    /// Rooms, buildings and canteens of the home campus in table order, at most `limit`.
    QList<SearchHitDTO> allDocuments(int limit);

    /// The document with exactly this identifier (any type, any campus), or nothing.
    std::optional<SearchHitDTO> document(const QString &id);

    /// How many times the fuzzy room-code index was built since construction (diagnostics).
    int codeIndexBuilds() const;

    /// The ranking value of a hit for a query: stage score + type weight + title bonus (200 when
    /// the folded, space-free title equals the folded, space-free query, else 40 when it begins
    /// with it) - distance from `ref` (1 per 100 m, at most 30). Pure.
    static double rank(const SearchHitDTO &hit, const QString &query, std::optional<NavLonLat> ref);

    /// The full-text query of the fuzzy word stage: every distinct 3-letter piece of the query's
    /// search tokens, quoted, in the order first met, joined with " OR "; at most the first 128
    /// pieces. Empty without any. Pure.
    static QString trigramMatchText(const QString &query);

private:
    struct CodeFuzzy
    {
        FuzzyTermIndex index;
        std::vector<std::vector<int64_t>> rows; ///< per term of `index`, rows of "codes"
        std::map<std::string, std::vector<int64_t>> loose; ///< code without dots → rows
    };
    using RowReader = std::function<void(sqlite3_stmt *)>;
    /// A building document with the raw texts the building stage compares.
    struct BuildingRow
    {
        SearchHitDTO hit;
        std::optional<QByteArray> title;
        std::optional<QByteArray> building;
    };

    void close();
    void runStatement(const QString &sql, const QStringList &params, const RowReader &reader) const;
    QList<SearchHitDTO> queryHits(const QString &sql, const QStringList &params,
        const std::function<SearchHitDTO(sqlite3_stmt *)> &reader) const;
    QStringList queryStrings(const QString &sql, const QStringList &params, int column) const;
    QList<std::optional<QString>> queryOptionalStrings(const QString &sql, const QStringList &params) const;
    std::vector<std::pair<int64_t, QString>> queryCodeKeys(
        const QString &sql, const QStringList &params) const;
    static void appendUnique(
        const QList<SearchHitDTO> &hits, QSet<QString> &seen, QList<SearchHitDTO> &result);

    QList<SearchHitDTO> gatherHits(const QString &q, int limit);
    QList<SearchHitDTO> buildingHits(const QString &q);
    QList<SearchHitDTO> likeHits(
        const QString &term, const QString &head, const QString &campusClause, int limit);
    void buildLikeRows(const QString &campusClause);
    QList<SearchHitDTO> fuzzyHits(const QString &q, const QString &campusClause, const QString &prior);
    void buildCodeFuzzy();

    sqlite3 *m_db = nullptr;
    std::set<QString> m_docColumns;
    bool m_hasCodes = false;
    bool m_hasAliases = false;
    std::optional<CodeFuzzy> m_codeFuzzy;
    std::optional<std::vector<BuildingRow>> m_buildings; ///< building documents, read once per open
    /// Title and keys of every document (ASCII letters lower-cased) for the LIKE fallback.
    struct LikeRow
    {
        int64_t rowid = 0;
        std::optional<QByteArray> title; ///< absent for NULL
        std::optional<QByteArray> keys; ///< absent for NULL or without the column
        bool home = true; ///< passes the campus clause
    };
    std::optional<std::vector<LikeRow>> m_likeRows;
    std::optional<QUrl> m_path;
    int m_codeIndexBuilds = 0;
    mutable std::mutex m_mutex;
};

} // namespace qvn
