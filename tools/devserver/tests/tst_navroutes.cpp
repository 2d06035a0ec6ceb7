// SPDX-License-Identifier: MIT
// The dev server's search and route endpoints over loopback on the sample campus, the held
// answers that let a test choose the order in which overlapping requests finish, and the
// per-path request counts.
#include "core/apiclient.h"
#include "core/processuntil.h"
#include "core/types/placerecords.h"
#include "core/waitfortask.h"
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devvenuefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace qvn;
using namespace qvn::dev;

namespace {

/// A request body as the app sends it, from a room to a room.
QByteArray roomsBody(
    const QString &from, const QString &to, bool stepFree = false, const QString &vertical = "any")
{
    // Both options are written even when they have their default values, so a test of what the
    // server assumes without them must spell out its own JSON, as the "defaults" row of
    // refusedBodies_data does.
    return QJsonDocument(QJsonObject { { "from", QJsonObject { { "room_id", from } } },
                             { "to", QJsonObject { { "room_id", to } } }, { "step_free", stepFree },
                             { "vertical", vertical } })
        .toJson(QJsonDocument::Compact);
}

// Each test builds its own fixture, so held answers, request counts and a changed campus folder
// never carry over. The order of the members matters: the token is issued by the server above it.
// A reply kept in a unique_ptr must be declared after the fixture, because the network manager is
// its parent and would otherwise delete it first.
struct Fixture
{
    DevServerThread server;
    // Taken straight from the server's state, without a sign-in request. start() reads it afresh
    // for each request, so a test can clear it to act as a signed-out caller.
    QString token = server.server().state().issueToken(QStringLiteral("u-ada"));
    QNetworkAccessManager network;

    /// Starts a request with the user's token; the caller owns the reply.
    QNetworkReply *start(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {})
    {
        // The path and query are joined on as URL text, so callers percent-encode them themselves,
        // as in "q=HG%20E.01".
        QNetworkRequest request(QUrl(server.baseURL().toString() + pathAndQuery));
        request.setRawHeader("X-QVN-Token", token.toUtf8());
        // Sent with every request, so the same helper also serves the /__dev/ routes. It does not
        // replace the user's token: searchNeedsSignIn still expects 401 with this header set.
        request.setRawHeader(kAdminSecretHeader, server.adminSecret());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return network.sendCustomRequest(request, method, body);
    }
    /// The status and body of one finished request.
    std::pair<int, QByteArray> call(
        const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {})
    {
        std::unique_ptr<QNetworkReply> reply(start(method, pathAndQuery, body));
        // The wait runs the event loop that the reply needs to make progress. If it gives up, the
        // status is -1, which no HTTP answer has, so a comparison with an expected status fails
        // instead of hanging.
        if (!processUntil([&] { return reply->isFinished(); }))
            return { -1, {} };
        return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
    }
    /// "type:id" of each hit of a search answer.
    QStringList search(const QString &query)
    {
        const auto [status, body] = call("GET", "/api/search?" + query);
        // A failure becomes a one-element list such as "status 503". Without this, a refused
        // search would look like a search without hits and would pass the rows that expect an
        // empty list.
        if (status != 200)
            return { QStringLiteral("status %1").arg(status) };
        QStringList hits;
        for (const SearchHitDTO &hit : decodeJsonBytes<QList<SearchHitDTO>>(body))
            hits << hit.type + u':' + hit.id;
        return hits;
    }
};

/// A campus folder holding only a walk graph of two unconnected corridors on one level.
bool writeSplitCampus(const QString &dir)
{
    // Nodes 1 and 2 are joined, and so are 3 and 4, but no edge leads from one pair to the other.
    // All four share a latitude and a level, so longitude alone tells the corridors apart: 7.4370
    // to 7.4371 and 7.4380 to 7.4381.
    const QByteArray graph = R"({"schema": 2, "campus": "tavrin",
        "nodes": [[1, 7.4370, 46.9500, "QHV.X.E"], [2, 7.4371, 46.9500, "QHV.X.E"],
                  [3, 7.4380, 46.9500, "QHV.X.E"], [4, 7.4381, 46.9500, "QHV.X.E"]],
        "edges": [[1, 2, 7.6, "corridor", true, 1, null, "open"], [3, 4, 7.6, "corridor", true, 1, null, "open"]]})";
    QFile file(dir + QStringLiteral("/graph/tavrin.v2.json"));
    // The order of the conditions counts: opening a QFile for writing does not create missing
    // folders, so mkpath has to succeed first. The file is closed on return, which flushes the
    // graph to disk before the server is pointed at it.
    return QDir(dir).mkpath(QStringLiteral("graph")) && file.open(QIODevice::WriteOnly)
        && file.write(graph) > 0;
}

