// SPDX-License-Identifier: MIT
// The dev server's data behind the map's browse modes and route reports, over loopback: route
// problem reports with their flags, daily limit and avoided spots; room occupancy with its
// relative "free until" and live-data times and change messages; the sample's pictures under
// "/media/"; the dishes of a given day.
#include "core/apiclient.h"
#include "core/realtimehooks.h"
#include "core/types/routerecords.h"
#include "core/waitfortask.h"
#include "guidance/routing/navgraph.h"
#include "tools/devserver/devroutes.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

using namespace qvn;
using namespace qvn::dev;

namespace {

// Anything but a JSON object comes back as an empty object, so lookups in a bad answer yield
// undefined values and the comparisons with expected content fail.
QJsonObject objectOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Likewise gives an empty array for other input. Where an empty result is the expected one, the
// occupancy test therefore compares the raw bytes "[]" instead.
QJsonArray arrayOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).array();
}

/// JSON written with single quotes.
QByteArray jsonBytes(const char *text)
{
    // Replaces each single quote, so the text must not contain an apostrophe inside a value.
    return QByteArray(text).replace('\'', '"');
}

/// A segment report body naming these edges.
QByteArray segmentReport(const QStringList &edgeIds)
{
    // An empty list still writes "edge_ids":[], which is how a segment report without edges is
    // made.
    return QJsonDocument(QJsonObject { { "scope", "segment" }, { "reason", "locked_door" },
                             { "edge_ids", QJsonArray::fromStringList(edgeIds) }, { "campus", "tavrin" } })
        .toJson(QJsonDocument::Compact);
}

/// 2026-06-15 12:00 in Zurich (summer time, +02:00): a Monday.
QDateTime summerNoon()
{
    // The same instant is 10:00 UTC, the base for the expected "Z" times in the occupancy rows.
    return QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone("Europe/Zurich"));
}

} // namespace

