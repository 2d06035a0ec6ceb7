// SPDX-License-Identifier: MIT
// venue/search.sqlite: the place-search database of the sample campus, as the server builds it.
//
//  - "docs": FTS5 with the trigram tokenizer (full-text words and the fuzzy stage's 3-letter
//    pieces both match inside words); one document per building, searchable room, canteen and
//    named point of interest; columns id, type, title, subtitle, building, level_id, lon, lat,
//    prior (ranking boost), campus, keys (further words: names, use types, code spellings).
//  - "codes": one row per spelling of a room code ("HG E.04", "HGE.04", "HGE04").
//  - "aliases": folded other names of buildings and canteens → the text searched instead.
// Rooms are titled by their code (the search ranks a code typed exactly above everything).
#include "tools/campusgen/campuswriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <sqlite3.h>

namespace {

using namespace qvn::campus;

// A prepared statement that is finalized when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    void text(int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void textOrNull(int i, const QString &v)
    {
        if (v.isEmpty())
            sqlite3_bind_null(m_stmt, i);
        else
            text(i, v);
    }
    void real(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }
    bool run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Alias keys are compared with the query folded for case and accents.
QString foldAlias(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower().normalized(QString::NormalizationForm_D)) {
        if (!c.isMark())
            out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C).trimmed();
}

double priorOf(RoomKind kind)
{
    switch (kind) {
    case RoomKind::Lecture:
    case RoomKind::Library:
    case RoomKind::Canteen:
        return 1.0;
    case RoomKind::Study:
        return 0.5;
    case RoomKind::Toilet:
    case RoomKind::Other:
        return -0.5;
    default:
        return 0.0;
    }
}

struct Doc
{
    QString id, type, title, subtitle, building, levelId;
    double lon = 0, lat = 0, prior = 0;
    QString keys;
};

QString levelLabel(const CampusModel &model, const QString &levelId)
{
    const CampusLevel *level = model.level(levelId);
    return level ? level->longName : QString();
}

QStringList codeSpellings(const QString &code)
{
    QString compact = code;
    compact.remove(u' ');
    QString bare = compact;
    bare.remove(u'.');
    QStringList out { code };
    for (const QString &s : { compact, bare }) {
        if (!out.contains(s))
            out.append(s);
    }
    return out;
}

QList<Doc> documents(const CampusModel &model)
{
    QList<Doc> docs;
    for (const CampusBuilding &b : model.buildings()) {
        docs.append({ b.code, QStringLiteral("building"), b.name, b.address, b.code, QString(), b.center.lon,
            b.center.lat, 2.0, (b.aliases + QStringList { b.code }).join(u' ') });
    }
    for (const CampusRoom &r : model.rooms()) {
        if (!CampusModel::isSearchable(r))
            continue;
        const QString where = r.building + u' ' + levelLabel(model, r.levelId);
        if (r.kind == RoomKind::Canteen) {
            docs.append({ r.id, QStringLiteral("canteen"), r.name, QStringLiteral("Canteen · ") + where,
                r.building, r.levelId, r.center.lon, r.center.lat, priorOf(r.kind),
                QStringList { r.code, r.useType, r.canteenId }.join(u' ') });
            continue;
        }
        // "Study Room · Study room" says one thing twice: a name that only repeats the use drops.
        const bool plainName = r.name.isEmpty() || r.name.compare(r.useType, Qt::CaseInsensitive) == 0;
        const QString subtitle = plainName ? r.useType : r.name + QStringLiteral(" · ") + r.useType;
        docs.append({ r.id, QStringLiteral("room"), r.code.isEmpty() ? r.name : r.code, subtitle, r.building,
            r.levelId, r.center.lon, r.center.lat, priorOf(r.kind),
            (QStringList { r.name } + codeSpellings(r.code).mid(1)).join(u' ') });
    }
    for (const CampusPoi &p : model.pois()) {
        if (p.name.isEmpty())
            continue;
        const QString level = p.levelId == QLatin1String("OUT") ? QString() : p.levelId;
        docs.append({ p.id, QStringLiteral("poi"), p.name,
            p.building.isEmpty() ? QStringLiteral("Outdoors") : p.building, p.building, level, p.pos.lon,
            p.pos.lat, p.kind == QLatin1String("bus") ? 0.5 : 0.0, p.kind });
    }
    return docs;
}

