// SPDX-License-Identifier: MIT
#include "tools/guidereplay/replaycommand.h"

#include "guidance/routing/routeplanner.h"
#include "platform/tracerecords/tracereader.h"
#include "tools/guidereplay/guidereplay.h"
#include "tools/guidereplay/positionedwalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cmath>

namespace qvn {

namespace {

// Parses the command line, gathers the walk graph, the venue index and the walk, plans a route and
// replays the walk's fixes along it as JSON lines. run sets the order: the route query comes after
// venue and walk, because the walk supplies missing endpoints and level orders and the venue
// supplies level names. The argument parser and the loaders fail by returning nothing with the
// reason in an error string, which run prints before returning its exit code. With a bundle, the
// fixes come from PositionedWalk, whose parallel lists tell run which fixes to hold and which
// carry an error.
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
    // Empty parts are kept by the split, so "8.5,47.4,,R1" has four parts and gives room R1 with
    // no level. That text is accepted for --to but refused for --from, where roomAllowed is false
    // and three parts are the limit.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > (roomAllowed ? 4 : 3))
        return std::nullopt;
    bool okLon = false, okLat = false;
    Place place;
    place.lon = parts[0].trimmed().toDouble(&okLon);
    place.lat = parts[1].trimmed().toDouble(&okLat);
    if (!okLon || !okLat || !std::isfinite(place.lon) || !std::isfinite(place.lat))
        return std::nullopt;
    // The level stays absent when it is missing, blank or OUT. The comparison is case-sensitive:
    // "out" would be taken as a level id.
    if (parts.size() >= 3 && !parts[2].trimmed().isEmpty() && parts[2].trimmed() != QLatin1String("OUT"))
        place.level = parts[2].trimmed().toStdString();
    if (parts.size() == 4 && !parts[3].trimmed().isEmpty())
        place.room = parts[3].trimmed().toStdString();
    return place;
}

// What the command line asks for; the initial values hold when an option is left out. An empty
// graph or trace means it was not given, which parseArguments refuses, while an empty bundle or
// venue means the run goes without one.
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
    QString bundle; ///< localizer bundle folder: positions worked out by the positioning engine
    std::optional<QString> destinationName;
};

// Reads the arguments as option and value pairs and stops at the first problem, with the reason in
// error. A repeated option replaces its earlier value, except --avoid, whose ids accumulate.
// Whether the named files can be read is left to the loaders.
std::optional<Options> parseArguments(const QStringList &args, QString &error)
{
    Options options;
    bool noiseGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Tested before a value is fetched, since this flag takes none and would otherwise swallow
        // the next argument.
        if (arg == QLatin1String("--step-free")) {
            options.stepFree = true;
            continue;
        }
        // Nothing follows the last argument: a closing "--seed" is reported as needing a value, a
        // closing stray word as unexpected.
        if (i + 1 >= args.size()) {
            error = arg.startsWith(QLatin1String("--")) ? arg + QStringLiteral(" needs a value")
                                                        : QStringLiteral("unexpected ") + arg;
            return std::nullopt;
        }
        // Moves the index too, so the loop's own increment lands on the next option. The value may
        // begin with a dash, which lets a western longitude such as "-0.1,51.5" through.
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
            // Kept apart from the value because an explicit "--noise 3" equals the default, yet
            // must still be refused together with --bundle.
            noiseGiven = true;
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
        } else if (arg == QLatin1String("--bundle")) {
            options.bundle = value;
        } else if (arg == QLatin1String("--venue")) {
            options.venue = value;
        } else if (arg == QLatin1String("--dest-name")) {
            options.destinationName = value;
        } else if (arg == QLatin1String("--avoid")) {
            // Ids are trimmed after the split, so "a, b" gives a and b; the set folds repeats.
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
    if (noiseGiven && !options.bundle.isEmpty()) {
        // The engine's positions carry their own error; noise on top would hide it.
        error = QStringLiteral("--noise takes no effect with --bundle");
        return std::nullopt;
    }
    return options;
}

// Applies the same level rule as parsePlace, so an endpoint taken from the walk means the same as
// one typed in. The room stays unset, which makes the walk's last fix a destination without a
// room.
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

