// SPDX-License-Identifier: MIT
#include "tools/guidereplay/replaycommand.h"

#include "guidance/routing/routeplanner.h"
#include "tools/guidereplay/guidereplay.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <cmath>

namespace qvn {

namespace {

struct Place
{
    double lon = 0;
    double lat = 0;
    std::optional<std::string> level;
    std::optional<std::string> room;
};

// "lon,lat[,level[,room]]"; an empty or "OUT" level means outdoors.
std::optional<Place> parsePlace(const QString &text, bool roomAllowed)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > (roomAllowed ? 4 : 3))
        return std::nullopt;
    bool okLon = false, okLat = false;
    Place place;
    place.lon = parts[0].trimmed().toDouble(&okLon);
    place.lat = parts[1].trimmed().toDouble(&okLat);
    if (!okLon || !okLat || !std::isfinite(place.lon) || !std::isfinite(place.lat))
        return std::nullopt;
    if (parts.size() >= 3 && !parts[2].trimmed().isEmpty() && parts[2].trimmed() != QLatin1String("OUT"))
        place.level = parts[2].trimmed().toStdString();
    if (parts.size() == 4 && !parts[3].trimmed().isEmpty())
        place.room = parts[3].trimmed().toStdString();
    return place;
}

struct Options
{
    QString graph;
    QString trace;
    std::optional<Place> from; ///< absent: the trace's first fix
    std::optional<Place> to; ///< absent: the trace's last fix
    double noise = 3;
    quint64 seed = 1;
    bool stepFree = false;
    NavGraph::Vertical vertical = NavGraph::Vertical::any;
    std::set<std::string> avoid;
    QString venue; ///< folder holding the venue's index.json; empty: none
    std::optional<QString> destinationName;
};

std::optional<Options> parseArguments(const QStringList &args, QString &error)
{
    Options options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--step-free")) {
            options.stepFree = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg.startsWith(QLatin1String("--")) ? arg + QStringLiteral(" needs a value")
                                                        : QStringLiteral("unexpected ") + arg;
            return std::nullopt;
        }
        const QString value = args[++i];
        bool ok = true;
        if (arg == QLatin1String("--graph")) {
            options.graph = value;
        } else if (arg == QLatin1String("--trace")) {
            options.trace = value;
        } else if (arg == QLatin1String("--from")) {
            options.from = parsePlace(value, false);
            ok = options.from.has_value();
        } else if (arg == QLatin1String("--to")) {
            options.to = parsePlace(value, true);
            ok = options.to.has_value();
        } else if (arg == QLatin1String("--noise")) {
            options.noise = value.toDouble(&ok);
            ok = ok && std::isfinite(options.noise) && options.noise >= 0;
        } else if (arg == QLatin1String("--seed")) {
            options.seed = value.toULongLong(&ok);
        } else if (arg == QLatin1String("--vertical")) {
            if (value == QLatin1String("any"))
                options.vertical = NavGraph::Vertical::any;
            else if (value == QLatin1String("stairs"))
                options.vertical = NavGraph::Vertical::stairs;
            else if (value == QLatin1String("lift"))
                options.vertical = NavGraph::Vertical::lift;
            else
                ok = false;
        } else if (arg == QLatin1String("--venue")) {
            options.venue = value;
        } else if (arg == QLatin1String("--dest-name")) {
            options.destinationName = value;
        } else if (arg == QLatin1String("--avoid")) {
            for (const QString &id : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.avoid.insert(id.trimmed().toStdString());
        } else {
            error = QStringLiteral("unknown option ") + arg;
            return std::nullopt;
        }
        if (!ok) {
            error = QStringLiteral("bad value for %1: %2").arg(arg, value);
            return std::nullopt;
        }
    }
    if (options.graph.isEmpty() || options.trace.isEmpty()) {
        error = QStringLiteral("--graph and --trace are required");
        return std::nullopt;
    }
    return options;
}

Place placeOf(const TraceFix &fix)
{
    Place place;
    place.lon = fix.lon;
    place.lat = fix.lat;
    if (fix.level && !fix.level->isEmpty() && *fix.level != QLatin1String("OUT"))
        place.level = fix.level->toStdString();
    return place;
}

std::optional<QByteArray> readFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

QString ReplayCommand::usage()
{
    return QStringLiteral(
        "usage: qvn-guide-replay --graph FILE [--from LON,LAT[,LEVEL]] [--to LON,LAT[,LEVEL[,ROOM]]]\n"
        "                        --trace FILE [--noise M] [--seed S] [--step-free]\n"
        "                        [--vertical any|stairs|lift] [--avoid ID,...]\n"
        "                        [--venue DIR] [--dest-name TEXT]\n");
}