bool fail(QString *error, const QString &what, sqlite3 *db)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
    return false;
}

bool fillDatabase(const CampusModel &model, sqlite3 *db, QString *error)
{
    const char *schema
        = "PRAGMA journal_mode=OFF;"
          "BEGIN;"
          "CREATE VIRTUAL TABLE docs USING fts5(id UNINDEXED, type UNINDEXED, title, subtitle, building, "
          "level_id UNINDEXED, lon UNINDEXED, lat UNINDEXED, prior UNINDEXED, campus UNINDEXED, keys, "
          "tokenize='trigram');"
          "CREATE TABLE codes(key TEXT NOT NULL, id TEXT NOT NULL, title TEXT, subtitle TEXT, building TEXT, "
          "level_id TEXT, lon REAL, lat REAL);"
          "CREATE INDEX codes_key ON codes(key COLLATE NOCASE);"
          "CREATE TABLE aliases(alias TEXT PRIMARY KEY, target TEXT NOT NULL);";
    if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(error, QStringLiteral("search schema"), db);

    Statement doc(db, "INSERT INTO docs VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    for (const Doc &d : documents(model)) {
        doc.text(1, d.id), doc.text(2, d.type), doc.text(3, d.title), doc.textOrNull(4, d.subtitle);
        doc.textOrNull(5, d.building), doc.text(6, d.levelId), doc.real(7, d.lon), doc.real(8, d.lat);
        doc.real(9, d.prior), doc.text(10, model.info().campusWord), doc.text(11, d.keys);
        if (!doc.run())
            return fail(error, QStringLiteral("search document"), db);
    }

    Statement code(db, "INSERT INTO codes VALUES(?,?,?,?,?,?,?,?)");
    for (const CampusRoom &r : model.rooms()) {
        if (!CampusModel::isSearchable(r) || r.code.isEmpty())
            continue;
        for (const QString &key : codeSpellings(r.code)) {
            code.text(1, key), code.text(2, r.id), code.text(3, r.code), code.textOrNull(4, r.name);
            code.text(5, r.building), code.text(6, r.levelId), code.real(7, r.center.lon),
                code.real(8, r.center.lat);
            if (!code.run())
                return fail(error, QStringLiteral("search code"), db);
        }
    }

    // Other names: building aliases, and each canteen's identifier spelled as words.
    std::map<QString, QString> aliases;
    for (const CampusBuilding &b : model.buildings()) {
        for (const QString &alias : b.aliases)
            aliases.emplace(foldAlias(alias), b.name);
    }
    for (const CampusRoom &r : model.rooms()) {
        if (r.kind == RoomKind::Canteen && !r.canteenId.isEmpty())
            aliases.emplace(foldAlias(QString(r.canteenId).replace(u'-', u' ')), r.name);
    }
    Statement alias(db, "INSERT INTO aliases VALUES(?,?)");
    for (const auto &[key, target] : aliases) {
        alias.text(1, key), alias.text(2, target);
        if (!alias.run())
            return fail(error, QStringLiteral("search alias"), db);
    }
    const char *finish = "INSERT INTO docs(docs) VALUES('optimize');"
                         "COMMIT;"
                         "VACUUM;";
    if (sqlite3_exec(db, finish, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(error, QStringLiteral("search finish"), db);
    return true;
}

bool writeSearchDatabase(const CampusModel &model, const QString &outDir, QString *error)
{
    // Built in a private temporary file, then handed over as bytes so the file in the output
    // directory is replaced in one step.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        if (error)
            *error = QStringLiteral("search: no temporary directory");
        return false;
    }
    const QString path = scratch.filePath(QStringLiteral("search.sqlite"));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        fail(error, QStringLiteral("search open"), db);
        sqlite3_close(db);
        return false;
    }
    const bool ok = fillDatabase(model, db, error);
    sqlite3_close(db);
    if (!ok)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("search: cannot read back ") + path;
        return false;
    }
    return writeCampusFile(outDir, QStringLiteral("venue/search.sqlite"), file.readAll(), error);
}

} // namespace

QVN_CAMPUS_WRITER("search", writeSearchDatabase)