// The venue's index from DIR/index.json; without DIR an empty one, which names every level by
// the last part of its id.
std::optional<VenueIndex> loadVenue(const QString &dir, QString &error)
{
    // Having no folder is a success with an empty index, unlike a failed read, which returns
    // nothing and ends the run.
    if (dir.isEmpty())
        return VenueIndex();
    const QString indexPath = QDir(dir).filePath(QStringLiteral("index.json"));
    const auto bytes = readFile(indexPath, error);
    if (!bytes)
        return std::nullopt;
    auto index = decodeVenueIndex(*bytes);
    if (!index)
        error = indexPath + QStringLiteral(": not a venue index");
    return index;
}

// A beacon window without "truth": a recorded walk, which has no positions of its own.
bool hasWindowWithoutTruth(const QByteArray &ndjson)
{
    // Stops at the first such window; a "truth" that is missing or is not a JSON object counts as
    // absent. The answer does no more than add a hint to loadWalk's message once parsing has
    // failed.
    TraceReader reader(ndjson);
    while (reader.next()) {
        if (reader.type() == QLatin1String("beacons")
            && !reader.record().value(QLatin1String("truth")).isObject())
            return true;
    }
    return false;
}

// The fixes to replay and the level order the trace's header gives.
struct Walk
{
    QList<TraceFix> fixes;
    QHash<QString, int> orders;
    // Its fix list is copied into fixes unchanged. run looks up lift flags and errors here by the
    // index of a fix, so dropping or reordering entries in fixes would break the match.
    std::optional<PositionedWalk> positioned; ///< with --bundle: where the fixes came from
};

std::optional<Walk> loadWalk(const Options &options, QString &error)
{
    Walk walk;
    const bool folder = QFileInfo(options.trace).isDir();
    // A folder has no bytes of its own to read; the empty array keeps it from being taken for a
    // failed read and holds no header with level orders.
    const auto bytes = folder ? std::optional<QByteArray>(QByteArray()) : readFile(options.trace, error);
    if (!bytes)
        return std::nullopt;
    walk.orders = FixTrace::verticalOrders(*bytes);
    if (!options.bundle.isEmpty()) {
        // The positions the phone would have had: no noise on top of them.
        walk.positioned = PositionedWalk::load(options.bundle, options.trace, &error);
        if (!walk.positioned)
            return std::nullopt;
        walk.fixes = walk.positioned->fixes;
    } else {
        const auto fixes = folder ? std::nullopt : FixTrace::parse(*bytes, &error);
        if (!fixes) {
            // The right-hand side is built from the old error before the assignment replaces it,
            // so the parser's reason ends up behind the path. A folder never reached the parser
            // and gets its own reason.
            error = options.trace + QStringLiteral(": ")
                + (folder ? QStringLiteral("a folder of recorder chunks needs --bundle") : error);
            if (!folder && hasWindowWithoutTruth(*bytes))
                error += QStringLiteral(" (a walk without ground truth needs --bundle to be positioned)");
            return std::nullopt;
        }
        walk.fixes = FixTrace::withNoise(*fixes, options.noise, options.seed);
    }
    // Also catches a bundle run in which the engine published nothing.
    if (walk.fixes.isEmpty()) {
        error = options.trace + QStringLiteral(": no fixes");
        return std::nullopt;
    }
    return walk;
}