QString ReplayCommand::help()
{
    return usage() + QStringLiteral(R"(
Plans a route on a walk graph as the phone does, then replays a walk through the route progress
tracker and the guidance state machine, printing what guidance makes of every fix.

  --graph FILE        walk graph JSON (the venue's graph/tavrin.v2.json)
  --trace FILE        the walk, newline-delimited JSON: "fix" lines {"t","lon","lat","level",
                      "accuracy"} or a campus walk trace (its beacon windows' "truth" is the fix)
  --from LON,LAT[,LEVEL]          route start (degrees; level id, empty or OUT outdoors);
                                  default: the trace's first fix
  --to LON,LAT[,LEVEL[,ROOM]]     destination, optionally in a room; default: the last fix
  --noise M           Gaussian noise in metres per axis added to every fix (default 3; 0 takes
                      the fixes as they stand)
  --seed S            seed of that noise (default 1)
  --step-free         a route without stairs
  --vertical any|stairs|lift      which way to change floors (default any)
  --avoid ID,...      route edge ids to avoid ("campus:a~b")
  --venue DIR         venue folder with index.json: levels are named, and ordered up or down,
                      as the app does; without it a level is named by the last part of its id
                      ("QHV.HG.U1" -> "U1") and ordered by the trace header's levels
  --dest-name TEXT    the destination's name: "Arrive at TEXT", "Arrived at TEXT" (default
                      "your destination")
  --help              this text

Output: one JSON line per fix, then one summary line.
  t            the fix's time, seconds since 1970
  s            metres along the route (0.1 m)
  remainingM   metres of route left (0.1 m)
  step         index of the current step
  state        guiding, floorChange, offRoute or arrived
  level        id of the route's level at s; null outdoors
  offRouteM    metres from the fix to the route; null when nothing matched
  frozen       true when the fix was too vague to follow (absent otherwise)
  instruction  the next step's text ("In 20 m, Turn left" while a turn lies ahead; the last
               step's own text at the end), "Arrived at <name>" once arrived
  notice       "You seem to be off the route. Reroute?", "Take the stairs|lift to floor <name>"
               (or "to the exit") before a floor change, else null
Summary: {"summary":true,"arrived","offRoutePrompts","timeToArrivalS" (from the first fix;
null without arrival),"fixes","routeM"}.
Exit status: 0 replayed, 1 unreadable input or no route, 2 bad arguments.
)");
}

int ReplayCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<Options> options = parseArguments(arguments, error);
    if (!options) {
        err << "qvn-guide-replay: " << error << "\n" << usage();
        return 2;
    }
    const auto graphBytes = readFile(options->graph, error);
    const auto traceBytes = graphBytes ? readFile(options->trace, error) : std::nullopt;
    if (!graphBytes || !traceBytes) {
        err << "qvn-guide-replay: " << error << "\n";
        return 1;
    }
    std::string graphError;
    const auto graph = NavGraph::fromJson(graphBytes->toStdString(), &graphError);
    if (!graph) {
        err << "qvn-guide-replay: " << options->graph << ": " << QString::fromStdString(graphError) << "\n";
        return 1;
    }
    VenueIndex venue;
    if (!options->venue.isEmpty()) {
        const QString indexPath = QDir(options->venue).filePath(QStringLiteral("index.json"));
        const auto indexBytes = readFile(indexPath, error);
        const auto decoded = indexBytes ? decodeVenueIndex(*indexBytes) : std::nullopt;
        if (!decoded) {
            err << "qvn-guide-replay: "
                << (indexBytes ? indexPath + QStringLiteral(": not a venue index") : error) << "\n";
            return 1;
        }
        venue = *decoded;
    }
    const auto fixes = FixTrace::parse(*traceBytes, &error);
    if (!fixes) {
        err << "qvn-guide-replay: " << options->trace << ": " << error << "\n";
        return 1;
    }

    if (fixes->isEmpty()) {
        err << "qvn-guide-replay: " << options->trace << ": no fixes\n";
        return 1;
    }
    // Without --from/--to the walk itself says where it starts and ends.
    const Place from = options->from.value_or(placeOf(fixes->first()));
    const Place to = options->to.value_or(placeOf(fixes->last()));
    RouteQuery query;
    query.startLon = from.lon;
    query.startLat = from.lat;
    query.startLevel = from.level;
    query.destinationLon = to.lon;
    query.destinationLat = to.lat;
    query.destinationLevel = to.level;
    query.destinationRoom = to.room;
    query.stepFree = options->stepFree;
    query.vertical = options->vertical;
    query.avoid = options->avoid;
    if (options->destinationName && !options->destinationName->isEmpty())
        query.destinationName = options->destinationName->toStdString();
    else
        query.destinationName = GuideReplay::unnamedDestination;
    query.levelName = [venue](const std::string &level) {
        return venue.levelName(QString::fromStdString(level)).toStdString();
    };
    // Up or down by the venue's level order, as the app reads it; else by the trace header's.
    QHash<QString, int> orders;
    for (const VenueIndex::Building &building : venue.buildings) {
        for (const VenueIndex::Level &level : building.levels)
            orders.insert(level.id, int(level.verticalOrder));
    }
    if (options->venue.isEmpty())
        orders = FixTrace::verticalOrders(*traceBytes);
    if (!orders.isEmpty()) {
        query.verticalOrder = [orders](const std::string &level) -> std::optional<int> {
            const auto it = orders.constFind(QString::fromStdString(level));
            return it == orders.constEnd() ? std::nullopt : std::optional<int>(*it);
        };
    }
    RoutePlanner::Failure failure = RoutePlanner::Failure::noRoute;
    const std::optional<RoutePlan> plan = RoutePlanner::plan(*graph, query, &failure);
    if (!plan) {
        err << "qvn-guide-replay: " << RoutePlanner::failureText(failure) << "\n";
        return 1;
    }

    GuideReplay replay(plan->route, venue, options->destinationName);
    for (const TraceFix &fix : FixTrace::withNoise(*fixes, options->noise, options->seed))
        out << QJsonDocument(replay.feed(fix)).toJson(QJsonDocument::Compact) << "\n";
    out << QJsonDocument(replay.summary()).toJson(QJsonDocument::Compact) << "\n";
    out.flush();
    return 0;
}

} // namespace qvn
