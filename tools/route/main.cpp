// SPDX-License-Identifier: MIT
// qvn-route: plans one route on a walk graph file in the order the navigation model uses
// (snap, access tiers with the reachability test first, room fallback) and prints
//   {"route": <RouteDTO>, "cost": <seconds>, "tier": N, "expanded": N}
// or {"error": "<text>"} with exit code 1.
//
//   qvn-route --graph FILE --from LON,LAT,LEVEL --to LON,LAT,LEVEL[,ROOM]
//             [--step-free] [--vertical any|stairs|lift] [--avoid ID,ID...] [--name TEXT]
//
// An empty LEVEL means no level (outdoors or unknown). The route is written with the app's
// REST record codec (the wire form of the server's route answer).
#include "core/types/routerecords.h"
#include "guidance/routing/navgraph.h"
#include "guidance/routing/routeplanner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cmath>
#include <cstdio>

using namespace qvn;

namespace {

// Turns the command-line text into one RouteQuery, runs the planner once and writes one line of
// compact JSON to stdout. main checks the options and both points before it opens the graph file,
// so a bad argument is reported without any file being read. Errors go to stdout in the same form
// as a result, so a caller parses one stream and tells the two apart by the exit code.
int fail(const QString &text)
{
    const QJsonObject error { { QStringLiteral("error"), text } };
    std::fputs(QJsonDocument(error).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    return 1;
}

// One parsed --from or --to value. parsePoint leaves level and room without a value when their
// part is empty, so neither holds an empty string.
struct Point
{
    double lon = 0;
    double lat = 0;
    std::optional<std::string> level;
    std::optional<std::string> room;
};

// "LON,LAT,LEVEL[,ROOM]"; a room only where allowed.
std::optional<Point> parsePoint(const QString &text, bool allowRoom, QString *why)
{
    // split keeps empty parts, so "8.5,47.3," has three and passes as a point without a level,
    // while "8.5,47.3" has two and is rejected.
    const QStringList parts = text.split(u',');
    if (parts.size() < 3 || parts.size() > (allowRoom ? 4 : 3)) {
        *why = QStringLiteral("expected LON,LAT,LEVEL%1, got \"%2\"").arg(allowRoom ? ",ROOM" : "", text);
        return std::nullopt;
    }
    bool okLon = false, okLat = false;
    Point p;
    p.lon = parts[0].trimmed().toDouble(&okLon);
    p.lat = parts[1].trimmed().toDouble(&okLat);
    if (!okLon || !okLat || !(std::abs(p.lon) <= 180) || !(std::abs(p.lat) <= 90)) {
        *why = QStringLiteral("bad coordinates in \"%1\"").arg(text);
        return std::nullopt;
    }
    if (!parts[2].isEmpty())
        p.level = parts[2].toStdString();
    if (parts.size() == 4 && !parts[3].isEmpty())
        p.room = parts[3].toStdString();
    return p;
}

// The navigation model's fallback level name: the last non-empty part of the id.
std::string levelName(const std::string &level)
{
    // "a.b." gives "b". An empty text, or one made only of dots, leaves no parts and is returned
    // unchanged.
    const QStringList parts = QString::fromStdString(level).split(u'.', Qt::SkipEmptyParts);
    return parts.isEmpty() ? level : parts.last().toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plans a route on a walk graph and prints it as JSON."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("graph"), QStringLiteral("Walk graph JSON file."), QStringLiteral("file") });
    parser.addOption(
        { QStringLiteral("from"), QStringLiteral("Start: LON,LAT,LEVEL."), QStringLiteral("point") });
    parser.addOption({ QStringLiteral("to"), QStringLiteral("Destination: LON,LAT,LEVEL[,ROOM]."),
        QStringLiteral("point") });
    parser.addOption({ QStringLiteral("step-free"), QStringLiteral("No stairs or outdoor steps.") });
    parser.addOption({ QStringLiteral("vertical"), QStringLiteral("any, stairs or lift."),
        QStringLiteral("preference"), QStringLiteral("any") });
    parser.addOption({ QStringLiteral("avoid"), QStringLiteral("Route edge identifiers to avoid."),
        QStringLiteral("ids") });
    parser.addOption({ QStringLiteral("name"), QStringLiteral("Destination name for the arrival step."),
        QStringLiteral("text") });
    // parse reports a bad option to the caller, where process would print its own text and exit.
    // That keeps the error in JSON, and it is why help is handled by hand below.
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    // This comes before the check for required options so that --help works alone. showHelp ends
    // the process and does not return.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // isSet tells only that an option was given: an empty --from passes here and is rejected by
    // parsePoint.
    for (const char *required : { "graph", "from", "to" })
        if (!parser.isSet(QLatin1String(required)))
            return fail(QStringLiteral("--%1 is required").arg(QLatin1String(required)));

    QString why;
    const auto from = parsePoint(parser.value(QStringLiteral("from")), false, &why);
    if (!from)
        return fail(QStringLiteral("--from: ") + why);
    const auto to = parsePoint(parser.value(QStringLiteral("to")), true, &why);
    if (!to)
        return fail(QStringLiteral("--to: ") + why);
    // Without --vertical the parser supplies its default "any", so this check covers both cases.
    const auto vertical = verticalFromText(parser.value(QStringLiteral("vertical")).toStdString());
    if (!vertical)
        return fail(QStringLiteral("--vertical must be any, stairs or lift"));

    QFile file(parser.value(QStringLiteral("graph")));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = file.readAll();
    std::string loadError;
    // The view points into bytes without copying, so bytes must stay alive and unchanged during
    // the call.
    const auto graph
        = NavGraph::fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), &loadError);
    if (!graph)
        return fail(QStringLiteral("walk graph not usable: ") + QString::fromStdString(loadError));

    RouteQuery query;
    query.startLon = from->lon;
    query.startLat = from->lat;
    query.startLevel = from->level;
    query.destinationLon = to->lon;
    query.destinationLat = to->lat;
    query.destinationLevel = to->level;
    query.destinationRoom = to->room;
    // A given --name wins, even an empty one. Otherwise "8.5,47.3,L1,R2" is named "R2", and a
    // destination without a room gets the fixed words.
    query.destinationName = parser.isSet(QStringLiteral("name"))
        ? parser.value(QStringLiteral("name")).toStdString()
        : to->room.value_or("your destination");
    query.stepFree = parser.isSet(QStringLiteral("step-free"));
    query.vertical = *vertical;
    // Without --avoid the value is empty and splits into no parts, so the set stays empty; "A,,B"
    // adds just A and B.
    for (const QString &id : parser.value(QStringLiteral("avoid")).split(u',', Qt::SkipEmptyParts))
        query.avoid.insert(id.toStdString());
    query.levelName = levelName;

    RoutePlanner::Failure failure {};
    const auto plan = RoutePlanner::plan(*graph, query, &failure);
    if (!plan)
        return fail(QString::fromLatin1(RoutePlanner::failureText(failure)));

    // QJsonObject keeps its keys sorted, so the output reads cost, expanded, route, tier whatever
    // the order of these inserts.
    QJsonObject out;
    out.insert(QStringLiteral("route"), encodeJson(plan->route));
    out.insert(QStringLiteral("cost"), plan->result.cost);
    out.insert(QStringLiteral("tier"), plan->tier);
    out.insert(QStringLiteral("expanded"), plan->result.expanded);
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    return 0;
}
