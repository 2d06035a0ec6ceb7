// SPDX-License-Identifier: MIT
// Place search as the user types: every prefix of realistic queries (names, typos, room codes)
// on the search database of a large generated campus (scale 50, over 20k documents), with the
// latency distribution per keystroke (p50, p95, max) and, side by side, a plain
// "title LIKE '%q%'" scan of the same documents table as the baseline.
//   bench_search [--benchmark_...]      QVN_BENCH_CAMPUS_SCALE overrides the scale.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"
#include "venue/search/navsearchdb.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

using namespace qvn;
using namespace qvn::campus;

namespace {

// Times place search one keystroke at a time and sets a SQL LIKE scan of the same table beside it.
// The first call to fixture() generates the campus, writes the database and picks the query texts;
// later calls return that same object. group() cuts the texts into prefixes and timeKeystrokes()
// feeds them to a callable, so both searches meet the same queries under the same clock. A
// separate benchmark reopens the database on each pass to time a first search.
struct Fixture
{
    QTemporaryDir dir;
    CampusModel model;
    QString path;
    NavLonLat ref;
    qsizetype documents = 0;
    std::vector<QString> names, typos, codes;
};

// Turns a text into the strings a search box holds while it is typed: "ETZ" gives "E", "ET",
// "ETZ". An empty text adds nothing. Prefixes shared by two texts stay in twice, so "M" is timed
// for both "Main Building" and "Mensa Forum".
std::vector<QString> keystrokes(const std::vector<QString> &texts)
{
    std::vector<QString> out;
    for (const QString &t : texts) {
        for (qsizetype n = 1; n <= t.size(); ++n)
            out.push_back(t.left(n));
    }
    return out;
}

Fixture &fixture()
{
    static Fixture *f = [] {
        auto *fx = new Fixture;
        const char *scaleEnv = std::getenv("QVN_BENCH_CAMPUS_SCALE");
        // atoi gives 0 for text that is not a number and max lifts that to 1, so "abc" runs at
        // scale 1, not 50.
        const int scale = scaleEnv ? std::max(1, std::atoi(scaleEnv)) : 50;
        fx->model = CampusGenerator::generate({ 1, scale });
        QString error;
        const CampusWriter *writer = CampusWriterRegistry::find(QStringLiteral("search"));
        if (!writer || !writer->write(fx->model, fx->dir.path(), &error)) {
            fprintf(stderr, "cannot write the search database: %s\n", qPrintable(error));
            std::abort();
        }
        fx->path = fx->dir.filePath(QStringLiteral("venue/search.sqlite"));
        fx->ref = fx->model.buildings().first().center;
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(fx->path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM docs", -1, &count, nullptr);
        if (sqlite3_step(count) == SQLITE_ROW)
            fx->documents = sqlite3_column_int64(count, 0);
        // The statement must go first: sqlite3_close refuses a connection that still has one open.
        sqlite3_finalize(count);
        sqlite3_close(raw);

        // Names as typed, misspelt names and room codes (as printed, compact, misspelt).
        const CampusBuilding &last = fx->model.buildings().last();
        fx->names = { QStringLiteral("Science Centre"), QStringLiteral("Main Building"),
            QStringLiteral("Mensa Forum"), QStringLiteral("Library"), QStringLiteral("Lecture Hall Aurora"),
            last.name };
        fx->typos = { QStringLiteral("Sceince Centre"), QStringLiteral("Libary"),
            QStringLiteral("Mian Biulding"), QStringLiteral("Lectrue Hall"), QStringLiteral("Mensa Froum") };
        int picked = 0;
        for (const CampusRoom &r : fx->model.rooms()) {
            // Rooms without a code are skipped before picked moves, so only coded rooms count:
            // numbers 0, 997, 1994 and so on are taken, which spreads the picks through the list.
            if (r.code.isEmpty() || (picked++ % 997) != 0)
                continue;
            QString compact = r.code;
            compact.remove(u' ');
            QString misspelt = compact;
            // Swaps the last two characters, "AB12" to "AB21", so a code needs at least two once
            // its spaces are gone.
            std::swap(misspelt[misspelt.size() - 1], misspelt[misspelt.size() - 2]);
            fx->codes.push_back(r.code);
            fx->codes.push_back(compact.toLower());
            fx->codes.push_back(misspelt);
            // A picked room adds three texts, so this stops after six rooms, or sooner if the list
            // ends.
            if (fx->codes.size() >= 18)
                break;
        }
        return fx;
    }();
    return *f;
}

void reportPercentiles(benchmark::State &state, std::vector<double> &ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // Takes the sample at index p * n, rounded down and capped at the last one. With 10 samples
    // p50 reads index 5, and p95 reads index 9, which is also the maximum.
    auto at = [&](double p) { return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = ms.back();
    state.counters["keystrokes"] = double(ms.size());
    state.counters["docs"] = double(fixture().documents);
}

// One benchmark iteration runs the whole query list, so the library's own time is for the full
// group, while the counters describe single queries. Samples from all iterations are pooled: 3
// iterations over 100 queries give 300.
template <typename Fn>
void timeKeystrokes(benchmark::State &state, const std::vector<QString> &queries, Fn run)
{
    std::vector<double> ms;
    std::vector<std::pair<double, QString>> slowest;
    for (auto _ : state) {
        for (const QString &q : queries) {
            const auto t0 = std::chrono::steady_clock::now();
            run(q);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            // Stored after the clock was read, so the copy does not count towards this keystroke.
            // The pair keeps the query with its time, a link that ms loses once
            // reportPercentiles() sorts it.
            slowest.emplace_back(ms.back(), q);
        }
    }
    reportPercentiles(state, ms);
    // QVN_BENCH_VERBOSE=1 lists the slowest keystrokes, to see which stage to look at.
    if (std::getenv("QVN_BENCH_VERBOSE")) {
        std::sort(
            slowest.begin(), slowest.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t i = 0; i < slowest.size() && i < 12; ++i)
            fprintf(stderr, "  %8.3f ms  \"%s\"\n", slowest[i].first, qPrintable(slowest[i].second));
    }
}

const std::vector<QString> &group(int which)
{
    Fixture &f = fixture();
    static const std::vector<QString> names = keystrokes(f.names);
    static const std::vector<QString> typos = keystrokes(f.typos);
    static const std::vector<QString> codes = keystrokes(f.codes);
    // Must stay below the three lists it copies, as statics in a function are initialised in the
    // order control reaches them.
    static std::vector<QString> all = [] {
        std::vector<QString> a = names;
        a.insert(a.end(), typos.begin(), typos.end());
        a.insert(a.end(), codes.begin(), codes.end());
        return a;
    }();
    switch (which) {
    case 0:
        return names;
    case 1:
        return typos;
    case 2:
        return codes;
    default:
        return all;
    }
}

void BM_PlaceSearch(benchmark::State &state)
{
    Fixture &f = fixture();
    NavSearchDB db;
    db.open(QUrl::fromLocalFile(f.path));
    db.search(QStringLiteral("AB12"), f.ref, 40); // warm: page cache and the code index
    // group() is evaluated before the timing loop starts, so building the prefixes is not
    // measured.
    timeKeystrokes(state, group(int(state.range(0))),
        [&](const QString &q) { benchmark::DoNotOptimize(db.search(q, f.ref, 40)); });
}

// The baseline: what a search that only scans titles with LIKE costs on the same table.
void BM_LikeScan(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    // Prepared once, so parsing the SQL is not part of a keystroke. The limit equals the 40 passed
    // to search(). With no ORDER BY the scan can stop at the 40th hit, so a rare text costs more
    // than a common one.
    sqlite3_prepare_v2(db,
        "SELECT id, type, title, subtitle, building, level_id, lon, lat FROM docs "
        "WHERE title LIKE ? LIMIT 40",
        -1, &stmt, nullptr);
    timeKeystrokes(state, group(int(state.range(0))), [&](const QString &q) {
        const QByteArray pattern = ('%' + q + '%').toUtf8();
        sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        // A statement that has been stepped must be reset before the next keystroke can bind a new
        // pattern.
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(rows);
    });
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// First search after an open that needs the fuzzy code index (built from every code row).
void BM_CodeIndexBuild(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // Made inside the loop so that no index held by the object survives into the next pass;
        // opening the database is therefore timed too.
        NavSearchDB db;
        db.open(QUrl::fromLocalFile(f.path));
        benchmark::DoNotOptimize(db.search(QStringLiteral("XY9Q"), std::nullopt, 40));
    }
}

} // namespace

BENCHMARK(BM_PlaceSearch)
    ->ArgName("group")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_LikeScan)
    ->ArgName("group")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CodeIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
