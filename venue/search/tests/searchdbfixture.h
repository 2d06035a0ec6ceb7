// SPDX-License-Identifier: MIT
#pragma once
// A small search database written by the tests themselves, with switches for the optional
// parts of the schema.

#include <QDir>
#include <QString>
#include <QStringList>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace qvn::testing {

// Builds a small SQLite database on disk from two constant row tables. writeFixture creates, in
// one transaction, just the tables and optional docs columns that Schema switches on, and turns
// each row into SQL text with quoted and exec. The same switches build the docs column list and
// its value list, so both must change together and keep the same order.
struct DocRow
{
    const char *id, *type, *title, *subtitle, *building, *levelId;
    double lon, lat, prior;
    const char *campus; ///< nullptr: NULL
    const char *keys;
};

// The ids repeat those of the room rows in fixtureDocs, so a hit in either table names the same
// place. The key is the compact form: "AB 12" is stored as AB12, while AB.F.12 keeps its dots.
struct CodeRow
{
    const char *key, *id, *title, *subtitle, *building, *levelId;
    double lon, lat;
};

// Everything is on by default. The prior, campus and keys switches shape the docs table, so they
// have no effect when docs is off.
struct Schema
{
    bool docs = true, prior = true, campus = true, keys = true, codes = true, aliases = true;
};

inline const std::vector<DocRow> &fixtureDocs()
{
    // The rows include close neighbours: ABC 12, 120 and 121 share a prefix, and the Twin Desks
    // share a position. Some titles hold "%" or "_", which are LIKE wildcards. One campus is NULL
    // and another empty, and Bike Rack lies about 5 km north of the 50.0 rows.
    static const std::vector<DocRow> rows = {
        { "r-ab12", "room", "AB 12", "Seminar room", "AB", "QHV.AB.1", 8.0, 50.0, 0, "tavrin",
            "ab12 seminar" },
        { "r-abc12", "room", "ABC 12", "Lab", "ABC", "QHV.ABC.1", 8.001, 50.0, 0, "tavrin", "" },
        { "r-abc120", "room", "ABC 120", "Lab", "ABC", "QHV.ABC.1", 8.001, 50.0, 0, "tavrin", "" },
        { "r-abc121", "room", "ABC 121", "Lab", "ABC", "QHV.ABC.1", 8.001, 50.0, 0, "tavrin", "" },
        { "r-abf12", "room", "AB.F.12", "Office", "AB", "", 8.0, 50.0, 0, "", "ABF12" },
        { "r-xy13", "room", "XY 13", "Office", "XY", "QHV.XY.1", 8.0, 50.0, 0, "tavrin", "" },
        { "b-main", "building", "Main Library", "Library", "ML", "", 8.002, 50.001, 2, nullptr, "books lib" },
        { "b-ab", "building", "AB Building", "Teaching", "AB", "", 8.0, 50.0, 0, "tavrin", "" },
        { "c-nord", "canteen", "Café Nord", "Canteen", "AB", "QHV.AB.0", 8.0, 50.0, 1, "tavrin",
            "mensa food" },
        { "p-two", "poi", "Twin Desk Two", "Desk", "AB", "QHV.AB.0", 8.0, 50.0, 0, "tavrin", "" },
        { "p-one", "poi", "Twin Desk One", "Desk", "AB", "QHV.AB.0", 8.0, 50.0, 0, "tavrin", "" },
        { "p-far", "poi", "Bike Rack", "Outdoor", "", "", 8.0, 50.045, 0, "tavrin", "" },
        { "p-other", "poi", "Bike Shed", "Outdoor", "", "", 9.0, 51.0, 0, "elsewhere", "" },
        { "p-pct", "poi", "50% Off Shop", "Shop", "", "", 8.0, 50.0, 0, "tavrin", "" },
        { "p-under", "poi", "Lab_1 Store", "Shop", "", "", 8.0, 50.0, 0, "tavrin", "" },
    };
    return rows;
}

