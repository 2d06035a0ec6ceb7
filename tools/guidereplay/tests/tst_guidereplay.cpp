// SPDX-License-Identifier: MIT
#include "guidance/fixtrace.h"
#include "navigate/guiderules.h"
#include "tools/guidereplay/guidereplay.h"
#include "tools/guidereplay/replaycommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace qvn;

namespace {

// Exercises the guidance replay in process, from trace text to exit code, JSON output lines and
// error text. The helpers describe a small graph and a walk over it in the same metre coordinates,
// so route and fixes line up without fixture files. Most tests hand such a walk to runReplay,
// which writes both inputs to a temporary directory, calls ReplayCommand::run and parses what it
// printed: one line per fix, then a summary as the last line. Others call FixTrace or GuideReplay
// directly. The tests keep no state between them, so they can run in any order.
constexpr double lon0 = 11.0;
constexpr double lat0 = 48.0;
const QString level = QStringLiteral("tavrin.A.1");

// Turns metres east and north of the origin into a [longitude, latitude] pair. The cosine is taken
// at lat0 for each point, which keeps the mapping linear: at 48° a degree of longitude is about
// 74,488 m, so x = 60 adds about 0.000806°.
QJsonArray lonLat(double x, double y)
{
    const double cosLat = std::cos(lat0 * std::numbers::pi / 180.0);
    return { lon0 + x / (cosLat * 111320.0), lat0 + y / 111132.0 };
}

// An L-shaped corridor: 60 m east, then 40 m north, nodes every 10 m.
QByteArray graphJson()
{
    QJsonArray nodes, edges;
    QList<std::pair<double, double>> points;
    for (int x = 0; x <= 60; x += 10)
        points.append({ x, 0 });
    // Starts at 10 because the corner (60, 0) is already in the list; a second copy would add a
    // zero-length edge. The result is 11 nodes and 10 edges, 100 m in all.
    for (int y = 10; y <= 40; y += 10)
        points.append({ 60, y });
    for (int i = 0; i < points.size(); ++i) {
        const QJsonArray c = lonLat(points[i].first, points[i].second);
        nodes.append(QJsonArray { QString("n%1").arg(i), c[0], c[1], level });
        if (i > 0)
            edges.append(QJsonArray {
                QString("n%1").arg(i - 1), QString("n%1").arg(i), QJsonValue(), "corridor", true });
    }
    return QJsonDocument(QJsonObject { { "schema", 2 }, { "nodes", nodes }, { "edges", edges } }).toJson();
}

// Fix lines along the L at 1.2 m/s; `detour` walks 30 m south at x = 30 and back.
QByteArray walkTrace(bool detour)
{
    QList<std::pair<double, double>> path;
    // Gives 84 samples, the last near s = 99.6. Up to 60 the distance is the x coordinate, beyond
    // that the surplus is y, so s = 72 lies at (60, 12).
    for (double s = 0; s <= 100; s += 1.2) {
        path.append(s <= 60 ? std::pair { s, 0.0 } : std::pair { 60.0, s - 60 });
        // The window is as wide as one step, so a single sample near x = 30 triggers the detour
        // even though s gathers rounding errors.
        if (detour && s >= 30 && s < 31.2) {
            for (double y = -1.2; y >= -30; y -= 1.2)
                path.append({ s, y });
            // Ten fixes at one per second keep the walker 30 m away from the corridor for a while
            // before the way back.
            for (int wait = 0; wait < 10; ++wait)
                path.append({ s, -30 });
            for (double y = -30; y <= 0; y += 1.2)
                path.append({ s, y });
        }
    }
    // The samples stop 0.4 m short of the end, so these fixes put the walker on the destination
    // itself and hold it there. The plain walk then has 89 fixes.
    for (int i = 0; i < 5; ++i)
        path.append({ 60, 40 });
    QByteArray out = R"({"type":"header","format":"qvn-trace","version":1})"
                     "\n";
    double t = 1767225600;
    for (const auto &[x, y] : path) {
        const QJsonArray c = lonLat(x, y);
        QJsonObject fix { { "type", "fix" }, { "t", t }, { "lon", c[0] }, { "lat", c[1] }, { "level", level },
            { "accuracy", 5 } };
        // The compact form matters beyond size: the trace is read line by line, and
        // bannerAndPositionNotice edits the text "accuracy":5, which has no space after the colon.
        out += QJsonDocument(fix).toJson(QJsonDocument::Compact) + "\n";
        t += 1;
    }
    return out;
}

// What one in-process run left behind. A line that is not a JSON object shows up in lines as an
// empty object, so a garbled line surfaces as missing keys.
struct Run
{
    int code = 0;
    QList<QJsonObject> lines;
    QString err;
};

// Runs the command on the L-shaped graph and the given trace. The temporary directory lives until
// the return, so both files exist for the whole run and are gone afterwards.
Run runReplay(const QByteArray &trace, const QStringList &extra, bool withEnds = true)
{
    QTemporaryDir dir;
    QFile graph(dir.filePath("graph.json"));
    graph.open(QIODevice::WriteOnly);
    graph.write(graphJson());
    // Closing writes out the buffered bytes; the command opens the file by name and would
    // otherwise find it empty or cut short.
    graph.close();
    QFile traceFile(dir.filePath("walk.ndjson"));
    traceFile.open(QIODevice::WriteOnly);
    traceFile.write(trace);
    traceFile.close();
    const QJsonArray from = lonLat(0, 0), to = lonLat(60, 40);
    // Twelve significant digits keep the ends exact. With six, the latitude 48.00035993 of the
    // destination would become 48.0004, more than 4 m off.
    QStringList args { "--graph", graph.fileName(), "--trace", traceFile.fileName(), "--from",
        QString("%1,%2,%3")
            .arg(from[0].toDouble(), 0, 'g', 12)
            .arg(from[1].toDouble(), 0, 'g', 12)
            .arg(level),
        "--to",
        QString("%1,%2,%3").arg(to[0].toDouble(), 0, 'g', 12).arg(to[1].toDouble(), 0, 'g', 12).arg(level) };
    // Replaces the list rather than removing from it, which leaves a command line without --from
    // and --to.
    if (!withEnds)
        args = QStringList { "--graph", graph.fileName(), "--trace", traceFile.fileName() };
    // Extra arguments go last, so a lone option such as --seed really ends the command line
    // without a value.
    args += extra;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    Run run;
    run.code = ReplayCommand::run(args, out, err);
    out.flush();
    err.flush();
    run.err = errText;
    // The output ends in a newline, which would otherwise add an empty object after the summary
    // and break the tests that read the last line.
    for (const QString &line : outText.split('\n', Qt::SkipEmptyParts))
        run.lines.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return run;
}

// Two floors: 30 m east on tavrin.A.1, stairs up at x = 30, then 30 m north on tavrin.A.2.
QByteArray twoFloorGraphJson()
{
    const QList<std::tuple<double, double, QString>> points { { 0, 0, "tavrin.A.1" }, { 10, 0, "tavrin.A.1" },
        { 20, 0, "tavrin.A.1" }, { 30, 0, "tavrin.A.1" }, { 30, 4, "tavrin.A.2" }, { 30, 14, "tavrin.A.2" },
        { 30, 24, "tavrin.A.2" }, { 30, 34, "tavrin.A.2" } };
    QJsonArray nodes, edges;
    for (int i = 0; i < points.size(); ++i) {
        const auto &[x, y, floor] = points[i];
        const QJsonArray c = lonLat(x, y);
        nodes.append(QJsonArray { QString("n%1").arg(i), c[0], c[1], floor });
        // Edge i joins node i - 1 to node i. At i = 4 that is (30, 0) on the lower floor to (30,
        // 4) on the upper one, the only edge where the level changes.
        if (i > 0)
            edges.append(QJsonArray { QString("n%1").arg(i - 1), QString("n%1").arg(i), QJsonValue(),
                i == 4 ? "stairs" : "corridor", true });
    }
    return QJsonDocument(QJsonObject { { "schema", 2 }, { "nodes", nodes }, { "edges", edges } }).toJson();
}

// That walk at about 1 m/s, the floor reported as it is, then a few fixes at the destination.
QByteArray twoFloorTrace()
{
    QByteArray out;
    double t = 1767225600;
    // Appends one fix and moves the clock on by a second through the captured t. These fixes carry
    // no "type" and the trace has no header, a form the parser takes as well.
    const auto add = [&out, &t](double x, double y, const char *floor) {
        const QJsonArray c = lonLat(x, y);
        out += QJsonDocument(QJsonObject { { "t", t++ }, { "lon", c[0] }, { "lat", c[1] }, { "level", floor },
                                 { "accuracy", 4 } })
                   .toJson(QJsonDocument::Compact)
            + "\n";
    };
    for (double x = 0; x <= 30; x += 1)
        add(x, 0, "tavrin.A.1");
    // The first fix upstairs is at y = 4, the top of the stairs, so the level changes between two
    // consecutive fixes with none on the stairs. With the 31 fixes below, 31 here and 4 at the
    // end, the trace has 66.
    for (double y = 4; y <= 34; y += 1)
        add(30, y, "tavrin.A.2");
    for (int i = 0; i < 4; ++i)
        add(30, 34, "tavrin.A.2");
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test: it
// fills the table for the slot of the same name without the suffix, which then runs once per row.
class TstGuideReplay : public QObject
{
    Q_OBJECT

private slots:
    // Mixes the line kinds a trace may hold. The header, the blank line and the heading line yield
    // no fix, so six lines give three fixes.
    void parseTrace()
    {
        const QByteArray ndjson
            = R"({"type":"header","format":"qvn-trace"})"
              "\n"
              "\n"
              R"({"type":"fix","t":10,"lon":11.5,"lat":48.25,"level":"L1","accuracy":4,"heading":90,"source":"fused"})"
              "\n"
              R"({"t":11,"lon":11.5,"lat":48.25,"level":null,"source":null})"
              "\n"
              R"({"type":"beacons","t":12,"readings":[],"truth":{"x":1,"y":2,"lon":11.6,"lat":48.3,"levelId":"L2"}})"
              "\n"
              R"({"type":"heading","t":13,"value":5})"
              "\n";
        QString error;
        const auto fixes = FixTrace::parse(ndjson, &error);
        QVERIFY2(fixes, qPrintable(error));
        QCOMPARE(fixes->size(), 3);
        QCOMPARE(fixes->at(0), (TraceFix { 10, 11.5, 48.25, QString("L1"), 4, 90.0, QString("fused") }));
        // A null level or source reads as absent, and a missing accuracy becomes 5 m.
        QCOMPARE(fixes->at(1), (TraceFix { 11, 11.5, 48.25, std::nullopt, 5, std::nullopt, std::nullopt }));
        // A beacon line takes its position from "truth", where the level is called "levelId"; the
        // local x and y are not used.
        QCOMPARE(fixes->at(2), (TraceFix { 12, 11.6, 48.3, QString("L2"), 5, std::nullopt, std::nullopt }));
    }

    void headerLevels()
    {
        const QByteArray ndjson
            = R"({"type":"header","levels":[{"id":"A.E","verticalOrder":0},{"id":"A.1","verticalOrder":1},{"id":"A.U1","verticalOrder":-1}]})"
              "\n"
              R"({"t":11,"lon":11.5,"lat":48.25})"
              "\n";
        const QHash<QString, int> want { { "A.E", 0 }, { "A.1", 1 }, { "A.U1", -1 } };
        QCOMPARE(FixTrace::verticalOrders(ndjson), want);
        // A trace without a header is no error here: it gives an empty map.
        QVERIFY(FixTrace::verticalOrders("{\"t\":1}\n").isEmpty());
    }

    // Each row holds one broken trace and the exact message expected for it. Line numbers count
    // from 1.
    void badTrace_data()
    {
        QTest::addColumn<QByteArray>("ndjson");
        QTest::addColumn<QString>("error");
        // The good first line does not save the trace: a single bad line makes the whole parse
        // fail.
        QTest::newRow("not JSON") << QByteArray("{\"t\":1,\"lon\":1,\"lat\":1}\nnope\n")
                                  << "line 2: not a JSON object";
        QTest::newRow("no lon") << QByteArray("{\"t\":1,\"lat\":1}\n")
                                << "line 1: a fix needs finite \"t\", \"lon\" and \"lat\"";
        QTest::newRow("text accuracy") << QByteArray("{\"t\":1,\"lon\":1,\"lat\":1,\"accuracy\":\"x\"}\n")
                                       << "line 1: \"accuracy\" is not a finite number";
        QTest::newRow("unknown source") << QByteArray("{\"t\":1,\"lon\":1,\"lat\":1,\"source\":\"wifi\"}\n")
                                        << "line 1: \"source\" is not \"ble\", \"fused\" or \"gps\"";
        QTest::newRow("source not text") << QByteArray("{\"t\":1,\"lon\":1,\"lat\":1,\"source\":1}\n")
                                         << "line 1: \"source\" is not \"ble\", \"fused\" or \"gps\"";
        // Without "truth" a beacon line has no position, so it ends in the same message as a fix
        // without coordinates.
        QTest::newRow("beacons without truth") << QByteArray("{\"type\":\"beacons\",\"t\":1}\n")
                                               << "line 1: a fix needs finite \"t\", \"lon\" and \"lat\"";
    }

    void badTrace()
    {
        QFETCH(QByteArray, ndjson);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!FixTrace::parse(ndjson, &got));
        QCOMPARE(got, error);
    }

    // Noise must depend on the seed alone: the same seed repeats the same fixes, another seed
    // changes them, and zero metres returns the input unchanged.
    void noise()
    {
        QList<TraceFix> fixes(4000, TraceFix { 0, lon0, lat0, {}, 5, {}, {} });
        QCOMPARE(FixTrace::withNoise(fixes, 0, 1), fixes);
        const auto a = FixTrace::withNoise(fixes, 3, 9);
        QCOMPARE(FixTrace::withNoise(fixes, 3, 9), a);
        QVERIFY(FixTrace::withNoise(fixes, 3, 10) != a);
        // Undoes the scaling of lonLat to get each offset back in metres, so that both axes can be
        // held against the requested 3 m.
        const double cosLat = std::cos(lat0 * std::numbers::pi / 180.0);
        double sumE = 0, sumN = 0;
        for (const TraceFix &f : a) {
            sumE += std::pow((f.lon - lon0) * cosLat * 111320.0, 2);
            sumN += std::pow((f.lat - lat0) * 111132.0, 2);
        }
        // The root mean square per axis estimates the spread. For normally distributed noise and
        // 4000 samples its standard error is about 3 / sqrt(8000) = 0.03 m, so 0.2 leaves ample
        // room while a wrong scale still shows.
        QVERIFY(std::abs(std::sqrt(sumE / a.size()) - 3) < 0.2);
        QVERIFY(std::abs(std::sqrt(sumN / a.size()) - 3) < 0.2);
    }

    void replayArrives_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("fixes as they stand") << QStringList { "--noise", "0" };
        // Passes no --noise, so this row runs with the command's default amount; the other two set
        // theirs.
        QTest::newRow("3 m noise, seed 5") << QStringList { "--seed", "5" };
        QTest::newRow("5 m noise, seed 6") << QStringList { "--noise", "5", "--seed", "6" };
    }