// The edges come from the graph file once for the whole run, while server and clients are made
// anew for each test function and each data row. Tests change the server in two ways: through its
// "/__dev/" routes, or directly in its state while holding the state's mutex.
class TestNavDataRoutes : public QObject
{
    Q_OBJECT
private slots:
    // Reads real edge ids from the sample graph, so the tests name edges that the server knows
    // without hard-coding them. A failed check here makes Qt skip the tests, which could not work
    // without the ids.
    void initTestCase()
    {
        QFile file(DevVenueFiles::defaultRoot() + "/graph/tavrin.v2.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto graph = NavGraph::fromJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        // Edges 0, 1 and 2 are read below, so the graph needs at least three.
        QVERIFY2(graph && graph->edgeCount() > 2, "the sample campus's walk graph is needed");
        m_edgeA = QString::fromStdString(graph->edgeId(graph->edgeA[0], graph->edgeB[0]));
        m_edgeB = QString::fromStdString(graph->edgeId(graph->edgeA[1], graph->edgeB[1]));
        m_edgeC = QString::fromStdString(graph->edgeId(graph->edgeA[2], graph->edgeB[2]));
        for (int edge = 0; edge < 3; ++edge) {
            // Two lookups: edgeA and edgeB give the node index of each end of the edge, and nodes
            // gives that node's position.
            const NavLonLat a = graph->nodes[std::size_t(graph->edgeA[std::size_t(edge)])].pos;
            const NavLonLat b = graph->nodes[std::size_t(graph->edgeB[std::size_t(edge)])].pos;
            // The mean of both ends, good enough on an edge this short: longitudes 8.50 and 8.52
            // give 8.51. A spot there lies on its own piece, which makes that piece the nearest.
            m_middles.append({ (a.lon + b.lon) / 2, (a.lat + b.lat) / 2 });
        }
    }
    // Runs before each data row too, so no report carries over from one row to the next. The exact
    // counts of 0 and 1 stored reports rely on that.
    void init() { m_server.emplace(); }
    void cleanup()
    {
        // The cached clients hold tokens issued by this server's state, so they must not live on
        // into the next test, which has a new server.
        m_clients.clear();
        m_server.reset();
    }

    // Apart from the first two rows, each body is a JSON object with a single fault, so the 400
    // can be traced to the one rule named by the row.
    void badReportsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{scope");
        QTest::newRow("a list") << jsonBytes("[]");
        QTest::newRow("no scope") << jsonBytes("{'reason':'other'}");
        QTest::newRow("unknown scope") << jsonBytes("{'scope':'floor','reason':'other'}");
        // Differs from the accepted "locked_door" only in its capital letter: reasons are matched
        // with their case.
        QTest::newRow("unknown reason") << jsonBytes("{'scope':'route','reason':'Locked_door'}");
        QTest::newRow("edge ids not texts") << jsonBytes("{'scope':'route','reason':'other','edge_ids':[1]}");
        QTest::newRow("lon without lat") << jsonBytes("{'scope':'route','reason':'other','lon':8.5}");
        // Latitude ends at 90 degrees, so 91 is out of range while the longitude beside it is
        // fine.
        QTest::newRow("lat off the globe")
            << jsonBytes("{'scope':'route','reason':'other','lon':8.5,'lat':91}");
        QTest::newRow("note not a text") << jsonBytes("{'scope':'route','reason':'other','note':5}");
        // One character more than 2000. The long text is put together here, so the quotes are
        // escaped by hand instead of going through jsonBytes.
        QTest::newRow("note too long") << QByteArray(
            "{\"scope\":\"route\",\"reason\":\"other\",\"note\":\"" + QByteArray(2001, 'x') + "\"}");
    }
    // Sends raw bytes, because the typed reportRoute could not express most of these bodies. A
    // refusal has to explain itself in "detail" and leave nothing stored.
    void badReportsAreRefused()
    {
        QFETCH(QByteArray, body);
        const auto answer = post("u-ada", "/api/route/reports", body);
        QCOMPARE(answer.status, 400);
        QVERIFY(!objectOf(answer.body).value("detail").toString().isEmpty());
        QCOMPARE(reportsStored(), 0);
    }

    // A segment report on a known edge avoids it for its reporter at once; distinct reporters up
    // to the threshold make the flag active and block the edge for everyone.
    void segmentReportsFlagAndBlock()
    {
        // With a threshold of 2, two users are enough to take an edge from pending to active.
        waitForTask(
            client("u-ada").sendJSON("POST", "/__dev/route-reports", QJsonObject { { "threshold", 2 } }));
        // One of two reporters: the flag is only pending, yet the edge is already in Ada's own
        // "mine" list. Grace's "blocked" list stays empty.
        const RouteReportResponse first = waitForTask(client("u-ada").reportRoute(reportBody({ m_edgeA })));
        QCOMPARE(first.avoidedForYou, std::optional(true));
        QCOMPARE(first.primaryEdgeId, std::optional(m_edgeA));
        QCOMPARE(first.duplicate, std::optional(false));
        QCOMPARE(first.flag->state, std::optional(QStringLiteral("pending")));
        QCOMPARE(avoid("u-ada").value("mine").toArray(), QJsonArray { m_edgeA });
        QCOMPARE(avoid("u-grace").value("blocked").toArray(), QJsonArray {});

        // The repeat is accepted but marked as a duplicate. If it counted as a second reporter,
        // the threshold of 2 would be met and the state would be active.
        const RouteReportResponse again = waitForTask(client("u-ada").reportRoute(reportBody({ m_edgeA })));
        QCOMPARE(again.duplicate, std::optional(true));
        QCOMPARE(again.flag->state, std::optional(QStringLiteral("pending"))); // still one reporter

        // Grace is the second distinct reporter, so the flag turns active. Linus reported nothing
        // and now finds the edge under "blocked", while his "mine" stays empty: the two lists are
        // kept apart.
        const RouteReportResponse second
            = waitForTask(client("u-grace").reportRoute(reportBody({ m_edgeA })));
        QCOMPARE(second.flag->state, std::optional(QStringLiteral("active")));
        QCOMPARE(avoid("u-linus").value("blocked").toArray(), QJsonArray { m_edgeA });
        QCOMPARE(avoid("u-linus").value("mine").toArray(), QJsonArray {});
    }

    // A segment report names the pieces around its spot in route order; the one avoided is the
    // known piece nearest the spot (the one the user stands on or tapped), the first known one
    // when the report has no spot.
    void primaryIsTheKnownEdgeNearestTheSpot_data()
    {
        // Both spotOn and primary are indexes into the list of the three edges A, B and C.
        QTest::addColumn<int>("spotOn"); // index of the piece the spot lies on; -1: no spot
        QTest::addColumn<bool>("unknownFirst");
        QTest::addColumn<int>("primary");
        QTest::newRow("spot on the middle piece") << 1 << false << 1;
        QTest::newRow("spot on the last piece") << 2 << false << 2;
        QTest::newRow("spot on the first piece") << 0 << false << 0;
        QTest::newRow("no spot") << -1 << false << 0;
        // The first id is replaced by one the graph lacks, so the choice falls to index 1, the
        // first known piece.
        QTest::newRow("no spot, unknown first") << -1 << true << 1;
    }
    void primaryIsTheKnownEdgeNearestTheSpot()
    {
        QFETCH(int, spotOn);
        QFETCH(bool, unknownFirst);
        QFETCH(int, primary);
        const QStringList edges { m_edgeA, m_edgeB, m_edgeC };
        RouteReportBody body = reportBody(edges);
        // Changes only the body's list. The local edges list keeps the real ids, so edges[primary]
        // below still names the expected edge.
        if (unknownFirst)
            body.edgeIds.replace(0, QStringLiteral("tavrin:nowhere~nothing"));
        // For -1 the body's position is left as reportBody made it, without a spot.
        if (spotOn >= 0) {
            body.lon = m_middles[spotOn].lon;
            body.lat = m_middles[spotOn].lat;
        }
        const RouteReportResponse answer = waitForTask(client("u-ada").reportRoute(body));
        QCOMPARE(answer.primaryEdgeId, std::optional(edges[primary]));
        QCOMPARE(avoid("u-ada").value("mine").toArray(), QJsonArray { edges[primary] });
    }

    // Three ways to be accepted without an effect on routing: an unknown edge, no edge, and a
    // scope other than segment.
    void reportsThatAvoidNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("edge the graph does not know") << segmentReport({ "tavrin:nowhere~nothing" });
        QTest::newRow("segment without edges") << segmentReport({});
        // EDGE is a placeholder that the test replaces with a real id. The row thus names a known
        // edge, and it is the scope alone that keeps it from being avoided.
        QTest::newRow("whole route") << jsonBytes(
            "{'scope':'route','reason':'construction','edge_ids':['EDGE'],'note':'works'}");
    }
    void reportsThatAvoidNothing()
    {
        QFETCH(QByteArray, body);
        // Does nothing for the other two rows, whose bodies do not contain the upper-case word.
        body.replace("EDGE", m_edgeA.toUtf8());
        const auto answer = post("u-ada", "/api/route/reports", body);
        QCOMPARE(answer.status, 200);
        const QJsonObject reply = objectOf(answer.body);
        // Compared as a JSON value, not through toBool(), so that a reply lacking the field fails
        // instead of passing as false.
        QCOMPARE(reply.value("avoided_for_you"), QJsonValue(false));
        QVERIFY(!reply.contains("flag"));
        QVERIFY(!reply.value("report_id").toString().isEmpty());
        QCOMPARE(reportsStored(), 1); // stored all the same
        QCOMPARE(avoid("u-ada").value("mine").toArray(), QJsonArray {});
    }