inline const std::vector<CodeRow> &fixtureCodes()
{
    static const std::vector<CodeRow> rows = {
        { "AB12", "r-ab12", "AB 12", "Seminar room", "AB", "QHV.AB.1", 8.0, 50.0 },
        { "ABC12", "r-abc12", "ABC 12", "Lab", "ABC", "QHV.ABC.1", 8.001, 50.0 },
        { "ABC120", "r-abc120", "ABC 120", "Lab", "ABC", "QHV.ABC.1", 8.001, 50.0 },
        { "ABC121", "r-abc121", "ABC 121", "Lab", "ABC", "QHV.ABC.1", 8.001, 50.0 },
        { "AB.F.12", "r-abf12", "AB.F.12", "Office", "AB", "", 8.0, 50.0 },
        { "XY13", "r-xy13", "XY 13", "Office", "XY", "QHV.XY.1", 8.0, 50.0 },
    };
    return rows;
}

inline void exec(sqlite3 *db, const QString &sql)
{
    // The temporary byte array lives until the end of the full statement, so the pointer stays
    // valid during the call.
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

inline QString quoted(const char *text)
{
    // Keeps a null pointer apart from an empty string, which becomes a pair of quotes.
    if (!text)
        return QStringLiteral("NULL");
    // SQL escapes a single quote by doubling it.
    return u'\'' + QString::fromUtf8(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

/// Writes the fixture database with the given schema to `path` (replacing any file).
inline void writeFixture(const QString &path, const Schema &schema)
{
    // Tables left from an earlier run would make the CREATE statements fail.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction around all inserts spares a commit per row.
    exec(db, QStringLiteral("BEGIN"));
    if (schema.docs) {
        // FTS5 stores UNINDEXED columns but does not search them, so MATCH sees title, subtitle,
        // building and, if present, keys.
        QStringList columns { "id UNINDEXED", "type UNINDEXED", "title", "subtitle", "building",
            "level_id UNINDEXED", "lon UNINDEXED", "lat UNINDEXED" };
        if (schema.prior)
            columns << "prior UNINDEXED";
        if (schema.campus)
            columns << "campus UNINDEXED";
        if (schema.keys)
            columns << "keys";
        // The trigram tokenizer lets MATCH find substrings of three or more characters inside
        // words.
        exec(db,
            QStringLiteral("CREATE VIRTUAL TABLE docs USING fts5(%1, tokenize='trigram')")
                .arg(columns.join(", ")));
        for (const DocRow &r : fixtureDocs()) {
            // The INSERT names no columns, so these values must follow the order of the column
            // list. Seventeen significant digits bring a double back exactly.
            QStringList values { quoted(r.id), quoted(r.type), quoted(r.title), quoted(r.subtitle),
                quoted(r.building), quoted(r.levelId), QString::number(r.lon, 'g', 17),
                QString::number(r.lat, 'g', 17) };
            if (schema.prior)
                values << QString::number(r.prior);
            if (schema.campus)
                values << quoted(r.campus);
            if (schema.keys)
                values << quoted(r.keys);
            exec(db, QStringLiteral("INSERT INTO docs VALUES(%1)").arg(values.join(", ")));
        }
    }
    if (schema.codes) {
        exec(db,
            QStringLiteral("CREATE TABLE codes(key TEXT, id TEXT, title TEXT, subtitle TEXT, building TEXT, "
                           "level_id TEXT, lon REAL, lat REAL)"));
        for (const CodeRow &r : fixtureCodes()) {
            // Passing all strings to one arg call fills the placeholders in a single pass, so a
            // "%" inside a value is not taken for another placeholder.
            exec(db,
                QStringLiteral("INSERT INTO codes VALUES(%1, %2, %3, %4, %5, %6, %7, %8)")
                    .arg(quoted(r.key), quoted(r.id), quoted(r.title), quoted(r.subtitle), quoted(r.building),
                        quoted(r.levelId), QString::number(r.lon, 'g', 17), QString::number(r.lat, 'g', 17)));
        }
    }
    if (schema.aliases) {
        exec(db, QStringLiteral("CREATE TABLE aliases(alias TEXT, target TEXT)"));
        // Targets are titles of docs rows, not ids.
        exec(db,
            QStringLiteral("INSERT INTO aliases VALUES('refectory', 'Café Nord'), ('bib', 'Main Library')"));
    }
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

} // namespace qvn::testing