RouteQuery routeQuery(const Options &options, const Walk &walk, const VenueIndex &venue)
{
    // Without --from/--to the walk itself says where it starts and ends.
    const Place from = options.from.value_or(placeOf(walk.fixes.first()));
    // The argument of value_or is evaluated even when the option was given, so walk.fixes must not
    // be empty even with both --from and --to; loadWalk guarantees that. Without a bundle the
    // fixes already carry the noise, so a default endpoint depends on --noise and --seed.
    const Place to = options.to.value_or(placeOf(walk.fixes.last()));
    RouteQuery query;
    query.startLon = from.lon;
    query.startLat = from.lat;
    query.startLevel = from.level;
    query.destinationLon = to.lon;
    query.destinationLat = to.lat;
    query.destinationLevel = to.level;
    query.destinationRoom = to.room;
    query.stepFree = options.stepFree;
    query.vertical = options.vertical;
    query.avoid = options.avoid;
    // An empty --dest-name counts as absent, the same rule GuideReplay follows, so the route's
    // texts and the arrival text agree on the name.
    query.destinationName = options.destinationName && !options.destinationName->isEmpty()
        ? options.destinationName->toStdString()
        : std::string(GuideReplay::unnamedDestination);
    // Holds its own copy of the venue, as the callback below does of orders, so the returned query
    // does not depend on the lifetime of an argument or a local.
    query.levelName = [venue](const std::string &level) {
        return venue.levelName(QString::fromStdString(level)).toStdString();
    };
    // Up or down by the venue's level order, as the app reads it; else by the trace header's.
    QHash<QString, int> orders = walk.orders;
    // The two sources are never mixed: once a venue is given, the header's orders are dropped,
    // even for a level the venue does not list.
    if (!options.venue.isEmpty()) {
        orders.clear();
        for (const VenueIndex::Building &building : venue.buildings) {
            for (const VenueIndex::Level &level : building.levels)
                orders.insert(level.id, int(level.verticalOrder));
        }
    }
    // With no orders known the callback stays unset, instead of being a lookup that could never
    // find a level.
    if (!orders.isEmpty()) {
        query.verticalOrder = [orders](const std::string &level) -> std::optional<int> {
            const auto it = orders.constFind(QString::fromStdString(level));
            // An unlisted level yields no order rather than 0, which would pass for a real
            // position among the floors.
            return it == orders.constEnd() ? std::nullopt : std::optional<int>(*it);
        };
    }
    return query;
}

} // namespace

QString ReplayCommand::usage()
{
    return QStringLiteral(
        "usage: qvn-guide-replay --graph FILE [--from LON,LAT[,LEVEL]] [--to LON,LAT[,LEVEL[,ROOM]]]\n"
        "                        --trace FILE [--noise M] [--seed S] [--step-free]\n"
        "                        [--vertical any|stairs|lift] [--avoid ID,...]\n"
        "                        [--bundle DIR] [--venue DIR] [--dest-name TEXT]\n");
}