    void dailyLimitThenTooManyWithoutBody()
    {
        // Lowers the allowance to two reports, so the third post of the same user is the first one
        // over it.
        waitForTask(
            client("u-ada").sendJSON("POST", "/__dev/route-reports", QJsonObject { { "daily_limit", 2 } }));
        QCOMPARE(post("u-ada", "/api/route/reports", segmentReport({ m_edgeA })).status, 200);
        QCOMPARE(post("u-ada", "/api/route/reports", segmentReport({ m_edgeB })).status, 200);
        // Repeats the second report's edge, and is refused all the same: a repeat gets no
        // exemption from the limit.
        const auto third = post("u-ada", "/api/route/reports", segmentReport({ m_edgeB }));
        QCOMPARE(third.status, 429);
        QVERIFY(third.body.isEmpty());
        QCOMPARE(post("u-grace", "/api/route/reports", segmentReport({ m_edgeB })).status, 200); // per user
        // The next campus day has a fresh allowance.
        QMutexLocker lock(&m_server->server().state().mutex);
        // Moves the server's clock one day ahead of the real time at which the reports above were
        // sent, so they belong to an earlier day.
        m_server->server().state().fixedNow = QDateTime::currentDateTimeUtc().addDays(1);
        // The mutex has to be free again before the next post, because this thread then waits for
        // an answer from the server thread, which works on the same state.
        lock.unlock();
        QCOMPARE(post("u-ada", "/api/route/reports", segmentReport({ m_edgeB })).status, 200);
    }