QByteArray pointsBody(double fromLon, double toLon)
{
    const auto point = [](double lon) {
        return QJsonObject { { "point",
            QJsonObject { { "lon", lon }, { "lat", 46.95 }, { "level_id", "QHV.X.E" } } } };
    };
    return QJsonDocument(QJsonObject { { "from", point(fromLon) }, { "to", point(toLon) } }).toJson();
}

// Keeps the order and the repeats of the legs, so that a failed check in route() can print the
// whole sequence.
QStringList legKinds(const RouteDTO &route)
{
    QStringList kinds;
    for (const RouteLegDTO &leg : route.legs)
        kinds << leg.kind;
    return kinds;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and its
// namesake then runs once per row, with a new server each time.
class TestNavRoutes : public QObject
{
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("first");
        // True means the hits must equal "first" exactly; false means they only have to begin with
        // it, for queries that may also match other sample data.
        QTest::addColumn<bool>("all");
        QTest::newRow("missing q") << "" << QStringList {} << true;
        // The query decodes to a space, a tab and a newline. It has to give an empty list with
        // status 200, since search() would turn an error status into a list entry.
        QTest::newRow("blank q") << "q=%20%09%0A" << QStringList {} << true;
        QTest::newRow("friend") << "q=grace" << QStringList { "person:u-grace" } << true;
        // Emmy is no friend but discoverable; the caller never finds themself.
        QTest::newRow("not self") << "q=ada" << QStringList {} << false;
        QTest::newRow("other user") << "q=Emmy%20N" << QStringList { "person:u-emmy" } << true;
        QTest::newRow("group") << "q=lunch" << QStringList { "group:g-lunch" } << true;
        QTest::newRow("course by number") << "q=227-1001" << QStringList { "course:227-1001-00L" } << false;
        QTest::newRow("course before lecturer")
            << "q=ammann" << QStringList { "course:227-1001-00L", "lecturer:l-ammann" } << false;
        QTest::newRow("rooms") << "q=HG%20E.01" << QStringList { "room:QHV.HG.E.01" } << false;
        // A latitude that is not a number must not fail the request; the room is still found as if
        // no position had been sent.
        QTest::newRow("unreadable lat ignored")
            << "q=HG%20E.01&lat=north&lon=7.43" << QStringList { "room:QHV.HG.E.01" } << false;
        // The bytes C3 AC are UTF-8 for an i with a grave accent, so the accented word must still
        // find the course "Linear Algebra I".
        QTest::newRow("diacritics folded")
            << "q=l%C3%ACnear" << QStringList { "course:227-1001-00L" } << false;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, first);
        QFETCH(bool, all);
        Fixture f;
        const QStringList hits = f.search(query);
        // mid() stops at the end of a shorter list, so too few hits fail the comparison rather
        // than reading out of range.
        QCOMPARE(all ? hits : hits.mid(0, first.size()), first);
        QVERIFY(!hits.contains("person:u-ada"));
    }

    void searchThroughTheClient()
    {
        Fixture f;
        AppConfig config;
        config.baseURL = f.server.baseURL();
        APIClient api(config);
        api.setToken(f.token);
        const QList<SearchHitDTO> hits = waitForTask(api.search(QStringLiteral("linear"), 46.95, 7.43));
        // Has to come before first(), which must not be called on an empty list; a failed QVERIFY
        // leaves the test function.
        QVERIFY(!hits.isEmpty());
        // The course sits in its lecture hall, so the app can route to it.
        const SearchHitDTO course = hits.first();
        QCOMPARE(course.type, QStringLiteral("course"));
        QCOMPARE(course.title, QStringLiteral("Linear Algebra I"));
        QCOMPARE(course.levelId, std::optional<QString>(QStringLiteral("QHV.HG.E")));
        QCOMPARE(course.building, std::optional<QString>(QStringLiteral("HG")));
        QVERIFY(course.lon && course.lat);
        // The count is kept under the path without its query, and it shows that the client sent
        // the search once, with no repeat.
        QCOMPARE(f.server.requests(QStringLiteral("/api/search")), 1);
    }

    void searchNeedsSignIn()
    {
        Fixture f;
        f.token.clear();
        QCOMPARE(f.call("GET", "/api/search?q=grace").first, 401);
        QCOMPARE(f.call("POST", "/api/route", roomsBody("QHV.HG.E.01", "QHV.NW.1.04")).first, 401);
    }

    void route_data()
    {
        QTest::addColumn<bool>("stepFree");
        QTest::addColumn<QString>("vertical");
        // noKind names a kind of leg that must not occur and hasKind one that must. An empty text
        // switches that check off, as in the "any" row, where stairs and lift are both acceptable.
        QTest::addColumn<QString>("noKind");
        QTest::addColumn<QString>("hasKind");
        QTest::newRow("any") << false << "any"
                             << ""
                             << "";
        // The vertical choice stays at "any" here, so step_free alone has to rule out the stairs
        // and bring in the lift.
        QTest::newRow("step-free") << true << "any"
                                   << "stairs"
                                   << "lift";
        QTest::newRow("lift") << false << "lift"
                              << "stairs"
                              << "lift";
        QTest::newRow("stairs") << false << "stairs"
                                << "lift"
                                << "stairs";
    }
    void route()
    {
        QFETCH(bool, stepFree);
        QFETCH(QString, vertical);
        QFETCH(QString, noKind);
        QFETCH(QString, hasKind);
        Fixture f;
        // From the ground floor of HG to the second floor of NW: outdoors and one floor change.
        const auto [status, body]
            = f.call("POST", "/api/route", roomsBody("QHV.HG.E.01", "QHV.NW.2.04", stepFree, vertical));
        QCOMPARE(status, 200);
        const RouteDTO route = decodeJsonBytes<RouteDTO>(body);
        // A loose lower bound, enough to show that the route really leaves the building without
        // tying the test to the exact geometry of the sample campus.
        QVERIFY(route.distanceM > 50);
        QCOMPARE(route.legs.first().levelId, std::optional<QString>(QStringLiteral("QHV.HG.E")));
        QCOMPARE(route.legs.last().levelId, std::optional<QString>(QStringLiteral("QHV.NW.2")));
        QCOMPARE(route.steps.last().text, QStringLiteral("Arrive at NW 2.04"));
        if (!noKind.isEmpty())
            QVERIFY2(!legKinds(route).contains(noKind), qPrintable(legKinds(route).join(u',')));
        if (!hasKind.isEmpty())
            QVERIFY2(legKinds(route).contains(hasKind), qPrintable(legKinds(route).join(u',')));
    }

    void routeFromAPointAndToAPointOfInterest()
    {
        Fixture f;
        AppConfig config;
        config.baseURL = f.server.baseURL();
        APIClient api(config);
        api.setToken(f.token);
        RouteRequestBody body;
        // The longitude comes first here, whereas the client's search call above takes the
        // latitude first. Swapped values would still compile, as both are plain numbers.
        body.from.point = RouteRequestPoint { 7.4379058, 46.950873, QStringLiteral("QHV.HG.E") };
        body.to.poiId = QStringLiteral("QHV.HG.1.P1");
        const RouteDTO route = waitForTask(api.route(body));
        QCOMPARE(route.legs.last().levelId, std::optional<QString>(QStringLiteral("QHV.HG.1")));
        QCOMPARE(route.steps.last().text, QStringLiteral("Arrive at Printer HG 1"));
    }

    void refusedBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("not JSON") << QByteArray("from=HG") << 400;
        QTest::newRow("array") << QByteArray("[]") << 400;
        QTest::newRow("no from") << QByteArray(R"({"to": {"room_id": "QHV.HG.E.01"}})") << 400;
        QTest::newRow("empty to") << QByteArray(R"({"from": {"room_id": "QHV.HG.E.01"}, "to": {}})") << 400;
        QTest::newRow("null endpoint")
            << QByteArray(R"({"from": {"room_id": null}, "to": {"room_id": "QHV.HG.E.01"}})") << 400;
        // 1e999 is far beyond the largest double, about 1.8e308, so it can't be read as a finite
        // latitude.
        QTest::newRow("infinite lat") << QByteArray(
            R"({"from": {"point": {"lon": 7.43, "lat": 1e999}}, "to": {"room_id": "QHV.HG.E.01"}})")
                                      << 400;
        // A number written as text is refused and not converted, even though "7.43" could be read.
        QTest::newRow("text lon") << QByteArray(
            R"({"from": {"point": {"lon": "7.43", "lat": 46.9}}, "to": {"room_id": "QHV.HG.E.01"}})")
                                  << 400;
        QTest::newRow("off the globe") << QByteArray(
            R"({"from": {"point": {"lon": 187, "lat": 46.9}}, "to": {"room_id": "QHV.HG.E.01"}})")
                                       << 400;
        QTest::newRow("unknown vertical")
            << roomsBody("QHV.HG.E.01", "QHV.NW.2.04", false, "escalator") << 400;
        QTest::newRow("vertical not text") << QByteArray(
            R"({"from": {"room_id": "QHV.HG.E.01"}, "to": {"room_id": "QHV.HG.E.02"}, "vertical": 1})")
                                           << 400;
        QTest::newRow("step_free not bool") << QByteArray(
            R"({"from": {"room_id": "QHV.HG.E.01"}, "to": {"room_id": "QHV.HG.E.02"}, "step_free": "yes"})")
                                            << 400;
        // The body is well formed and only the room does not exist, which gives 404 instead of the
        // 400 for a malformed request.
        QTest::newRow("unknown room") << roomsBody("QHV.HG.E.01", "QHV.ZZ.9.99") << 404;
        // Leaves out step_free and vertical, which are therefore optional, and names the target
        // with "roomId", so that spelling is accepted beside "room_id".
        QTest::newRow("defaults") << QByteArray(
            R"({"from": {"room_id": "QHV.HG.E.01"}, "to": {"roomId": "QHV.HG.E.02"}})")
                                  << 200;
    }
    void refusedBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        Fixture f;
        const auto [got, answer] = f.call("POST", "/api/route", body);
        QCOMPARE(got, status);
        if (status != 200)
            QVERIFY(!QJsonDocument::fromJson(answer).object().value("detail").toString().isEmpty());
    }

    void noRoute()
    {
        Fixture f;
        QTemporaryDir campus;
        QVERIFY(writeSplitCampus(campus.path()));
        DevVenueFiles::of(f.server.server())->setRoot(campus.path());
        // Both ends lie on the first corridor, between 7.4370 and 7.4371, so the new folder is in
        // use and can be routed on. This gives the 404 below its meaning: 7.4381 lies on the other
        // corridor.
        QCOMPARE(f.call("POST", "/api/route", pointsBody(7.4370, 7.43705)).first, 200);
        QCOMPARE(f.call("POST", "/api/route", pointsBody(7.4370, 7.4381)),
            std::pair(404, QByteArray(R"({"detail":"no route between rooms"})")));
        {
            // The inner block gives the mutex back before the next request. A handler waiting for
            // it could not answer while the test held it and waited for that answer.
            QMutexLocker lock(&f.server.server().state().mutex);
            f.server.server().state().noRouteReason = QStringLiteral("Door locked");
        }
        // Once a reason is set, the status stays 404 but the body carries "reason" in place of
        // "detail". The comparison is byte for byte, so an additional field would fail it too.
        QCOMPARE(f.call("POST", "/api/route", pointsBody(7.4370, 7.4381)),
            std::pair(404, QByteArray(R"({"reason":"Door locked"})")));
        // A folder without a walk graph cannot route at all, and rooms find nothing.
        QTemporaryDir empty;
        DevVenueFiles::of(f.server.server())->setRoot(empty.path());
        QCOMPARE(f.call("POST", "/api/route", pointsBody(7.4370, 7.4381)).first, 503);
        QCOMPARE(f.search("q=HG%20E.01"), QStringList {});
    }

    // Two overlapping requests come back in the order the test releases them, whichever
    // started first; the server keeps answering other requests meanwhile.
    void heldAnswersLeaveInTheChosenOrder_data()
    {
        QTest::addColumn<bool>("newerFirst");
        QTest::newRow("newer first") << true;
        QTest::newRow("older first") << false;
    }
    void heldAnswersLeaveInTheChosenOrder()
    {
        QFETCH(bool, newerFirst);
        Fixture f;
        f.server.holdAnswers(QStringLiteral("/api/route"));
        std::unique_ptr<QNetworkReply> older(
            f.start("POST", "/api/route", roomsBody("QHV.HG.E.01", "QHV.NW.2.04")));
        // Waiting until the first request is held before starting the second fixes their places in
        // the list: index 0 is the older one. Sent together, they could reach the server in either
        // order.
        QVERIFY(processUntil([&] { return f.server.heldAnswers().size() == 1; }));
        std::unique_ptr<QNetworkReply> newer(
            f.start("POST", "/api/route", roomsBody("QHV.HG.E.01", "QHV.NW.2.04", true)));
        QVERIFY(processUntil([&] { return f.server.heldAnswers().size() == 2; }));
        QCOMPARE(f.call("GET", "/api/search?q=grace").first, 200);

        // This is a copy, so releasing an answer changes the server's list but not this one. The
        // reference "first" and its id therefore stay usable to the end of the test.
        const QList<DevHeldAnswer> held = f.server.heldAnswers();
        QCOMPARE(held[0].path, QStringLiteral("/api/route"));
        // Only the newer request asks for a step-free route, so this confirms which entry is
        // which. The match without a space relies on the compact JSON of roomsBody.
        QVERIFY(held[1].requestBody.contains("\"step_free\":true"));
        QStringList finished;
        connect(older.get(), &QNetworkReply::finished, this, [&] { finished << "older"; });
        connect(newer.get(), &QNetworkReply::finished, this, [&] { finished << "newer"; });
        const DevHeldAnswer &first = newerFirst ? held[1] : held[0];
        QVERIFY(f.server.releaseAnswer(first.id));
        // The second answer is released only after the first has finished at the client. Released
        // together, the two could arrive in either order.
        QVERIFY(processUntil([&] { return finished.size() == 1; }));
        QVERIFY(f.server.releaseAnswer((newerFirst ? held[0] : held[1]).id));
        QVERIFY(processUntil([&] { return finished.size() == 2; }));
        const QStringList order
            = newerFirst ? QStringList { "newer", "older" } : QStringList { "older", "newer" };
        QCOMPARE(finished, order);
        QCOMPARE(older->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(decodeJsonBytes<RouteDTO>(newer->readAll()).distanceM > 0);
        // An answer can be released once; its id is unknown to the server afterwards.
        QVERIFY(!f.server.releaseAnswer(first.id));
    }

    void heldAnswerOfAGoneClientIsDropped()
    {
        Fixture f;
        // The text is matched as the start of the path, so "/api/" holds the searches too.
        f.server.holdAnswers(QStringLiteral("/api/"));
        std::unique_ptr<QNetworkReply> gone(f.start("GET", "/api/search?q=grace"));
        QVERIFY(processUntil([&] { return f.server.heldAnswers().size() == 1; }));
        gone->abort();
        std::unique_ptr<QNetworkReply> waiting(f.start("GET", "/api/search?q=emmy"));
        QVERIFY(processUntil([&] { return f.server.heldAnswers().size() == 2; }));
        QList<DevHeldAnswer> held;
        // The server learns of the abort some time after the client has made it, so the list is
        // fetched anew on each poll. The entry of the gone client stays in the list, marked, which
        // keeps index 0 valid.
        QVERIFY(processUntil([&] {
            held = f.server.heldAnswers();
            return held[0].clientGone;
        }));
        QVERIFY(!held[1].clientGone);
        QVERIFY(!f.server.releaseAnswer(held[0].id));
        QVERIFY(f.server.releaseAnswer(held[1].id));
        QVERIFY(processUntil([&] { return waiting->isFinished(); }));
        QVERIFY(waiting->readAll().contains("u-emmy"));
        // Needed before the last search, which would otherwise be held as well and end with status
        // -1.
        f.server.stopHolding();
        QCOMPARE(f.call("GET", "/api/search?q=grace").first, 200);
    }

    void holdThroughTheAdminRoute()
    {
        Fixture f;
        const auto admin = [&f](const QJsonObject &body) {
            return QJsonDocument::fromJson(f.call("POST", "/__dev/hold", QJsonDocument(body).toJson()).second)
                .object();
        };
        admin({ { "hold", "/api/search" } });
        std::unique_ptr<QNetworkReply> reply(f.start("GET", "/api/search?q=grace"));
        QJsonArray held;
        // The poll itself goes through the server. That works because only paths under
        // "/api/search" are held, so the /__dev/ routes keep answering.
        QVERIFY(processUntil([&] {
            held = QJsonDocument::fromJson(f.call("GET", "/__dev/hold").second)
                       .object()
                       .value("held")
                       .toArray();
            return held.size() == 1;
        }));
        QCOMPARE(held[0].toObject().value("query").toString(), QStringLiteral("q=grace"));
        QVERIFY(!reply->isFinished());
        // One body may carry several orders: this one releases the answer and ends the holding,
        // and the reply already shows the list as it is afterwards.
        const QJsonObject released = admin({ { "release", held[0].toObject().value("id") }, { "stop", "" } });
        QCOMPARE(released.value("released"), QJsonValue(true));
        QCOMPARE(released.value("held").toArray().size(), 0);
        QVERIFY(processUntil([&] { return reply->isFinished(); }));
        QVERIFY(reply->readAll().contains("u-grace"));
        const QJsonObject counts = QJsonDocument::fromJson(f.call("GET", "/__dev/counts").second).object();
        // A held search counts once, not again when it is released.
        QCOMPARE(counts.value("/api/search").toInt(), 1);
    }
};

// Runs the tests with a QCoreApplication, which provides the event loop for the network without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestNavRoutes)
#include "tst_navroutes.moc"