QString ReplayCommand::help()
{
    return usage() + QStringLiteral(R"(
Plans a route on a walk graph as the phone does, then replays a walk through the route progress
tracker and the guidance state machine, printing what guidance makes of every fix.

  --graph FILE        walk graph JSON (the venue's graph/tavrin.v2.json)
  --trace FILE        the walk, newline-delimited JSON: "fix" lines {"t","lon","lat","level",
                      "accuracy","source"} or a campus walk trace (its beacon windows' "truth"
                      is the fix); with --bundle also a folder of recorder chunks. "source"
                      ("gps", "ble", "fused") is where the fix came from and decides, as in the
                      app, when steps must be advanced by hand; without it a fix on a level is
                      a beacon fix and one without a satellite fix
  --from LON,LAT[,LEVEL]          route start (degrees; level id, empty or OUT outdoors);
                                  default: the trace's first fix
  --to LON,LAT[,LEVEL[,ROOM]]     destination, optionally in a room; default: the last fix
  --noise M           Gaussian noise in metres per axis added to every fix (default 3; 0 takes
                      the fixes as they stand; not with --bundle)
  --seed S            seed of that noise (default 1)
  --step-free         a route without stairs
  --vertical any|stairs|lift      which way to change floors (default any)
  --avoid ID,...      route edge ids to avoid ("campus:a~b")
  --bundle DIR        localizer bundle folder: the trace is a sensor walk (a campus walk trace,
                      with or without "truth", or a folder of qvn-record chunks) and the fixes
                      are what the positioning engine publishes for it, without added noise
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
  instruction  the banner's instruction as spoken: the next step's text ("In 20 m, Turn left"
               while a turn lies ahead; the last step's own text at the end), "Arrived at
               <name>" once arrived
  banner       the instruction as the banner writes it (without the distance)
  bannerM      metres the banner shows beside it (turns only); null otherwise
  notice       "You seem to be off the route. Reroute?", "Take the stairs|lift to floor <name>"
               (or "to the exit") before a floor change, else null
  positionNotice  the banner's position notice while steps must be advanced by hand ("Your
               position is rough here. Tap Next step after each instruction." and the others
               of the app), else null
  inLift       with --bundle: true for a beacon or fused position during a lift ride, which
               guidance ignores as the app does (absent otherwise)
  errorM       with --bundle and ground truth: metres from the fix to where the walker was
Summary: {"summary":true,"arrived","offRoutePrompts","timeToArrivalS" (from the first fix;
null without arrival),"fixes","routeM"}; with --bundle also "medianErrorM" and "p90ErrorM" of
the positions after the engine's 10 s warm-up, null for a walk without ground truth.
Exit status: 0 replayed, 1 unreadable input or no route, 2 bad arguments.
)");
}

// Each step that can fail comes before the first write to out, so a failed run leaves out empty
// and explains itself on err. Bad arguments alone print the usage and return 2; later failures
// return 1.
int ReplayCommand::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString error;
    const std::optional<Options> options = parseArguments(arguments, error);
    if (!options) {
        err << "qvn-guide-replay: " << error << "\n" << usage();
        return 2;
    }
    const auto graphBytes = readFile(options->graph, error);
    if (!graphBytes) {
        err << "qvn-guide-replay: " << error << "\n";
        return 1;
    }
    std::string graphError;
    const auto graph = NavGraph::fromJson(graphBytes->toStdString(), &graphError);
    if (!graph) {
        err << "qvn-guide-replay: " << options->graph << ": " << QString::fromStdString(graphError) << "\n";
        return 1;
    }
    const std::optional<VenueIndex> venue = loadVenue(options->venue, error);
    // The walk is tried just when the venue loaded, so error still holds the venue's reason and
    // the single check below covers both. It also means that venue has a value wherever walk has
    // one.
    const std::optional<Walk> walk = venue ? loadWalk(*options, error) : std::nullopt;
    if (!walk) {
        err << "qvn-guide-replay: " << error << "\n";
        return 1;
    }
    RoutePlanner::Failure failure = RoutePlanner::Failure::noRoute;
    const std::optional<RoutePlan> plan
        = RoutePlanner::plan(*graph, routeQuery(*options, *walk, *venue), &failure);
    if (!plan) {
        err << "qvn-guide-replay: " << RoutePlanner::failureText(failure) << "\n";
        return 1;
    }

    GuideReplay replay(plan->route, *venue, options->destinationName);
    for (qsizetype i = 0; i < walk->fixes.size(); ++i) {
        const bool ignored = walk->positioned && walk->positioned->duringLiftRide[i];
        // A held fix leaves guidance where it was but still gets its line, so the output has one
        // line per fix in walk order.
        QJsonObject line = ignored ? replay.hold(walk->fixes[i]) : replay.feed(walk->fixes[i]);
        // Rounds to 0.1 m: 2.34 becomes 23.4, then 23, then 2.3. Fixes without a known error get
        // no key.
        if (walk->positioned && walk->positioned->errorsM[i])
            line.insert(QStringLiteral("errorM"), std::round(*walk->positioned->errorsM[i] * 10) / 10);
        out << QJsonDocument(line).toJson(QJsonDocument::Compact) << "\n";
    }
    QJsonObject summary = replay.summary();
    if (const auto &positioned = walk->positioned) {
        // The positions' own error figures; a walk without ground truth has none.
        const auto figure = [&positioned](double metres) {
            // Without truth both figures are still at their initial 0, which would read as a
            // perfect result, so null is written instead. The two keys are absent altogether when
            // no bundle was used.
            return positioned->hasTruth ? QJsonValue(std::round(metres * 10) / 10)
                                        : QJsonValue(QJsonValue::Null);
        };
        summary.insert(QStringLiteral("medianErrorM"), figure(positioned->medianErrorM));
        summary.insert(QStringLiteral("p90ErrorM"), figure(positioned->p90ErrorM));
    }
    out << QJsonDocument(summary).toJson(QJsonDocument::Compact) << "\n";
    out.flush();
    return 0;
}

} // namespace qvn