    // A route planned on the server avoids the caller's reported spots, not other users'.
    void routesAvoidTheCallersSpots()
    {
        // The same bytes are sent for both users, so a difference between their routes comes from
        // who is asking.
        const QByteArray request
            = jsonBytes("{'from':{'room_id':'QHV.HG.E.01'},'to':{'room_id':'QHV.HG.1.03'}}");
        // Joins the edge ids of the route's legs into one list, in route order. An answer without
        // legs gives an empty list.
        const auto edgesOf = [this, &request](const char *user) {
            QStringList edges;
            const auto answer = post(user, "/api/route", request);
            for (const QJsonValue &leg : objectOf(answer.body).value("legs").toArray()) {
                for (const QJsonValue &edge : leg.toObject().value("edge_ids").toArray())
                    edges.append(edge.toString());
            }
            return edges;
        };
        const QStringList before = edgesOf("u-ada");
        // At least five edges put the middle one at index 2 or later, away from both ends of the
        // route: with 9 edges it is index 4.
        QVERIFY(before.size() > 4);
        const QString reported = before.at(before.size() / 2);
        QCOMPARE(post("u-ada", "/api/route/reports", segmentReport({ reported })).status, 200);
        QVERIFY(!edgesOf("u-ada").contains(reported));
        // Grace still walks through the edge: a single report is personal to Ada and does not
        // block it for others.
        QVERIFY(edgesOf("u-grace").contains(reported));
    }

    // Sets a block by hand, without a single report. Both settings must then show up in the answer
    // a client polls.
    void overriddenEdgesAndRefreshFromTheSwitch()
    {
        waitForTask(client("u-ada").sendJSON("POST", "/__dev/route-reports",
            QJsonObject { { "overridden_blocked", QJsonArray { m_edgeB } }, { "refresh_s", 5 } }));
        const QJsonObject answer = avoid("u-ada");
        QCOMPARE(answer.value("blocked").toArray(), QJsonArray { m_edgeB });
        QCOMPARE(answer.value("refresh_s").toDouble(), 5.0);
        // This is the first report on the edge, yet the flag does not read pending: the override
        // takes precedence over the count of reporters.
        const auto reply = objectOf(post("u-ada", "/api/route/reports", segmentReport({ m_edgeB })).body);
        QCOMPARE(
            reply.value("flag").toObject().value("state").toString(), QStringLiteral("overridden_blocked"));
    }

