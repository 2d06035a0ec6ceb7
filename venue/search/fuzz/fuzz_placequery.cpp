// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a place-search query (UTF-8, lenient) against a small search
// database built on first use, plus the text functions the query passes through.
#include "venue/search/homoglyphs.h"
#include "venue/search/matchscore.h"
#include "venue/search/navsearchdb.h"
#include "venue/search/searchtext.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

// Builds a small SQLite search file once per process, runs each fuzz input as a query against it
// and then passes the input to the scoring and folding functions. The process id in the file name
// keeps fuzzers running side by side from sharing a file. A database that does not open, or more
// hits than the 40 asked for, aborts so that the fuzzer records the input; the other results are
// discarded, as those calls are only run to see whether they crash.
QString databasePath()
{
    return QDir::temp().filePath(QStringLiteral("qvn-fuzz-placequery-%1.sqlite").arg(::getpid()));
}

void createDatabase(const QString &path)
{
    // A file left by an earlier process with the same id would already hold these tables, and the
    // CREATE statements would fail.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The rows hold coordinates as numbers, as text and as NULL, and a campus that is set, empty
    // or NULL, so queries can meet each form.
    const char *sql
        = "CREATE VIRTUAL TABLE docs USING fts5(id UNINDEXED, type UNINDEXED, title, subtitle, building, "
          "level_id UNINDEXED, lon UNINDEXED, lat UNINDEXED, prior UNINDEXED, campus UNINDEXED, keys, "
          "tokenize='trigram');"
          "INSERT INTO docs VALUES('r1','room','AB 12','Lab','AB','QHV.AB.1',8.1,50.1,0,'tavrin','lab');"
          "INSERT INTO docs VALUES('b1','building','Main Library','Library','ML','',8.2,50.2,1,NULL,'books');"
          "INSERT INTO docs VALUES('c1','canteen','Café "
          "Nord','Canteen','AB','QHV.AB.0','8.3','50.3',0.5,'','mensa');"
          "CREATE TABLE codes(key TEXT, id TEXT, title TEXT, subtitle TEXT, building TEXT, level_id TEXT, "
          "lon REAL, lat REAL);"
          "INSERT INTO codes VALUES('AB12','r1','AB 12','Lab','AB','QHV.AB.1',8.1,50.1);"
          "INSERT INTO codes VALUES('AB.F.07','r2','AB.F.07',NULL,'AB',NULL,NULL,NULL);"
          "CREATE TABLE aliases(alias TEXT, target TEXT);"
          "INSERT INTO aliases VALUES('mensa','Café Nord');";
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

qvn::NavSearchDB &database()
{
    // Built on the first call and never deleted, so later inputs reuse the open database.
    static qvn::NavSearchDB *db = [] {
        const QString path = databasePath();
        createDatabase(path);
        auto *instance = new qvn::NavSearchDB;
        if (!instance->open(QUrl::fromLocalFile(path)))
            std::abort();
        // atexit takes a plain function without captures, so the path is worked out again from the
        // same process id.
        std::atexit([] { QFile::remove(databasePath()); });
        return instance;
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString query = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto hits = database().search(query, qvn::NavLonLat { 8.15, 50.15 }, 40);
    if (hits.size() > 40)
        std::abort();
    (void)qvn::codeMatchScore(query, { QStringLiteral("AB 12"), query });
    (void)qvn::textMatchScore(query, QStringLiteral("Main Library"));
    (void)qvn::foldHomoglyphs(query);
    (void)qvn::foldHomoglyphsByCharacter(query);
    return 0;
}