    // Checks the whole course of a straightforward walk, with and without noise. The walk has 89
    // fixes and covers 100 m at 1.2 m/s, about 83 s, which is where the bounds of 80 lines and 70
    // s come from.
    void replayArrives()
    {
        QFETCH(QStringList, extra);
        const Run run = runReplay(walkTrace(false), extra);
        QCOMPARE(run.code, 0);
        QVERIFY(run.lines.size() > 80);
        const QJsonObject summary = run.lines.last();
        QCOMPARE(summary.value("summary").toBool(), true);
        QCOMPARE(summary.value("arrived").toBool(), true);
        QCOMPARE(summary.value("offRoutePrompts").toInt(), 0);
        QVERIFY(summary.value("timeToArrivalS").toDouble() > 70);
        QVERIFY(std::abs(summary.value("routeM").toDouble() - 100) < 0.5);
        // Starts below zero so that the first line passes with s = 0.
        double s = -1;
        bool turnAnnounced = false;
        // Stops before the last line, the summary, which has none of the per-fix keys. Writing i +
        // 1 < size keeps the bound valid for an empty list too.
        for (qsizetype i = 0; i + 1 < run.lines.size(); ++i) {
            const QJsonObject &line = run.lines[i];
            QVERIFY(line.value("s").toDouble() >= s); // never back on a forward walk
            s = line.value("s").toDouble();
            turnAnnounced |= line.value("instruction").toString().startsWith("In ");
            QVERIFY(line.contains("step") && line.contains("state") && line.contains("notice"));
        }
        QVERIFY(turnAnnounced);
        // The second line from the end belongs to the last fix.
        QCOMPARE(run.lines[run.lines.size() - 2].value("state").toString(), QString("arrived"));
    }