    // Relative times in the file become "free_until" and "wifi_as_of" texts at the server's
    // now, "free_until" in the record's spelling; helper keys never reach the client.
    void occupancyTimesAtTheServersNow_data()
    {
        // An empty expected text means that the field is absent, since toString() of a missing
        // value is empty too.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("freeUntil");
        QTest::addColumn<QString>("wifiAsOf");
        // 12:00 plus 43 minutes is 12:43, rounded up to 12:45 and written with the campus offset.
        QTest::newRow("offset, rounded up to five minutes")
            << jsonBytes("{'room_id':'r','free_for_min':43,'free_until_zone':'offset'}")
            << QStringLiteral("2026-06-15T12:45:00+02:00") << QString();
        // 45 is already a multiple of five and stays as it is: 12:45 in Zurich is 10:45 UTC.
        QTest::newRow("utc") << jsonBytes("{'room_id':'r','free_for_min':45,'free_until_zone':'utc'}")
                             << QStringLiteral("2026-06-15T10:45:00Z") << QString();
        // The coming midnight is 16 June 00:00 at +02:00, which in UTC still falls on 15 June, at
        // 22:00.
        QTest::newRow("next campus midnight, utc")
            << jsonBytes("{'room_id':'r','free_until_at':'midnight','free_until_zone':'utc'}")
            << QStringLiteral("2026-06-15T22:00:00Z") << QString();
        QTest::newRow("no relative time")
            << jsonBytes("{'room_id':'r','band':'busy'}") << QString() << QString();
        // 180 seconds before 10:00 UTC is 09:57. The age counts backwards from now, while the free
        // minutes count forwards.
        QTest::newRow("counted three minutes ago") << jsonBytes("{'room_id':'r','wifi_age_s':180}")
                                                   << QString() << QStringLiteral("2026-06-15T09:57:00Z");
        // A negative age would put the count in the future, so no time is given.
        QTest::newRow("below zero") << jsonBytes("{'room_id':'r','wifi_age_s':-5}") << QString() << QString();
        // 90000 seconds are 25 hours, past the 86400 of a day, so the count is treated as having
        // no usable time.
        QTest::newRow("over a day") << jsonBytes("{'room_id':'r','wifi_age_s':90000}") << QString()
                                    << QString();
    }
    void occupancyTimesAtTheServersNow()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, freeUntil);
        QFETCH(QString, wifiAsOf);
        {
            // Clock and record are set under one lock, so no request can see one without the
            // other. The block ends before get(), which needs the server to answer.
            QMutexLocker lock(&m_server->server().state().mutex);
            m_server->server().state().fixedNow = summerNoon();
            m_server->server().state().occupancy.replace("XB", { objectOf(record) });
        }
        const QJsonArray records = arrayOf(get("u-ada", "/api/occupancy?building=XB").body);
        QCOMPARE(records.size(), 1);
        const QJsonObject served = records.first().toObject();
        QCOMPARE(served.value("free_until").toString(), freeUntil);
        QCOMPARE(served.value("wifi_as_of").toString(), wifiAsOf);
        // The helper's name is passed as the failure message, so the log tells which key leaked.
        for (const char *helper : { "free_for_min", "free_until_at", "free_until_zone", "wifi_age_s" })
            QVERIFY2(!served.contains(QLatin1String(helper)), helper);
    }

    void occupancyOfTheSampleCampus()
    {
        // An unknown building and a missing parameter are not errors: both answer with an empty
        // list.
        QCOMPARE(get("u-ada", "/api/occupancy?building=NOPE").body, QByteArray("[]"));
        QCOMPARE(get("u-ada", "/api/occupancy").body, QByteArray("[]"));
        QSet<QString> bands;
        int records = 0;
        int live = 0; // measured rooms tell when their counts were taken
        QStringList buildings;
        {
            QMutexLocker lock(&m_server->server().state().mutex);
            // Takes the list of buildings under the lock and lets go of it before the requests
            // below.
            buildings = m_server->server().state().occupancy.buildings();
        }
        QVERIFY(!buildings.isEmpty());
        for (const QString &building : buildings) {
            for (const QJsonValue &record :
                arrayOf(get("u-ada", "/api/occupancy?building=" + building).body)) {
                bands.insert(record.toObject().value("band").toString());
                ++records;
                // Only rooms with live counts carry "wifi_as_of". The sample must hold both kinds,
                // hence the strict bounds on both sides further down.
                live += record.toObject().contains("wifi_as_of") ? 1 : 0;
            }
        }
        QVERIFY2(records >= 9, qPrintable(QString::number(records)));
        QCOMPARE(bands, (QSet<QString> { "empty", "quiet", "busy", "full", "packed" }));
        QVERIFY2(live > 0 && live < records, qPrintable(QString::number(live)));
    }

    void occupancyChangesArePublished()
    {
        {
            QMutexLocker lock(&m_server->server().state().mutex);
            // Drops the sample's buildings, so that the periodic change further down has only XB
            // to choose from once the post has filled it.
            m_server->server().state().occupancy = DevOccupancy {}; // XB alone
        }
        RealtimeClient watcher(realtimeHooks(client("u-ada")));
        QList<QJsonObject> heard;
        bool subscribed = false;
        watcher.subscribe(
            "occupancy:XB", [&heard](const QByteArray &m) { heard.append(objectOf(m)); },
            [&subscribed] { subscribed = true; });
        // Without waiting here, the post could be sent before the relay knows the watcher, and
        // "delivered" would be 0.
        QVERIFY(QTest::qWaitFor([&] { return subscribed; }, 20000));
        const QJsonObject answer = waitForTask(
            client("u-ada").getJSON<QJsonObject>("/__dev/relay", { { "channel", "occupancy:XB" } }));
        QCOMPARE(answer.value("subscribers").toInt(), 1);

        const auto replaced = post("u-ada", "/__dev/occupancy",
            jsonBytes("{'building':'XB','records':[{'room_id':'XB.1','band':'full'}]}"));
        // The reply already counts the delivery, but the message reaches the watcher separately,
        // so its arrival is waited for as well.
        QCOMPARE(objectOf(replaced.body).value("delivered").toInt(), 1);
        QVERIFY(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 20000));
        QCOMPARE(heard.first().value("building").toString(), QStringLiteral("XB"));
        QCOMPARE(arrayOf(get("u-ada", "/api/occupancy?building=XB").body).first().toObject().value("band"),
            QJsonValue("full"));
        // The periodic change moves the room to the next band and tells the channel.
        QCOMPARE(changeOccupancy(m_server->server()), QStringLiteral("XB"));
        QVERIFY(QTest::qWaitFor([&] { return heard.size() == 2; }, 20000));
        QCOMPARE(arrayOf(get("u-ada", "/api/occupancy?building=XB").body).first().toObject().value("band"),
            QJsonValue("empty"));
    }

    void mediaWithoutSignIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // DISH stands for a path that the test looks up in the sample's menu, so the row does not
        // depend on a certain file name.
        QTest::newRow("a dish picture") << QStringLiteral("DISH") << 200;
        QTest::newRow("missing") << QStringLiteral("/media/dishes/none.png") << 404;
        // %2E%2E is ".." percent-encoded, so the path would leave the media folder for the food
        // data beside it. It gets the same 404 as a missing file.
        QTest::newRow("climbing out") << QStringLiteral("/media/%2E%2E/food/canteens.json") << 404;
        QTest::newRow("dot segment") << QStringLiteral("/media/./dishes") << 404;
        QTest::newRow("folder") << QStringLiteral("/media/dishes") << 404;
    }
    void mediaWithoutSignIn()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        if (path == QStringLiteral("DISH"))
            path = firstDishPicture();
        // Stops here if the sample's menu names no picture, before a request with an empty path is
        // sent.
        QVERIFY(!path.isEmpty());
        // Built without client(), which would add a token and admin rights. A 200 therefore shows
        // that pictures need no sign-in.
        APIClient anonymous(config());
        const auto answer = waitForTask(anonymous.rawRequest("GET", path, std::nullopt, {}));
        QCOMPARE(answer.status, status);
        // The eight bytes that start a PNG file, so the body is the picture itself and not a page
        // or a JSON text sent with status 200.
        if (status == 200)
            QVERIFY(answer.body.startsWith("\x89PNG\r\n\x1a\n"));
    }

    // The sample's menu: each dish lists its weekdays; a date gets that weekday's dishes.
    void dishesOfTheDay()
    {
        {
            QMutexLocker lock(&m_server->server().state().mutex);
            // Loads the sample's menu into the lunch state. A failure to load ends the test here,
            // before empty days could be misread as a fault of the date filter.
            QVERIFY(m_server->server().state().lunch.useMenuFrom(DevVenueFiles::defaultRoot()));
        }
        const auto dishesOn = [this](const char *date) {
            return objectOf(get("u-ada", QStringLiteral("/api/food/dishes?date=") + QLatin1String(date)).body)
                .value("dishes")
                .toArray();
        };
        // These three dates are a Monday, a Tuesday and a Sunday.
        const QJsonArray monday = dishesOn("2026-06-15");
        const QJsonArray tuesday = dishesOn("2026-06-16");
        const QJsonArray sunday = dishesOn("2026-06-21");
        QVERIFY(!monday.isEmpty() && !tuesday.isEmpty() && !sunday.isEmpty());
        QVERIFY(monday.size() != tuesday.size() || monday != tuesday);
        QVERIFY(sunday.size() < monday.size());
        // "weekdays" serves only to choose the dishes on the server, so it must not appear in the
        // answer.
        for (const QJsonValue &dish : monday)
            QVERIFY(!dish.toObject().contains("weekdays"));
        // A date that is not written year-month-day is refused instead of being read as a day
        // without dishes.
        QCOMPARE(get("u-ada", "/api/food/dishes?date=15.06.2026").status, 400);
    }

