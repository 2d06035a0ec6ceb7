// SPDX-License-Identifier: MIT
// The place search database: open semantics, the stage plan, ranking, the fuzzy stage, schema
// degradation and hostile queries, on small databases written by the test.
#include "searchdbfixture.h"
#include "venue/search/navsearchdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <thread>

using namespace qvn;
using namespace qvn::testing;

namespace {

// Keeps the order of the hits and any repeats, so comparing the result with an expected list
// checks the ranking as well as the content.
QStringList ids(const QList<SearchHitDTO> &hits)
{
    QStringList out;
    for (const auto &h : hits)
        out.append(h.id);
    return out;
}

// Drops order and repeats. It serves where only membership counts, and a set smaller than the hit
// list shows that an id came back twice.
QSet<QString> idSet(const QList<SearchHitDTO> &hits)
{
    QSet<QString> out;
    for (const auto &h : hits)
        out.insert(h.id);
    return out;
}

// Returns a pointer into the caller's list, or null when the id is absent. The list must outlive
// the pointer and stay unchanged, so callers keep the hits in a named variable and do not pass the
// result of a search directly.
const SearchHitDTO *find(const QList<SearchHitDTO> &hits, const QString &id)
{
    for (const auto &h : hits) {
        if (h.id == id)
            return &h;
    }
    return nullptr;
}

// Turns a test row's schema text into flags, starting from the default Schema and switching off
// one part for each word. For example "-prior -campus" clears two flags, and an empty text leaves
// the defaults. A word that is not listed here is ignored without an error, so a misspelt one
// would test the default schema.
Schema schemaFrom(const QString &spec)
{
    Schema s;
    for (const QString &part : spec.split(u' ', Qt::SkipEmptyParts)) {
        if (part == "-docs")
            s.docs = false;
        if (part == "-prior")
            s.prior = false;
        if (part == "-campus")
            s.campus = false;
        if (part == "-keys")
            s.keys = false;
        if (part == "-codes")
            s.codes = false;
        if (part == "-aliases")
            s.aliases = false;
    }
    return s;
}

} // namespace

// Runs NavSearchDB against SQLite files written into a temporary directory and compares its hits
// with expected ids and scores. Searches on the default schema share m_db, which initTestCase
// opens once and which must stay unchanged for later slots. Slots that count index builds, try
// failing opens or need a reduced schema create their own instance. A slot with a _data partner
// runs once for each row of that table.
class TestNavSearchDB : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the file with the default schema. Besides m_db, other connections and instances in
    // these tests open it too, so nothing may write to it after initTestCase.
    QString m_full;
    NavSearchDB m_db;

    // Writes a database at the first request for a name and returns the existing file afterwards.
    // The schema is ignored once the file exists, so two different schemas must not share a name.
    QString fixture(const QString &name, const Schema &schema)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path))
            writeFixture(path, schema);
        return path;
    }

