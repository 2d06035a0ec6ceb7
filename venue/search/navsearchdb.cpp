// SPDX-License-Identifier: MIT
#include "venue/search/navsearchdb.h"

#include "core/geo/metresperdegree.h"
#include "core/types/campusid.h"
#include "venue/search/logging.h"
#include "venue/search/matchscore.h"
#include "venue/search/searchtext.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <sqlite3.h>

namespace qvn {

namespace {

constexpr int kExactCodes = 5;
constexpr int kFewHits = 5; // below this many hits the LIKE fallback runs
constexpr int kEnoughHits = 10; // from this many hits on the fuzzy stage may be skipped
constexpr int kFuzzyCandidates = 400;
constexpr int kFuzzyTermsUsed = 30;
constexpr int kFuzzyRowsRead = 40;
constexpr int kMaxLimit = 1 << 29; // keeps 2 x limit a 32-bit integer
// Each piece of the fuzzy word query is one more posting list for the full-text engine to merge
// and rank: a pasted page of text (thousands of pieces) would hold the search for seconds.
// Place names stay far below this (a 40-letter query has about 40 pieces).
constexpr int kMaxFuzzyGrams = 128;

// Rows of the home campus, or of none.
const QString kCampusClause = QStringLiteral(" AND (campus = '%1' OR campus IS NULL OR campus = '')")
                                  .arg(QLatin1StringView(kCampusId.data(), qsizetype(kCampusId.size())));

// Parses the whole text as a signed decimal 32-bit integer ("+7", "-12"; no spaces, no overflow).
std::optional<int> parseInt32(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return int(value);
}

std::optional<QString> columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// The raw UTF-8 of a TEXT column; absent for NULL and non-text values (which never equal a
// text parameter in SQL either).
std::optional<QByteArray> columnTextBytes(sqlite3_stmt *stmt, int column)
{
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QByteArray(text ? text : "", sqlite3_column_bytes(stmt, column));
}

// SQLite's NOCASE collation: bytes equal after folding ASCII letters only.
bool equalsIgnoringAsciiCase(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Text numbers are read in the C locale whatever the process locale is.
std::optional<double> parseCDouble(const QByteArray &text)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> columnDouble(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        if (!text)
            return std::nullopt;
        return parseCDouble(QByteArray(text, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return sqlite3_column_double(stmt, column);
    }
}

// The columns every hit shares, from column 0: id, [type,] title, subtitle, building, level_id,
// lon, lat.
SearchHitDTO readHit(sqlite3_stmt *stmt, bool hasType)
{
    SearchHitDTO hit;
    int c = 0;
    hit.id = columnText(stmt, c++).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    hit.type = hasType ? columnText(stmt, c++).value_or(QStringLiteral("poi")) : QStringLiteral("room");
    hit.title = columnText(stmt, c++).value_or(QString());
    hit.subtitle = columnText(stmt, c++);
    hit.building = columnText(stmt, c++);
    hit.levelId = columnText(stmt, c++);
    if (hit.levelId && hit.levelId->isEmpty())
        hit.levelId.reset();
    hit.lon = columnDouble(stmt, c++);
    hit.lat = columnDouble(stmt, c++);
    return hit;
}

SearchHitDTO readCodeRow(sqlite3_stmt *stmt, double score)
{
    SearchHitDTO hit = readHit(stmt, false);
    hit.score = score;
    return hit;
}

SearchHitDTO readBuildingRow(sqlite3_stmt *stmt)
{
    SearchHitDTO hit = readHit(stmt, true);
    hit.score = 150 + 10 * columnDouble(stmt, 8).value_or(0);
    return hit;
}

SearchHitDTO readDocumentRow(sqlite3_stmt *stmt)
{
    SearchHitDTO hit = readHit(stmt, true);
    hit.score = 10 * columnDouble(stmt, 8).value_or(0);
    return hit;
}

SearchHitDTO readListingRow(sqlite3_stmt *stmt)
{
    SearchHitDTO hit = readHit(stmt, true);
    hit.score = 0;
    return hit;
}

// A LIKE pattern that finds the text anywhere: the user's "%", "_" and "\" are literal.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1String("\\\\"));
    escaped.replace(u'%', QLatin1String("\\%"));
    escaped.replace(u'_', QLatin1String("\\_"));
    return u'%' + escaped + u'%';
}

int typeWeight(const QString &type)
{
    static const QHash<QString, int> weights = {
        { QStringLiteral("building"), 30 },
        { QStringLiteral("canteen"), 26 },
        { QStringLiteral("poi"), 20 },
        { QStringLiteral("course"), 20 },
        { QStringLiteral("room"), 15 },
    };
    return weights.value(type, 10);
}

// Case- and diacritic-insensitive, trimmed, without spaces: the form titles are compared in.
QString matchKey(const QString &text)
{
    QString key = caseDiacriticFold(text).trimmed();
    key.remove(u' ');
    return key;
}

double rankOf(const SearchHitDTO &hit, const QString &key, const std::optional<NavLonLat> &ref)
{
    double rank = hit.score.value_or(0) + typeWeight(hit.type);
    const QString title = matchKey(hit.title);
    if (title == key)
        rank += 200;
    else if (title.startsWith(key))
        rank += 40;
    if (ref && hit.lon && hit.lat) {
        const double meanLat = (*hit.lat + ref->lat) / 2 * geo::kRadiansPerDegree;
        const double dx = geo::MetresPerDegree::eastCosFirst(*hit.lon - ref->lon, std::cos(meanLat));
        const double dy = geo::kMeanScale.north(*hit.lat - ref->lat);
        rank -= std::min(std::sqrt(dx * dx + dy * dy) / 100.0, 30.0);
    }
    return rank;
}

// The full-text query for a term: its words of 3 or more characters as quoted phrases, all of
// which must match. Quotes inside a word are dropped so the text stays one phrase.
QString phraseQuery(const QString &term)
{
    QStringList phrases;
    for (QString word : term.split(u' ', Qt::SkipEmptyParts)) {
        if (graphemeCount(word) < 3)
            continue;
        word.remove(u'"');
        phrases.append(u'"' + word + u'"');
    }
    return phrases.join(u' ');
}

double fuzzyStageScore(int s, double rowScore)
{
    return (s >= 90 ? s : s - 100) + rowScore;
}

} // namespace

NavSearchDB::NavSearchDB() = default;

NavSearchDB::~NavSearchDB()
{
    close();
}

void NavSearchDB::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int NavSearchDB::codeIndexBuilds() const
{
    std::lock_guard lock(m_mutex);
    return m_codeIndexBuilds;
}

bool NavSearchDB::open(const QUrl &fileUrl)
{
    std::lock_guard lock(m_mutex);
    // A file already open answers with what its schema said, so a file without documents is
    // never reported ready on a repeated call.
    if (m_db && m_path == fileUrl)
        return !m_docColumns.empty();
    close();
    // An empty name would make SQLite open a private temporary database instead of a file.
    const QString localPath = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
    if (localPath.isEmpty())
        return false;
    sqlite3 *db = nullptr;
    const QByteArray file = localPath.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if (db)
            sqlite3_close_v2(db);
        qCDebug(lcPlaceSearch) << "search database does not open:" << fileUrl << rc;
        return false;
    }
    m_db = db;
    m_path = fileUrl;
    m_codeFuzzy.reset();
    m_buildings.reset();
    m_likeRows.reset();
    m_docColumns.clear();
    // A larger page cache keeps the scans of a campus-sized file in memory between keystrokes.
    runStatement(QStringLiteral("PRAGMA cache_size=-32768"), {}, [](sqlite3_stmt *) {});
    for (const QString &name : queryStrings(QStringLiteral("PRAGMA table_info(docs)"), {}, 1))
        m_docColumns.insert(name);
    const QStringList tables
        = queryStrings(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"), {}, 0);
    m_hasCodes = tables.contains(QStringLiteral("codes"));
    m_hasAliases = tables.contains(QStringLiteral("aliases"));
    return !m_docColumns.empty();
}

void NavSearchDB::runStatement(const QString &sql, const QStringList &params, const RowReader &reader) const
{
    if (!m_db)
        return;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    // Limits travel as text and land as integers: only the last parameter of a statement with
    // "LIMIT ?" is bound as a number. Everything else, user text included, is bound as text.
    const bool hasLimit = sql.contains(QLatin1String("LIMIT ?"));
    for (qsizetype i = 0; i < params.size(); ++i) {
        const int index = int(i) + 1;
        const std::optional<int> number
            = (hasLimit && i == params.size() - 1) ? parseInt32(params[i]) : std::nullopt;
        if (number) {
            sqlite3_bind_int(stmt, index, *number);
        } else {
            const QByteArray utf8 = params[i].toUtf8();
            sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        reader(stmt);
    sqlite3_finalize(stmt);
}

QList<SearchHitDTO> NavSearchDB::queryHits(const QString &sql, const QStringList &params,
    const std::function<SearchHitDTO(sqlite3_stmt *)> &reader) const
{
    QList<SearchHitDTO> hits;
    runStatement(sql, params, [&](sqlite3_stmt *stmt) { hits.append(reader(stmt)); });
    return hits;
}

QStringList NavSearchDB::queryStrings(const QString &sql, const QStringList &params, int column) const
{
    QStringList out;
    runStatement(
        sql, params, [&](sqlite3_stmt *stmt) { out.append(columnText(stmt, column).value_or(QString())); });
    return out;
}

QList<std::optional<QString>> NavSearchDB::queryOptionalStrings(
    const QString &sql, const QStringList &params) const
{
    QList<std::optional<QString>> out;
    runStatement(sql, params, [&](sqlite3_stmt *stmt) { out.append(columnText(stmt, 0)); });
    return out;
}

std::vector<std::pair<int64_t, QString>> NavSearchDB::queryCodeKeys(
    const QString &sql, const QStringList &params) const
{
    std::vector<std::pair<int64_t, QString>> out;
    runStatement(sql, params, [&](sqlite3_stmt *stmt) {
        out.emplace_back(sqlite3_column_int64(stmt, 0), columnText(stmt, 1).value_or(QString()));
    });
    return out;
}

void NavSearchDB::appendUnique(
    const QList<SearchHitDTO> &hits, QSet<QString> &seen, QList<SearchHitDTO> &result)
{
    for (const SearchHitDTO &hit : hits) {
        if (seen.contains(hit.id))
            continue;
        seen.insert(hit.id);
        result.append(hit);
    }
}

QList<SearchHitDTO> NavSearchDB::search(const QString &query, std::optional<NavLonLat> ref, int limit)
{
    std::lock_guard lock(m_mutex);
    limit = std::clamp(limit, 0, kMaxLimit);
    const QString q = query.trimmed();
    if (!m_db || q.isEmpty() || limit == 0)
        return {};
    QList<SearchHitDTO> hits = gatherHits(q, limit);

    const QString key = matchKey(q);
    std::vector<std::pair<double, qsizetype>> ranked;
    ranked.reserve(size_t(hits.size()));
    for (qsizetype i = 0; i < hits.size(); ++i)
        ranked.emplace_back(rankOf(hits[i], key, ref), i);
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<SearchHitDTO> out;
    for (size_t i = 0; i < ranked.size() && out.size() < limit; ++i)
        out.append(hits[ranked[i].second]);
    return out;
}

QList<SearchHitDTO> NavSearchDB::gatherHits(const QString &q, int limit)
{
    const QString prior
        = m_docColumns.count(QStringLiteral("prior")) ? QStringLiteral("prior") : QStringLiteral("0");
    const QString head = QStringLiteral("SELECT id, type, title, subtitle, building, level_id, lon, lat, ")
        + prior + QStringLiteral(" FROM docs");
    const QString campus = m_docColumns.count(QStringLiteral("campus")) ? kCampusClause : QString();

    QList<SearchHitDTO> result;
    QSet<QString> seen;

    if (m_hasCodes) {
        QString compact = q;
        compact.remove(u' ');
        compact = upperCaseFull(compact);
        const qsizetype length = graphemeCount(compact);
        if (length >= 2) {
            appendUnique(queryHits(QStringLiteral(
                                       "SELECT id, title, subtitle, building, level_id, lon, lat FROM codes "
                                       "WHERE key = ? COLLATE NOCASE LIMIT %1")
                                       .arg(kExactCodes),
                             { compact }, [](sqlite3_stmt *s) { return readCodeRow(s, 100); }),
                seen, result);
        }
        if (length >= 3 && containsDecimalDigit(compact)) {
            appendUnique(
                queryHits(QStringLiteral(
                              "SELECT id, title, subtitle, building, level_id, lon, lat FROM codes "
                              "WHERE key LIKE ? COLLATE NOCASE ESCAPE '\\' ORDER BY length(key) LIMIT 8"),
                    { containsPattern(compact).mid(1) }, [](sqlite3_stmt *s) { return readCodeRow(s, 60); }),
                seen, result);
        }
    }

    appendUnique(buildingHits(q), seen, result);

    QString aliasTerm = q;
    if (m_hasAliases) {
        const QString aliasKey = caseDiacriticFold(q).trimmed();
        for (const std::optional<QString> &target : queryOptionalStrings(
                 QStringLiteral("SELECT target FROM aliases WHERE alias = ? LIMIT 1"), { aliasKey })) {
            if (target) {
                aliasTerm = *target;
                break;
            }
        }
    }
    QStringList terms { q };
    if (aliasTerm != q)
        terms.append(aliasTerm);

    for (const QString &term : terms) {
        const QString phrases = phraseQuery(term);
        if (!phrases.isEmpty()) {
            appendUnique(queryHits(head + QStringLiteral(" WHERE docs MATCH ?") + campus
                                 + QStringLiteral(" ORDER BY rank LIMIT ?"),
                             { phrases, QString::number(2 * limit) }, readDocumentRow),
                seen, result);
        }
        if (result.size() < kFewHits)
            appendUnique(likeHits(term, head, campus, limit), seen, result);
    }

    const std::string queryCode = normalizeCode(q);
    const bool exactRoom = std::any_of(result.begin(), result.end(), [&](const SearchHitDTO &hit) {
        return hit.type == QLatin1String("room") && normalizeCode(hit.title) == queryCode;
    });
    const bool runFuzzy = result.size() < kEnoughHits || (looksLikeRoomCode(q) && !exactRoom);
    if (!runFuzzy)
        return result;

    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < result.size(); ++i)
        position.insert(result[i].id, i);
    for (const SearchHitDTO &fuzzy : fuzzyHits(q, campus, prior)) {
        const auto it = position.constFind(fuzzy.id);
        if (it != position.constEnd()) {
            // A fuzzy hit never adds a second entry; it can only raise the listed score.
            SearchHitDTO &listed = result[*it];
            const double fuzzyScore = fuzzy.score.value_or(0);
            if ((listed.score && *listed.score < fuzzyScore) || (!listed.score && fuzzyScore > 0))
                listed.score = fuzzy.score;
            continue;
        }
        seen.insert(fuzzy.id);
        position.insert(fuzzy.id, result.size());
        result.append(fuzzy);
    }
    return result;
}

// Buildings by code or name: the documents of type "building" whose building code or title
// equals the query, ignoring ASCII case, at most 3, in table order. The documents table has no
// index for this, so the building documents are read once per open and compared here.
QList<SearchHitDTO> NavSearchDB::buildingHits(const QString &q)
{
    if (!m_buildings) {
        const QString prior
            = m_docColumns.count(QStringLiteral("prior")) ? QStringLiteral("prior") : QStringLiteral("0");
        std::vector<BuildingRow> rows;
        runStatement(QStringLiteral("SELECT id, type, title, subtitle, building, level_id, lon, lat, ")
                + prior + QStringLiteral(" FROM docs WHERE type = 'building'"),
            {}, [&](sqlite3_stmt *stmt) {
                rows.push_back({ readBuildingRow(stmt), columnTextBytes(stmt, 2), columnTextBytes(stmt, 4) });
            });
        m_buildings = std::move(rows);
    }
    const QByteArray key = q.toUtf8();
    QList<SearchHitDTO> out;
    for (const BuildingRow &row : *m_buildings) {
        if (out.size() == 3)
            break;
        if ((row.building && equalsIgnoringAsciiCase(*row.building, key))
            || (row.title && equalsIgnoringAsciiCase(*row.title, key)))
            out.append(row.hit);
    }
    return out;
}

// The texts the LIKE fallback looks at, in table order, read once per open: a full scan of the
// documents table per keystroke is what a one- or two-letter query would otherwise cost.
void NavSearchDB::buildLikeRows(const QString &campusClause)
{
    const bool hasKeys = m_docColumns.count(QStringLiteral("keys")) > 0;
    const QString sql = QStringLiteral("SELECT rowid, title, ")
        + (hasKeys ? QStringLiteral("keys") : QStringLiteral("NULL")) + QStringLiteral(", ")
        + (campusClause.isEmpty() ? QStringLiteral("1") : QStringLiteral("(1") + campusClause + u')')
        + QStringLiteral(" FROM docs");
    std::vector<LikeRow> rows;
    runStatement(sql, {}, [&](sqlite3_stmt *stmt) {
        LikeRow row;
        row.rowid = sqlite3_column_int64(stmt, 0);
        // LIKE reads numbers as their text, like sqlite3_column_text does.
        for (auto [column, target] : { std::pair { 1, &row.title }, std::pair { 2, &row.keys } }) {
            if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
            QByteArray bytes(text ? text : "", sqlite3_column_bytes(stmt, column));
            for (char &c : bytes)
                c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
            *target = std::move(bytes);
        }
        row.home = sqlite3_column_int(stmt, 3) != 0;
        rows.push_back(std::move(row));
    });
    m_likeRows = std::move(rows);
}

// Documents whose title or keys contain the term, at most `limit`, in table order: the result of
// head + " WHERE (title LIKE ? OR keys LIKE ?)" + campus clause + " LIMIT ?" with the pattern
// "%term%" and the term's own "%", "_" and "\\" escaped. LIKE folds ASCII letters only, so a
// byte search over ASCII-lower-cased texts finds the same rows; they are then read by row id.
QList<SearchHitDTO> NavSearchDB::likeHits(
    const QString &term, const QString &head, const QString &campusClause, int limit)
{
    QByteArray needle = term.toUtf8();
    if (needle.contains('\0')) {
        // SQLite ends a LIKE pattern at a NUL byte; ask SQLite itself for this rare case.
        const bool hasKeys = m_docColumns.count(QStringLiteral("keys")) > 0;
        const QString pattern = containsPattern(term);
        QStringList params { pattern };
        if (hasKeys)
            params.append(pattern);
        params.append(QString::number(limit));
        const QString where = hasKeys
            ? QStringLiteral(" WHERE (title LIKE ? ESCAPE '\\' OR keys LIKE ? ESCAPE '\\')")
            : QStringLiteral(" WHERE (title LIKE ? ESCAPE '\\')");
        return queryHits(head + where + campusClause + QStringLiteral(" LIMIT ?"), params, readDocumentRow);
    }
    if (!m_likeRows)
        buildLikeRows(campusClause);
    for (char &c : needle)
        c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    QStringList rowids;
    for (const LikeRow &row : *m_likeRows) {
        if (rowids.size() >= limit)
            break;
        if (row.home
            && ((row.title && row.title->contains(needle)) || (row.keys && row.keys->contains(needle))))
            rowids.append(QString::number(row.rowid));
    }
    // Read the rows in batches well below SQLite's limit on parameters per statement.
    constexpr qsizetype kBatch = 200;
    const QString select = head.left(head.size() - QStringLiteral(" FROM docs").size())
        + QStringLiteral(", rowid FROM docs WHERE rowid IN (");
    std::map<int64_t, SearchHitDTO> byRow;
    for (qsizetype from = 0; from < rowids.size(); from += kBatch) {
        const QStringList batch = rowids.mid(from, kBatch);
        QStringList casts;
        for (qsizetype i = 0; i < batch.size(); ++i)
            casts.append(QStringLiteral("CAST(? AS INTEGER)"));
        runStatement(select + casts.join(u',') + u')', batch,
            [&](sqlite3_stmt *stmt) { byRow.emplace(sqlite3_column_int64(stmt, 9), readDocumentRow(stmt)); });
    }
    QList<SearchHitDTO> out;
    for (auto &[rowid, hit] : byRow)
        out.append(std::move(hit));
    return out;
}

void NavSearchDB::buildCodeFuzzy()
{
    std::map<std::string, std::vector<int64_t>> exact;
    CodeFuzzy fuzzy;
    for (const auto &[rowid, key] : queryCodeKeys(QStringLiteral("SELECT rowid, key FROM codes"), {})) {
        const std::string n = normalizeCode(key);
        if (n.empty())
            continue;
        exact[n].push_back(rowid);
        std::string loose = n;
        loose.erase(std::remove(loose.begin(), loose.end(), '.'), loose.end());
        fuzzy.loose[loose].push_back(rowid);
    }
    std::vector<std::string> terms;
    terms.reserve(exact.size());
    for (auto &[term, rows] : exact) {
        terms.push_back(term);
        fuzzy.rows.push_back(std::move(rows));
    }
    fuzzy.index = FuzzyTermIndex::build(std::move(terms));
    m_codeFuzzy = std::move(fuzzy);
    ++m_codeIndexBuilds;
}

QList<SearchHitDTO> NavSearchDB::fuzzyHits(
    const QString &q, const QString &campusClause, const QString &prior)
{
    QList<SearchHitDTO> out;
    const PreparedQuery query = prepareQuery(q);

    if (m_hasCodes && looksLikeRoomCode(q)) {
        if (!m_codeFuzzy)
            buildCodeFuzzy();
        const std::string nq = normalizeCode(q);
        std::string lq = nq;
        lq.erase(std::remove(lq.begin(), lq.end(), '.'), lq.end());
        std::vector<int64_t> rowIds;
        if (const auto it = m_codeFuzzy->loose.find(lq); it != m_codeFuzzy->loose.end())
            rowIds = it->second;
        const int k = nq.size() < 3 ? 0 : (nq.size() < 6 ? 1 : 2);
        const auto candidates = m_codeFuzzy->index.search(nq, k, kFuzzyCandidates);
        for (size_t i = 0; i < candidates.size() && i < size_t(kFuzzyTermsUsed); ++i) {
            const auto &rows = m_codeFuzzy->rows[size_t(candidates[i].term)];
            rowIds.insert(rowIds.end(), rows.begin(), rows.end());
        }
        // The first 40 row ids, read in one statement and then taken in list order (an id may
        // occur twice: once from the dot-free form, once as a fuzzy candidate).
        rowIds.resize(std::min(rowIds.size(), size_t(kFuzzyRowsRead)));
        QStringList params;
        QStringList casts;
        for (int64_t id : rowIds) {
            params.append(QString::number(id));
            casts.append(QStringLiteral("CAST(? AS INTEGER)"));
        }
        std::map<int64_t, SearchHitDTO> rows;
        if (!rowIds.empty()) {
            runStatement(
                QStringLiteral("SELECT id, title, subtitle, building, level_id, lon, lat, rowid FROM codes "
                               "WHERE rowid IN (")
                    + casts.join(u',') + u')',
                params,
                [&](sqlite3_stmt *s) { rows.emplace(sqlite3_column_int64(s, 7), readCodeRow(s, 0)); });
        }
        for (int64_t id : rowIds) {
            const auto it = rows.find(id);
            if (it == rows.end())
                continue;
            SearchHitDTO hit = it->second;
            const int c = codeMatchScore(query, { hit.title });
            const int t = textMatchScore(query, hit.title + u' ' + hit.subtitle.value_or(QString()));
            const int s = std::max(c, t);
            if (s <= 0)
                continue;
            hit.score = fuzzyStageScore(s, hit.score.value_or(0));
            out.append(hit);
        }
    }

    const QString matchText = trigramMatchText(q);
    if (matchText.isEmpty())
        return out;
    const QString keysColumn
        = m_docColumns.count(QStringLiteral("keys")) ? QStringLiteral("keys") : QStringLiteral("''");
    const QString sql = QStringLiteral("SELECT id, type, title, subtitle, building, level_id, lon, lat, ")
        + prior + QStringLiteral(", ") + keysColumn + QStringLiteral(" FROM docs WHERE docs MATCH ?")
        + campusClause + QStringLiteral(" ORDER BY rank LIMIT ?");
    runStatement(sql, { matchText, QStringLiteral("300") }, [&](sqlite3_stmt *stmt) {
        SearchHitDTO hit = readDocumentRow(stmt);
        const QString keys = columnText(stmt, 9).value_or(QString());
        const int c = hit.type == QLatin1String("room") ? codeMatchScore(query, { hit.title }) : 0;
        const int t
            = textMatchScore(query, hit.title + u' ' + keys + u' ' + hit.subtitle.value_or(QString()));
        const int s = std::max(c, t);
        if (s <= 0)
            return;
        hit.score = fuzzyStageScore(s, hit.score.value_or(0));
        out.append(hit);
    });
    return out;
}

QString NavSearchDB::trigramMatchText(const QString &query)
{
    QStringList grams;
    QSet<QString> seen;
    for (const std::string &word : searchTokens(query)) {
        if (word.size() < 3)
            continue;
        for (size_t i = 0; i + 3 <= word.size(); ++i) {
            const QString gram = QString::fromLatin1(word.data() + i, 3);
            if (!seen.contains(gram) && grams.size() < kMaxFuzzyGrams) {
                seen.insert(gram);
                grams.append(gram);
            }
        }
    }
    QStringList quoted;
    quoted.reserve(grams.size());
    for (const QString &gram : grams)
        quoted.append(u'"' + gram + u'"');
    return quoted.join(QLatin1String(" OR "));
}

double NavSearchDB::rank(const SearchHitDTO &hit, const QString &query, std::optional<NavLonLat> ref)
{
    return rankOf(hit, matchKey(query.trimmed()), ref);
}

QList<SearchHitDTO> NavSearchDB::allDocuments(int limit)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return {};
    limit = std::clamp(limit, 0, kMaxLimit);
    const QString campus = m_docColumns.count(QStringLiteral("campus")) ? kCampusClause : QString();
    return queryHits(
        QStringLiteral("SELECT id, type, title, subtitle, building, level_id, lon, lat FROM docs "
                       "WHERE type IN ('room','building','canteen')")
            + campus + QStringLiteral(" LIMIT ?"),
        { QString::number(limit) }, readListingRow);
}

std::optional<SearchHitDTO> NavSearchDB::document(const QString &id)
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return std::nullopt;
    const QList<SearchHitDTO> hits
        = queryHits(QStringLiteral("SELECT id, type, title, subtitle, building, level_id, lon, lat FROM docs "
                                   "WHERE id = ? LIMIT 1"),
            { id }, readListingRow);
    if (hits.isEmpty())
        return std::nullopt;
    return hits.first();
}

} // namespace qvn