private:
    // The typed counterpart of segmentReport, with the same scope, reason and campus, for tests
    // that read the decoded answer. It sets no position.
    static RouteReportBody reportBody(const QList<QString> &edgeIds)
    {
        RouteReportBody body;
        body.scope = QStringLiteral("segment");
        body.edgeIds = edgeIds;
        body.reason = QStringLiteral("locked_door");
        body.campus = QStringLiteral("tavrin");
        return body;
    }

    // Reads the address from the running server, so it can only be used between init and cleanup.
    AppConfig config() const
    {
        AppConfig config;
        config.baseURL = m_server->baseURL();
        return config;
    }

    // Keeps one client per user for the length of a test, so repeated calls reuse the same token.
    // The map holds pointers, so a returned reference stays valid when other users are added,
    // until cleanup.
    APIClient &client(const QString &userId)
    {
        if (auto it = m_clients.find(userId); it != m_clients.end())
            return *it->second;
        auto api = std::make_unique<APIClient>(config());
        m_server->grantAdmin(*api);
        {
            // Issuing a token changes state that the server thread also uses, hence the lock.
            QMutexLocker lock(&m_server->server().state().mutex);
            api->setToken(m_server->server().state().issueToken(userId));
        }
        return *m_clients.emplace(userId, std::move(api)).first->second;
    }

    // Returns the answer with its status even for refusals, so tests can compare 400 or 429
    // directly without catching an exception.
    APIClient::Response post(const QString &userId, const QString &path, const QByteArray &body)
    {
        return waitForTask(
            client(userId).rawRequest("POST", path, body, { { "Content-Type", "application/json" } }));
    }

    APIClient::Response get(const QString &userId, const QString &path)
    {
        return waitForTask(client(userId).rawRequest("GET", path, std::nullopt, {}));
    }

    // What the server tells this user's client to avoid: "mine" for own reports, "blocked" for
    // edges closed to everyone, and "refresh_s".
    QJsonObject avoid(const QString &userId)
    {
        return objectOf(get(userId, "/api/route/avoid?campus=tavrin").body);
    }

    // Looks into the server's state instead of asking a route, so it also sees reports that had no
    // effect on anybody's routes.
    int reportsStored()
    {
        QMutexLocker lock(&m_server->server().state().mutex);
        return int(m_server->server().state().routeReports.reports().size());
    }

    // Gives the first non-empty picture path in the menu file, or an empty string if the file
    // cannot be opened or names no picture. The caller checks for that.
    QString firstDishPicture()
    {
        QFile file(DevVenueFiles::defaultRoot() + "/food/dishes.json");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QJsonValue &dish : objectOf(file.readAll()).value("dishes").toArray()) {
            const QString url = dish.toObject().value("image_url").toString();
            if (!url.isEmpty())
                return url;
        }
        return {};
    }

    // Ids of the graph's first three edges, set once in initTestCase and only read afterwards.
    QString m_edgeA;
    QString m_edgeB;
    QString m_edgeC;
    QList<NavLonLat> m_middles; ///< the middles of the graph's first three edges
    // Declared before the clients, so that it is destroyed after them, in line with the order in
    // cleanup.
    std::optional<DevServerThread> m_server;
    std::map<QString, std::unique_ptr<APIClient>> m_clients;
};

QTEST_GUILESS_MAIN(TestNavDataRoutes)
#include "tst_navdataroutes.moc"