    // Leaves out --from and --to. The trace begins at (0, 0) and finishes at (60, 40), so arriving
    // without a prompt shows that the route was planned between those points.
    void endsDefaultToTheTrace()
    {
        const Run run = runReplay(walkTrace(false), { "--noise", "0" }, false);
        QCOMPARE(run.code, 0);
        QCOMPARE(run.lines.last().value("arrived").toBool(), true);
        QCOMPARE(run.lines.last().value("offRoutePrompts").toInt(), 0);
    }

    // The walker is away from the corridor for dozens of fixes, yet the summary must count one
    // prompt, not one per fix, and the walk must still arrive after the return.
    void detourPromptsOnce()
    {
        const Run run = runReplay(walkTrace(true), { "--noise", "0" });
        QCOMPARE(run.code, 0);
        QCOMPARE(run.lines.last().value("offRoutePrompts").toInt(), 1);
        QCOMPARE(run.lines.last().value("arrived").toBool(), true);
        bool prompted = false;
        for (const QJsonObject &line : run.lines)
            prompted |= line.value("notice").toString() == "You seem to be off the route. Reroute?";
        QVERIFY(prompted);
    }

    // Each of these is a usage error with exit code 2, as opposed to 1 for input that cannot be
    // read.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::newRow("negative noise") << QStringList { "--noise", "-1" } << 2;
        QTest::newRow("unknown option") << QStringList { "--fast" } << 2;
        QTest::newRow("bad vertical") << QStringList { "--vertical", "rope" } << 2;
        QTest::newRow("missing value") << QStringList { "--seed" } << 2;
    }

    void badArguments()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        const Run run = runReplay(walkTrace(false), extra);
        QCOMPARE(run.code, code);
        // The message carries the program name, and nothing goes to the output: arguments are
        // rejected before the first fix is replayed.
        QVERIFY(run.err.startsWith("qvn-guide-replay: "));
        QVERIFY(run.lines.isEmpty());
    }

    // Levels are named as the app names them, the destination by --dest-name: in the step
    // texts, the floor-change notice and the arrival.
    void namesLevelsAndDestination_data()
    {
        QTest::addColumn<QByteArray>("venueIndex"); // empty: no --venue
        QTest::addColumn<QString>("destName"); // empty: no --dest-name
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("direction");
        const QByteArray named = R"({"buildings":[{"code":"A","name":"Annex","lon":11,"lat":48,"levels":[
            {"id":"tavrin.A.1","name":"Ground floor","verticalOrder":0},
            {"id":"tavrin.A.2","name":"First floor","verticalOrder":1}]}]})";
        const QByteArray other = R"({"buildings":[{"code":"B","name":"Other","lon":11,"lat":48,"levels":[
            {"id":"tavrin.B.2","name":"Top","verticalOrder":1}]}]})";
        // With no venue to name it, the floor is called by the last part of its level id:
        // tavrin.A.2 becomes "2".
        QTest::newRow("no venue, no name") << QByteArray() << QString() << "2"
                                           << "your destination"
                                           << "up";
        QTest::newRow("venue names, destination named") << named << "Room A 2.14"
                                                        << "First floor"
                                                        << "Room A 2.14"
                                                        << "up";
        // As in the app, a level the venue does not order counts as order 0: "down".
        QTest::newRow("venue without these levels") << other << "Room A 2.14"
                                                    << "2"
                                                    << "Room A 2.14"
                                                    << "down";
    }

    void namesLevelsAndDestination()
    {
        QFETCH(QByteArray, venueIndex);
        QFETCH(QString, destName);
        QFETCH(QString, floor);
        QFETCH(QString, destination);
        QFETCH(QString, direction);
        QTemporaryDir dir;
        // A failed check inside a lambda leaves only the lambda, so the test goes on but is still
        // recorded as failed. The file closes when the lambda returns, before the command reads
        // it.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("graph.json", twoFloorGraphJson());
        write("walk.ndjson", twoFloorTrace());
        // No ends are given, so the route runs from the first fix on the lower floor to the last
        // one on the upper floor and has to take the stairs.
        QStringList args { "--graph", dir.filePath("graph.json"), "--trace", dir.filePath("walk.ndjson"),
            "--noise", "0" };
        if (!venueIndex.isEmpty()) {
            // The directory must exist first, as opening a file does not create its parents. The
            // option takes the directory; the command looks for index.json inside.
            QVERIFY(QDir(dir.path()).mkdir("venue"));
            write("venue/index.json", venueIndex);
            args << "--venue" << dir.filePath("venue");
        }
        if (!destName.isEmpty())
            args << "--dest-name" << destName;
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(ReplayCommand::run(args, out, err), 0);
        out.flush();
        QList<QJsonObject> lines;
        for (const QString &line : outText.split('\n', Qt::SkipEmptyParts))
            lines.append(QJsonDocument::fromJson(line.toUtf8()).object());
        QVERIFY(lines.size() > 60);
        QCOMPARE(lines.last().value("arrived").toBool(), true);

        // Sets, because the same text repeats over many fixes and only its presence matters. A
        // notice is null on lines without one and is left out.
        QSet<QString> instructions, notices;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            instructions.insert(lines[i].value("instruction").toString());
            if (lines[i].value("notice").isString())
                notices.insert(lines[i].value("notice").toString());
        }
        const QString all = QStringList(instructions.values()).join(" | ");
        // The text must match in full, distance included. Fixes are 1 m apart, so one falls at x =
        // 25, 5 m before the stairs, and one at y = 24, 10 m before the destination.
        QVERIFY2(instructions.contains("In 5 m, Take the stairs " + direction + " to floor " + floor),
            qPrintable(all));
        // The notice names the floor but, unlike the step text, not the direction.
        QVERIFY(notices.contains("Take the stairs to floor " + floor));
        QVERIFY2(instructions.contains("In 10 m, Arrive at " + destination), qPrintable(all));
        QCOMPARE(lines[lines.size() - 2].value("instruction").toString(), "Arrived at " + destination);
        QVERIFY(!outText.contains("floor tavrin.")); // no level id reaches a text
    }

    // --help names every flag the command reads and every key it writes.
    void bannerAndPositionNotice()
    {
        // The first ten fixes are vague (20 m: followed, but too rough to rely on).
        QList<QByteArray> lines = walkTrace(false).split('\n');
        for (int i = 1; i <= 10; ++i)
            lines[i].replace("\"accuracy\":5", "\"accuracy\":20");
        const Run run = runReplay(lines.join('\n'), { "--noise", "0" });
        QCOMPARE(run.code, 0);
        const QString rough = "Your position is rough here. Tap Next step after each instruction.";
        QCOMPARE(run.lines[0].value("positionNotice").toString(), rough);
        QCOMPARE(run.lines[9].value("positionNotice").toString(), rough);
        QVERIFY(run.lines[10].value("positionNotice").isNull());
        // Spoken with the distance, written without it, the distance beside it.
        const QJsonObject first = run.lines[0];
        QVERIFY2(first.value("instruction").toString().startsWith("In "),
            qPrintable(first.value("instruction").toString()));
        QVERIFY(first.value("instruction").toString().endsWith(", " + first.value("banner").toString()));
        // The first fix stands at the start, 60 m before the corner.
        QVERIFY(first.value("bannerM").toDouble() > 50);
    }

    // The fix's source as the trace names it decides the position notice, by the navigate
    // model's own rules: a fresh, precise fused or beacon fix needs no manual steps, a satellite
    // fix does while the route runs indoors, a beacon fix goes out of date after 30 s.
    void positionNoticeReadsTheSource_data()
    {
        QTest::addColumn<QString>("source"); // empty: the trace names none
        QTest::addColumn<double>("ageS");
        QTest::addColumn<double>("accuracyM");
        QTest::addColumn<bool>("onLevel");
        QTest::addColumn<MyLocation::Source>("held"); // the source the app would hold
        using S = MyLocation::Source;
        QTest::newRow("fused, fresh, no level") << "fused" << 0.0 << 5.0 << false << S::Fused;
        QTest::newRow("fused, fresh, on the level") << "fused" << 0.0 << 5.0 << true << S::Fused;
        QTest::newRow("ble, fresh, no level") << "ble" << 0.0 << 5.0 << false << S::Ble;
        QTest::newRow("ble, 40 s old") << "ble" << 40.0 << 5.0 << true << S::Ble;
        QTest::newRow("fused, vague") << "fused" << 0.0 << 30.0 << true << S::Fused;
        QTest::newRow("gps, fresh, indoor route") << "gps" << 0.0 << 5.0 << false << S::Gps;
        QTest::newRow("gps, 40 s old, on a level") << "gps" << 40.0 << 5.0 << true << S::Gps;
        // When the trace names no source, the level decides: a fix with a level counts as a beacon
        // fix, one without as a satellite fix.
        QTest::newRow("none named, on the level") << "" << 0.0 << 5.0 << true << S::Ble;
        QTest::newRow("none named, no level") << "" << 0.0 << 5.0 << false << S::Gps;
    }
    // Feeds one fix to a GuideReplay on a hand-built route, then compares its notice with what
    // guiderules says for the location the app would hold. The expectation comes from the rules
    // themselves, so changed wording or limits there need no change here.
    void positionNoticeReadsTheSource()
    {
        QFETCH(QString, source);
        QFETCH(double, ageS);
        QFETCH(double, accuracyM);
        QFETCH(bool, onLevel);
        QFETCH(MyLocation::Source, held);
        // A 60 m corridor on one level.
        RouteDTO route;
        RouteLegDTO leg;
        leg.levelId = level;
        for (int x = 0; x <= 60; x += 10) {
            const QJsonArray c = lonLat(x, 0);
            leg.coords.append({ c[0].toDouble(), c[1].toDouble() });
        }
        leg.kind = QStringLiteral("corridor");
        route.legs = { leg };
        route.steps = { RouteStepDTO { QStringLiteral("Walk to the end"), level, 60.0, {}, 0.0 } };
        GuideReplay replay(route);
        const QJsonArray at = lonLat(20, 0);
        TraceFix fix { 1767225600, at[0].toDouble(), at[1].toDouble(),
            onLevel ? std::optional(level) : std::nullopt, accuracyM, std::nullopt,
            source.isEmpty() ? std::nullopt : std::optional(source) };
        replay.feed(fix);
        const RouteProgress progress = replay.progress();
        // The satellite rows depend on this: without an active level the route would not count as
        // indoors.
        QVERIFY(progress.activeLevelId); // the route runs indoors here

        MyLocation expected;
        expected.lon = fix.lon;
        expected.lat = fix.lat;
        expected.levelId = fix.level;
        expected.accuracyM = accuracyM;
        expected.timestamp = fix.t;
        expected.source = held;
        // Age is made by moving the present forward; the fix keeps its own time.
        const double now = fix.t + ageS;
        // The notice text is asked for only if manual steps are needed. Otherwise the replay must
        // return no value at all, not an empty text.
        const std::optional<QString> want = guiderules::needsManualSteps(replay.state(), expected,
                                                progress.frozen, progress.activeLevelId, now)
            ? std::optional(guiderules::positionNotice(expected, progress.frozen, now))
            : std::nullopt;
        QCOMPARE(replay.positionNotice(fix, progress, now), want);
    }

    void helpDocumentsFlagsAndKeys()
    {
        const QString help = ReplayCommand::help();
        // The trailing space makes the flag match as a whole word and not as the start of a longer
        // one.
        for (const char *flag : { "--graph", "--trace", "--from", "--to", "--noise", "--seed", "--step-free",
                 "--vertical", "--avoid", "--venue", "--dest-name", "--help" })
            QVERIFY2(help.contains(QString(flag) + " "), flag);
        // A detour makes every per-fix key appear, frozen aside (no vague fix here).
        const Run run = runReplay(walkTrace(true), { "--noise", "0" });
        QCOMPARE(run.code, 0);
        QSet<QString> keys { "frozen" };
        for (const QJsonObject &line : run.lines)
            for (const QString &key : line.keys())
                keys.insert(key);
        // Guards the loop below, which would pass without checking much if the run had printed few
        // keys.
        QVERIFY(keys.size() > 12);
        // Word boundaries matter for short keys: "s" would otherwise be found inside almost any
        // word.
        for (const QString &key : keys)
            QVERIFY2(help.contains(QRegularExpression("\\b" + key + "\\b")), qPrintable(key));
    }

    // The graph, trace and ends are good, so the venue alone causes exit code 1, and it must do so
    // before a line is printed.
    void unreadableVenue()
    {
        const Run run = runReplay(walkTrace(false), { "--venue", "/nonexistent/venue" });
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("cannot read /nonexistent/venue/index.json"), qPrintable(run.err));
        QVERIFY(run.lines.isEmpty());
    }

    void unreadableInput()
    {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // Both files are missing, and the message has to name the graph. The ends are well formed,
        // so the failure is about reading, not about arguments.
        QCOMPARE(ReplayCommand::run({ "--graph", "/nonexistent/g.json", "--trace", "/nonexistent/t", "--from",
                                        "11,48,L", "--to", "11.001,48,L" },
                     out, err),
            1);
        out.flush();
        err.flush();
        QVERIFY(errText.contains("cannot read /nonexistent/g.json"));
        QVERIFY(outText.isEmpty());
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstGuideReplay)
#include "tst_guidereplay.moc"
