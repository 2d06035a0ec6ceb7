// SPDX-License-Identifier: MIT
// qvn-search: runs one place search and prints the ranked hits, one JSON object per line.
//   qvn-search --db FILE [--ref LON,LAT] [--limit N] "QUERY"
#include "venue/search/navsearchdb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>

using namespace qvn;

namespace {

// Runs a single search from the command line and writes each hit to stdout in the order the
// database returns it. Arguments are checked one after another before the database is opened, and
// the first bad one ends the program. Messages go to stderr through this stream, so stdout can be
// piped on as pure JSON lines. main returns 2 for wrong arguments, 1 for a missing database file
// and 0 otherwise, even without hits.
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// `ok` is true only together with a value, so the caller can tell a refused text from an option
// that was not given. Longitude comes first: "8.5,47.4" is read as lon 8.5, lat 47.4, and spaces
// around either number are allowed.
std::optional<NavLonLat> parseRef(const QString &text, bool *ok)
{
    const QStringList parts = text.split(u',');
    *ok = false;
    if (parts.size() != 2)
        return std::nullopt;
    bool lonOk = false, latOk = false;
    const double lon = parts[0].trimmed().toDouble(&lonOk);
    const double lat = parts[1].trimmed().toDouble(&latOk);
    if (!lonOk || !latOk || !std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180
        || std::abs(lat) > 90)
        return std::nullopt;
    *ok = true;
    return NavLonLat { lon, lat };
}

// An absent value becomes JSON null, so every output line has the same keys.
QJsonValue optional(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

QJsonValue optional(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvn-search"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Place search over a search database; prints the ranked hits "
                       "as JSON lines with their stage scores."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("db"), QStringLiteral("Search database file (search.sqlite)."),
        QStringLiteral("file") });
    parser.addOption(
        { QStringLiteral("ref"), QStringLiteral("Reference point in degrees."), QStringLiteral("lon,lat") });
    parser.addOption(
        { QStringLiteral("limit"), QStringLiteral("Most hits to print (default 40)."), QStringLiteral("n") });
    parser.addPositionalArgument(QStringLiteral("query"), QStringLiteral("The search text."));
    // Ends the program itself for --help and for unknown options.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // Exactly one query is accepted, so a text with spaces has to be quoted in the shell.
    if (!parser.isSet(QStringLiteral("db")) || args.size() != 1) {
        err() << "usage: qvn-search --db FILE [--ref LON,LAT] [--limit N] \"QUERY\"" << Qt::endl;
        return 2;
    }
    std::optional<NavLonLat> ref;
    if (parser.isSet(QStringLiteral("ref"))) {
        bool ok = false;
        ref = parseRef(parser.value(QStringLiteral("ref")), &ok);
        if (!ok) {
            err() << "qvn-search: --ref must be LON,LAT in degrees" << Qt::endl;
            return 2;
        }
    }
    int limit = 40;
    if (parser.isSet(QStringLiteral("limit"))) {
        bool ok = false;
        limit = parser.value(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 0) {
            err() << "qvn-search: --limit must be a whole number from 0" << Qt::endl;
            return 2;
        }
    }
    const QString file = parser.value(QStringLiteral("db"));
    if (!QFileInfo(file).isFile()) {
        err() << "qvn-search: no such file: " << file << Qt::endl;
        return 1;
    }

    NavSearchDB db;
    // A false result is only reported; the search below still runs. The path is made absolute
    // first so that the file URL is complete for a relative argument too.
    if (!db.open(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())))
        err() << "qvn-search: " << file << " has no documents table; only room codes can be found"
              << Qt::endl;

    QTextStream out(stdout);
    for (const SearchHitDTO &hit : db.search(args.first(), ref, limit)) {
        // QJsonObject sorts its keys, so a printed line starts with "building", not with "type".
        const QJsonObject line {
            { QStringLiteral("type"), hit.type },
            { QStringLiteral("id"), hit.id },
            { QStringLiteral("title"), hit.title },
            { QStringLiteral("subtitle"), optional(hit.subtitle) },
            { QStringLiteral("building"), optional(hit.building) },
            { QStringLiteral("levelId"), optional(hit.levelId) },
            { QStringLiteral("lon"), optional(hit.lon) },
            { QStringLiteral("lat"), optional(hit.lat) },
            { QStringLiteral("score"), optional(hit.score) },
        };
        // Compact JSON escapes line breaks inside titles, which keeps each hit on one line.
        out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
    }
    return 0;
}