private slots:
    // Qt Test calls this before the other slots and runs none of them if a check here fails, so
    // they can rely on an open m_db.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_full = fixture("full.sqlite", Schema {});
        QVERIFY(m_db.open(QUrl::fromLocalFile(m_full)));
    }

    // Each row names a kind of file or URL that the test builds, and whether open() must report it
    // ready.
    void openStates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ready");
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("garbage file") << "garbage" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("no docs table") << "nodocs" << false;
        QTest::newRow("good") << "good" << true;
        QTest::newRow("web url") << "web" << false;
        QTest::newRow("empty url") << "emptyurl" << false;
    }
    // A file that is not a usable search database is never reported ready, also not on a
    // repeated open of the same file.
    void openStates()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ready);
        // The rows "missing", "web" and "emptyurl" create nothing at this path. For "missing",
        // that absence is the case under test.
        QString path = m_dir.filePath("open-" + kind);
        // The file object closes at the end of its block, so the bytes are on disk before the
        // database is opened.
        if (kind == "garbage") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == "empty") {
            // Opening for writing is enough to create a file of zero bytes. SQLite accepts such a
            // file as a valid database without tables, so a successful SQLite open alone does not
            // prove that it is usable.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "nodocs") {
            // This file has codes but no documents. It is not ready, yet code queries still get
            // answers from it, which is why the search check below treats it like the good one.
            path = fixture("nodocs.sqlite", schemaFrom("-docs"));
        } else if (kind == "good") {
            path = m_full;
        }
        // A web address and an empty URL have no local file behind them; the remaining kinds use
        // the path chosen above.
        const QUrl url = kind == "web" ? QUrl("https://example.invalid/search.sqlite")
                                       : (kind == "emptyurl" ? QUrl() : QUrl::fromLocalFile(path));
        NavSearchDB db;
        // The first call meets the file fresh, and the next two meet whatever state the earlier
        // result left behind. The answer must not change between them.
        QCOMPARE(db.open(url), ready);
        QCOMPARE(db.open(url), ready);
        QCOMPARE(db.open(url), ready);
        // Searching after a failed open is allowed and has to give an empty list where there is
        // nothing to read.
        const auto hits = db.search("AB 12", std::nullopt, 10);
        // Only files with a codes table can answer code queries.
        QCOMPARE(!hits.isEmpty(), kind == "good" || kind == "nodocs");
        QVERIFY(db.allDocuments(10).isEmpty() != ready);
    }

    // Covers the calls that must return nothing: an instance that was never opened, a query of
    // white space only, and a limit of zero or less.
    void closedAndEmpty()
    {
        NavSearchDB closed;
        QVERIFY(closed.search("AB 12", std::nullopt, 10).isEmpty());
        QVERIFY(closed.allDocuments(10).isEmpty());
        QVERIFY(m_db.search(" \n\t ", std::nullopt, 10).isEmpty());
        QVERIFY(m_db.search("AB 12", std::nullopt, 0).isEmpty());
        // SQLite reads a negative LIMIT as no limit, so a negative value handed straight to SQL
        // would return every matching row instead of none.
        QVERIFY(m_db.search("AB 12", std::nullopt, -3).isEmpty());
        QCOMPARE(m_db.search("Twin", std::nullopt, 1).size(), 1);
    }

    // The scores show which stage produced a hit: 100 for an exact code, 90 for one that matches
    // only without its dots, 60 for a code that merely starts with the query, and negative values
    // for fuzzy matches. They are the values stored in the hit, not the rank, which adds type and
    // title bonuses on top.
    void stagePlan_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("top"); // expected first ids, in order
        QTest::addColumn<QList<double>>("scores"); // their stage scores
        QTest::newRow("exact code") << "AB 12" << QStringList { "r-ab12" } << QList<double> { 100 };
        QTest::newRow("exact survives full text")
            << "AB12" << QStringList { "r-ab12" } << QList<double> { 100 };
        // Without spaces the query becomes ABC12. That equals the code of r-abc12, worth 100, and
        // begins those of r-abc120 and r-abc121, worth 60 each.
        QTest::newRow("compact code and prefix")
            << "ab c 12" << QStringList { "r-abc12", "r-abc120", "r-abc121" }
            << QList<double> { 100, 60, 60 };
        QTest::newRow("dotted code exact") << "ab.f.12" << QStringList { "r-abf12" } << QList<double> { 100 };
        QTest::newRow("dots ignored via loose index")
            << "ABF12" << QStringList { "r-abf12" } << QList<double> { 90 };
        // XY12 and XY13 differ in one character, so the room is found only as a fuzzy match and
        // its score is negative.
        QTest::newRow("one edit code") << "XY12" << QStringList { "r-xy13" } << QList<double> { -78 };
        QTest::newRow("building by code") << "ml" << QStringList { "b-main" } << QList<double> { 170 };
        QTest::newRow("building by name")
            << "main library" << QStringList { "b-main" } << QList<double> { 170 };
        QTest::newRow("misspelt word") << "libary" << QStringList { "b-main" } << QList<double> { -64 };
        QTest::newRow("alias") << "Refectory" << QStringList { "c-nord" } << QList<double> { 10 };
        QTest::newRow("accent-free canteen")
            << "cafe nord" << QStringList { "c-nord" } << QList<double> { -70 };
        QTest::newRow("split compound")
            << "twindesk" << QStringList { "p-two", "p-one" } << QList<double> { -84, -84 };
        // In a LIKE pattern a bare percent sign matches any text and an underscore matches any one
        // character. Finding a single document in these two rows shows that both are searched for
        // as themselves.
        QTest::newRow("percent is literal") << "%" << QStringList { "p-pct" } << QList<double> { 0 };
        QTest::newRow("underscore is literal") << "_" << QStringList { "p-under" } << QList<double> { 0 };
    }
    void stagePlan()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, top);
        QFETCH(QList<double>, scores);
        const auto hits = m_db.search(query, std::nullopt, 40);
        // More hits than listed are allowed, because a query may match further documents after the
        // expected ones. Too few must stop the test here, since the loop below indexes hits by the
        // length of the expected list.
        QVERIFY2(hits.size() >= top.size(), qPrintable(ids(hits).join(",")));
        QCOMPARE(ids(hits.mid(0, top.size())), top);
        // A hit without a score turns into NaN, which differs from each expected number, so a
        // missing score fails instead of passing as 0.
        for (qsizetype i = 0; i < top.size(); ++i)
            QCOMPARE(hits[i].score.value_or(NAN), scores[i]);
        QCOMPARE(idSet(hits).size(), hits.size()); // no duplicates
        if (query == "%" || query == "_")
            QCOMPARE(hits.size(), 1);
    }

    // The one-letter query finds exactly the documents whose title or keys hold the letter,
    // of the home campus, in table order where their ranks tie.
    void oneLetterRunsLikeOnly()
    {
        // The limit of 40 has to stay above the number of matching fixture rows, otherwise the set
        // comparison below would fail on a cut list.
        const auto hits = m_db.search("e", std::nullopt, 40);
        QSet<QString> expected;
        for (const DocRow &r : fixtureDocs()) {
            const QString text = QString::fromUtf8(r.title) + u' ' + QString::fromUtf8(r.keys);
            // A document without a campus, or with an empty one, belongs to the home campus just
            // like one marked "tavrin".
            const bool home = !r.campus || QByteArray(r.campus) == "tavrin" || QByteArray(r.campus).isEmpty();
            if (home && text.contains(u'e', Qt::CaseInsensitive))
                expected.insert(r.id);
        }
        QCOMPARE(idSet(hits), expected);
        // Sorting ties by id would put p-one first, so this order shows that tied hits keep the
        // order in which they were gathered.
        QVERIFY(ids(hits).indexOf("p-two") < ids(hits).indexOf("p-one")); // equal rank: gathering order
        // The range excludes the other stages: fuzzy hits are below 0, code hits start at 60 and
        // building hits at 150. A hit without a score becomes -1 and fails too.
        for (const auto &h : hits)
            QVERIFY(h.score.value_or(-1) >= 0 && h.score.value_or(-1) <= 20); // document scores only
    }

    // The LIKE fallback finds exactly what the SQL scan "(title LIKE ? OR keys LIKE ?)" with the
    // campus clause finds, first `limit` rows in table order. One-letter queries run no other stage.
    void likeStageMatchesSql_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("limit");
        for (const char *letter : { "a", "E", "o", "1", "2", "k", "z", ".", "%", "_" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 all").arg(letter)))
                << QString::fromUtf8(letter) << 1000;
            QTest::newRow(qPrintable(QStringLiteral("%1 first 3").arg(letter)))
                << QString::fromUtf8(letter) << 3;
        }
        // SQLite's LIKE folds case for ASCII letters only. E and e find the same rows, but É and é
        // are different characters to it, and the search has to agree.
        QTest::newRow("non-ascii case kept") << QString::fromUtf8("É") << 1000;
        QTest::newRow("non-ascii") << QString::fromUtf8("é") << 1000;
    }
    void likeStageMatchesSql()
    {
        QFETCH(QString, letter);
        QFETCH(int, limit);
        // The expected ids come from a second, read-only connection to the file that m_db has
        // open, so SQLite itself decides what LIKE means.
        sqlite3 *raw = nullptr;
        QCOMPARE(
            sqlite3_open_v2(m_full.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw,
            "SELECT id FROM docs WHERE (title LIKE ?1 ESCAPE '\\' OR keys LIKE ?1 ESCAPE '\\') "
            "AND (campus = 'tavrin' OR campus IS NULL OR campus = '') LIMIT ?2",
            -1, &stmt, nullptr);
        // Each wildcard gets the backslash named in the ESCAPE clause: "%" becomes "\%" and the
        // whole pattern "%\%%". A backslash as the letter would need escaping as well, so a new
        // row with one requires a change here.
        QString escaped = letter;
        escaped.replace("%", "\\%").replace("_", "\\_");
        const QByteArray pattern = ("%" + escaped + "%").toUtf8();
        // The length is counted in bytes of UTF-8, where É takes two. SQLITE_TRANSIENT makes
        // SQLite copy the text.
        sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, limit);
        QSet<QString> expected;
        // The text SQLite returns is valid only until the next step, so each id is copied into a
        // QString at once.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            expected.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        // The statement has to go first, because sqlite3_close refuses to close a connection that
        // still has unfinalized statements.
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        // Compared as sets, since search() orders its hits by rank while the SQL returns them in
        // scan order.
        QCOMPARE(idSet(m_db.search(letter, std::nullopt, limit)), expected);
    }

    // The expected values show how the rank is built up. A room with no title match gains 15 (-78
    // becomes -63), while one whose title matches the query gains 215 (100 becomes 315), so the
    // exact match itself is worth 200.
    void rankValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("score"); // NaN: absent
        QTest::addColumn<QString>("query");
        QTest::addColumn<double>("northMetres"); // NaN: hit without coordinates; -1: no reference point
        QTest::addColumn<double>("expected");
        QTest::newRow("building exact title") << "building"
                                              << "Main Library" << 150.0 << "main library" << -1.0 << 380.0;
        QTest::newRow("room exact code") << "room"
                                         << "AB 12" << 100.0 << "ab12" << -1.0 << 315.0;
        QTest::newRow("canteen exact accents") << "canteen"
                                               << "Café Nord" << 0.0 << "cafe nord" << -1.0 << 226.0;
        QTest::newRow("canteen prefix") << "canteen"
                                        << "Café Nord" << 0.0 << "cafe" << -1.0 << 66.0;
        QTest::newRow("course") << "course"
                                << "Algebra" << 5.0 << "xyz" << -1.0 << 25.0;
        QTest::newRow("other type") << "lecture"
                                    << "X" << 0.0 << "y" << -1.0 << 10.0;
        QTest::newRow("absent score") << "poi"
                                      << "X" << double(NAN) << "y" << -1.0 << 20.0;
        // Against the 20 of a poi without a distance, 1 km costs 10 and 5 km costs 30, so the loss
        // is not proportional to the distance.
        QTest::newRow("1 km") << "poi"
                              << "X" << 0.0 << "y" << 1000.0 << 10.0;
        QTest::newRow("5 km loses 30") << "poi"
                                       << "X" << 0.0 << "y" << 5000.0 << -10.0;
        QTest::newRow("no coordinates") << "poi"
                                        << "X" << 0.0 << "y" << double(NAN) << 20.0;
        QTest::newRow("negative fuzzy") << "room"
                                        << "XY 13" << -78.0 << "xy12" << -1.0 << -63.0;
    }
    void rankValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(double, score);
        QFETCH(QString, query);
        QFETCH(double, northMetres);
        QFETCH(double, expected);
        SearchHitDTO hit;
        hit.type = type;
        hit.id = "id";
        hit.title = title;
        // The score stays unset for NaN. Its row expects 20, the same as a poi with score 0, so an
        // absent score counts as zero.
        if (!std::isnan(score))
            hit.score = score;
        std::optional<NavLonLat> ref;
        // Three cases share this number: a distance sets both the hit's position and the
        // reference, NaN sets only the reference, and -1 sets neither. Without both points there
        // is no distance penalty.
        if (!std::isnan(northMetres) && northMetres >= 0) {
            hit.lon = 8.0;
            // The hit lies due north, so the shrinking of longitude degrees with latitude plays no
            // part. At 111132 metres to a degree, 5000 m is about 0.045 degrees.
            hit.lat = 50.0 + northMetres / 111132.0;
            ref = NavLonLat { 8.0, 50.0 };
        } else if (std::isnan(northMetres)) {
            ref = NavLonLat { 8.0, 50.0 };
        }
        QVERIFY(std::abs(NavSearchDB::rank(hit, query, ref) - expected) < 1e-9);
    }

    void distanceOrdersTies()
    {
        // "Bike" matches two pois; the far one (5 km) drops below the shop at the reference.
        const auto withRef = m_db.search("Bike", NavLonLat { 8.0, 50.0 }, 40);
        // Distance lowers a hit's rank but does not filter, so the far poi stays in the list,
        // whereas the campus does remove hits.
        QVERIFY(find(withRef, "p-far"));
        QVERIFY(!find(withRef, "p-other")); // other campus
    }

    void fuzzyStage()
    {
        // A separate instance is needed because the counter must start at 0, and m_db may already
        // have built its code index in an earlier slot.
        NavSearchDB db;
        QVERIFY(db.open(QUrl::fromLocalFile(m_full)));
        db.search("library", std::nullopt, 40);
        QCOMPARE(db.codeIndexBuilds(), 0); // not code-like: no code index
        db.search("AB12", std::nullopt, 40);
        // The index is built at the first query that looks like a code and then reused, so the
        // next code query leaves the count at 1.
        QCOMPARE(db.codeIndexBuilds(), 1);
        db.search("XY12", std::nullopt, 40);
        QCOMPARE(db.codeIndexBuilds(), 1);
        QVERIFY(db.open(QUrl::fromLocalFile(m_full))); // same file: kept
        db.search("XY12", std::nullopt, 40);
        QCOMPARE(db.codeIndexBuilds(), 1);
        // This file has the same content under another name, so the rebuild comes from the change
        // of file. The counter runs on across files and reaches 2.
        const QString other = fixture("other.sqlite", Schema {});
        QVERIFY(db.open(QUrl::fromLocalFile(other)));
        db.search("XY12", std::nullopt, 40);
        QCOMPARE(db.codeIndexBuilds(), 2);

        // Seven letters give five overlapping pieces of three, each quoted so that the full-text
        // engine reads it as text and not as an operator.
        QCOMPARE(
            NavSearchDB::trigramMatchText("library"), "\"lib\" OR \"ibr\" OR \"bra\" OR \"rar\" OR \"ary\"");
        // The repeated word adds nothing, and "ab" is too short for a piece. When no word has
        // three letters the result is empty, as in the next check.
        QCOMPARE(NavSearchDB::trigramMatchText("lib lib ab"), "\"lib\"");
        QCOMPARE(NavSearchDB::trigramMatchText("ab c"), QString());
        QString pasted; // many distinct pieces: only the first 128 are asked for
        // Builds 26 times 10, so 260, different three-letter words of one piece each. The 128 that
        // are kept are joined by 127 operators.
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'j'; ++b)
                pasted += QString("x%1%2 ").arg(a).arg(b);
        QCOMPARE(NavSearchDB::trigramMatchText(pasted).count(" OR "), 127);
        QVERIFY(NavSearchDB::trigramMatchText(pasted).startsWith("\"xaa\" OR \"xab\""));
        // Quotes do not count as letters of a piece. If they did, x"y would be three characters
        // long and would put a stray quote into the match expression.
        QCOMPARE(NavSearchDB::trigramMatchText("x\"y OR\" z"), QString());
    }

    // Each row removes optional parts of the schema and states what a query still finds. The prior
    // adds to a score: "Main Library" gives 170 with it and 150 without, so this building's prior
    // is worth 20, which is also its whole score when "books" finds it as a plain document.
    void degradation_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("score"); // checked when found and not NaN
        QTest::newRow("prior: building 170") << ""
                                             << "Main Library"
                                             << "b-main" << true << 170.0;
        QTest::newRow("no prior: building 150") << "-prior"
                                                << "Main Library"
                                                << "b-main" << true << 150.0;
        QTest::newRow("no prior: document 0") << "-prior"
                                              << "Refectory"
                                              << "c-nord" << true << 0.0;
        QTest::newRow("campus filter") << ""
                                       << "Bike"
                                       << "p-other" << false << double(NAN);
        QTest::newRow("no campus: no filter") << "-campus"
                                              << "Bike"
                                              << "p-other" << true << double(NAN);
        QTest::newRow("no aliases: no alias") << "-aliases"
                                              << "Refectory"
                                              << "c-nord" << false << double(NAN);
        QTest::newRow("keys searched") << ""
                                       << "books"
                                       << "b-main" << true << 20.0;
        QTest::newRow("no keys: not searched") << "-keys"
                                               << "books"
                                               << "b-main" << false << double(NAN);
        QTest::newRow("no keys: LIKE on titles") << "-keys"
                                                 << "e"
                                                 << "p-one" << true << 0.0;
        QTest::newRow("no keys: fuzzy words") << "-keys"
                                              << "libary"
                                              << "b-main" << true << -64.0;
        QTest::newRow("no docs: codes answer") << "-docs"
                                               << "AB 12"
                                               << "r-ab12" << true << 100.0;
        QTest::newRow("no docs: fuzzy codes") << "-docs"
                                              << "XY12"
                                              << "r-xy13" << true << -78.0;
        // Without codes the room is still found through its title, but as an ordinary document
        // with score 0 instead of 100.
        QTest::newRow("no codes: full text") << "-codes"
                                             << "AB 12"
                                             << "r-ab12" << true << 0.0;
        QTest::newRow("no codes: no code fuzz") << "-codes"
                                                << "XY12"
                                                << "r-xy13" << false << double(NAN);
        QTest::newRow("nothing optional") << "-prior -campus -keys -aliases"
                                          << "main library"
                                          << "b-main" << true << 150.0;
    }
    void degradation()
    {
        QFETCH(QString, schema);
        QFETCH(QString, query);
        QFETCH(QString, id);
        QFETCH(bool, found);
        QFETCH(double, score);
        // The name is derived from the schema because fixture() reuses files by name: "-prior"
        // gives schema-prior.sqlite, shared by the rows with that schema. The copy is needed since
        // remove() changes the string in place.
        const QString name = "schema" + QString(schema).remove(u' ') + ".sqlite";
        NavSearchDB db;
        // Only a missing docs table makes open() report false; the other parts are optional. The
        // search below runs in either case.
        QCOMPARE(db.open(QUrl::fromLocalFile(fixture(name, schemaFrom(schema)))), !schema.contains("-docs"));
        const auto hits = db.search(query, std::nullopt, 40);
        const SearchHitDTO *hit = find(hits, id);
        QVERIFY2(bool(hit) == found, qPrintable(ids(hits).join(",")));
        // NaN in the table means that only the presence of the hit matters.
        if (hit && !std::isnan(score))
            QCOMPARE(hit->score.value_or(NAN), score);
    }

    // Rows without a required id only have to return normally and leave the database intact. They
    // include quotes and operators of SQL, full-text and LIKE syntax, broken Unicode, and inputs
    // of 10240 characters.
    void hostileQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("mustFind"); // empty: nothing required
        QTest::newRow("double quote") << "Main \"Library"
                                      << "b-main";
        QTest::newRow("single quote") << "Main' Library"
                                      << "";
        QTest::newRow("sql") << "'; DROP TABLE docs; --"
                             << "";
        QTest::newRow("fts operators") << "lib* OR NEAR(x y) AND title:main NOT ^a"
                                       << "";
        QTest::newRow("parentheses") << "((Library))"
                                     << "b-main";
        QTest::newRow("colon column filter") << "title:Library"
                                             << "";
        QTest::newRow("backslash") << "\\"
                                   << "";
        QTest::newRow("like wildcards") << "%_%"
                                        << "";
        // The length of 12 is passed because the conversion would otherwise stop at the NUL and
        // the query would be just "Main".
        QTest::newRow("nul") << QString::fromUtf16(u"Main\0Library", 12) << "";
        QTest::newRow("emoji") << QString::fromUtf8("👍🏽 Library") << "b-main";
        QTest::newRow("rtl mark") << QString::fromUtf8("\u200FLibrary") << "b-main";
        // Half of a surrogate pair is not valid UTF-16, so it has no proper UTF-8 form to hand to
        // SQLite.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "AB12"
                                        << "";
        QTest::newRow("10 kB words") << QString("library ").repeated(1280) << "";
        QTest::newRow("10 kB one word") << QString("x").repeated(10240) << "";
        QTest::newRow("10 kB code-like") << QString("ab12 ").repeated(2048) << "";
        QTest::newRow("digits only") << "1234567890"
                                     << "";
        // Eleven digits do not fit a 32-bit integer, while the ten digits of the row before still
        // do.
        QTest::newRow("int overflow like") << "99999999999"
                                           << "";
    }
    void hostileQueries()
    {
        QFETCH(QString, query);
        QFETCH(QString, mustFind);
        // The reference point makes the distance part of the ranking run on these queries too.
        const auto hits = m_db.search(query, NavLonLat { 8.0, 50.0 }, 40);
        QVERIFY(hits.size() <= 40);
        if (!mustFind.isEmpty())
            QVERIFY2(find(hits, mustFind), qPrintable(ids(hits).join(",")));
        // The database is unchanged and every stage still answers.
        QCOMPARE(m_db.search("AB 12", std::nullopt, 5).value(0).id, QString("r-ab12"));
        // Nine is the number of home rooms, buildings and canteens in the fixture, so adding such
        // a row there changes this value. A dropped or altered docs table would show up here.
        QCOMPARE(m_db.allDocuments(6000).size(), 9);
    }

    void allDocuments()
    {
        // The limit is far above the fixture size, so nothing is cut off and the full list can be
        // compared.
        const auto all = m_db.allDocuments(6000);
        QStringList expected;
        for (const DocRow &r : fixtureDocs()) {
            const QByteArray type(r.type);
            const bool home = !r.campus || QByteArray(r.campus) == "tavrin" || QByteArray(r.campus).isEmpty();
            // Of the document types only these three are listed. The ids are collected in fixture
            // order and compared as a list, so the order is checked as well.
            if (home && (type == "room" || type == "building" || type == "canteen"))
                expected.append(r.id);
        }
        QCOMPARE(ids(all), expected);
        QCOMPARE(m_db.allDocuments(2).size(), 2);
        QVERIFY(m_db.allDocuments(0).isEmpty());
        const SearchHitDTO *abf = find(all, "r-abf12");
        QVERIFY(abf && !abf->levelId); // empty level reads as absent
        QCOMPARE(find(all, "c-nord")->levelId, QString("QHV.AB.0"));
        // The listing gives a plain 0, although a search for "Refectory" returns this canteen with
        // score 10: the prior has no effect here.
        QCOMPARE(find(all, "c-nord")->score, 0.0);
    }

    // One instance serves several threads, one operation at a time.
    void concurrentCallers()
    {
        // Two threads look up an exact code and two a misspelt word, so different stages overlap
        // on the shared instance.
        std::vector<std::thread> threads;
        std::atomic<int> found { 0 };
        for (int t = 0; t < 4; ++t) {
            // The thread number is captured by value because the loop goes on changing it. Hits
            // are only counted here, since a failing QVERIFY would merely return from the lambda
            // and not end the test.
            threads.emplace_back([&, t] {
                for (int i = 0; i < 25; ++i) {
                    const auto hits = m_db.search(t % 2 ? "AB12" : "libary", std::nullopt, 10);
                    if (!hits.isEmpty())
                        ++found;
                }
            });
        }
        // Joining comes before reading the count, and also keeps the captured variables alive
        // until the last thread has finished.
        for (auto &th : threads)
            th.join();
        // Four threads with 25 searches each give 100, so a single empty result fails the test.
        QCOMPARE(found.load(), 100);
    }
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestNavSearchDB)
#include "tst_navsearchdb.moc"
