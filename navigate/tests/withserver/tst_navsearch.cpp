// SPDX-License-Identifier: MIT
// The navigate model's search field on the sample campus over loopback: the debounce, blank
// and line-break texts, the return key's wait, and what picking a hit does. Virtual time.
#include "navigate/navsearching.h"
#include "navigate/tests/withserver/navtestenv.h"

using namespace qvn;
using namespace qvn::testing;

namespace {

// Each test builds its own environment, so request counts, the feedback log and virtual time do
// not carry over from one test to the next.
struct SearchReady : NavEnv
{
    SearchReady()
    {
        // The feedback log is cleared only after the start has run, so whatever a test finds in it
        // was caused by the test itself.
        QVERIFY(start());
        feedback.clear();
    }
    /// Types `text` and lets the debounce and the search run to their end.
    void search(const QString &text)
    {
        model->setQuery(text);
        // The extra 0.01 s takes the virtual clock just past the debounce. The answer then comes
        // over real loopback networking, which the virtual clock does not drive, so the next line
        // waits on the event loop.
        advance(NavSearching::kDebounceS + 0.01);
        QTRY_VERIFY(!model->searching());
    }
};

// Without `at`, lon and lat are left untouched, which is how the tests get a hit that has no
// location. The title is built from the id, so id "r" gives the "Title r" that the expected toasts
// contain.
SearchHitDTO hitAt(const QString &type, const QString &id, std::optional<NavLonLat> at)
{
    SearchHitDTO h;
    h.type = type;
    h.id = id;
    h.title = QStringLiteral("Title ") + id;
    h.levelId = QStringLiteral("QHV.HG.1");
    if (at) {
        h.lon = at->lon;
        h.lat = at->lat;
    }
    return h;
}

FriendLocation friendFixAt(const QString &id, NavLonLat at, double t)
{
    FriendLocation f;
    f.userId = id;
    f.lon = at.lon;
    f.lat = at.lat;
    // `t` is in seconds and Qt wants milliseconds: 12.5 becomes 12500. Fractions below a
    // millisecond are cut off.
    f.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(t * 1000), Qt::UTC);
    return f;
}

} // namespace

// Two kinds of time meet in these tests. Debounce and waits move only through `advance()`, while
// server answers need the event loop, hence the QTRY macros and `settle()`. A check that nothing
// happens should do both first, or it passes merely because nothing had a chance to run.
class TestNavSearch : public QObject
{
    Q_OBJECT

private slots:
    void typingDebounces()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        // Holding starts before any text is typed, so the one request stays visible on the server
        // and the search cannot finish before the checks below.
        env.server.holdAnswers(QStringLiteral("/api/search"));
        QSignalSpy written(&m, &NavigateModel::resultsChanged);
        m.setQuery(QStringLiteral("h"));
        // `searching()` is true from the keystroke on, not only once a request is out.
        QVERIFY(m.searching());
        env.advance(0.1);
        m.setQuery(QStringLiteral("hg"));
        env.advance(0.1); // the "h" search would have run by now
        m.setQuery(QStringLiteral("hg1"));
        // The edits fall at 0, 0.1 and 0.2 s. This reaches 0.35 s, only 0.15 s after the last one,
        // so nothing may have run. The later 0.05 s completes 0.2 s since "hg1", which shows that
        // each edit restarts the delay.
        env.advance(0.15);
        settle();
        QCOMPARE(written.count(), 0);
        QVERIFY(m.searching());
        env.advance(0.05);
        // One request reaches the server, for the last text only.
        QTRY_COMPARE(env.server.heldAnswers().size(), 1);
        const dev::DevHeldAnswer asked = env.server.heldAnswers().first();
        // The order of the query parameters is left open: q may come first or after another one.
        QVERIFY2(
            asked.query.startsWith(QLatin1String("q=hg1&")) || asked.query.contains(QLatin1String("&q=hg1")),
            qPrintable(asked.query));
        // Ending the hold affects later requests only. The answer already held stays back until it
        // is released by its id.
        env.server.stopHolding();
        QVERIFY(env.server.releaseAnswer(asked.id));
        QTRY_VERIFY(!m.searching());
        QCOMPARE(written.count(), 1);
        // Counted before the direct `runSearch` calls below, so that those cannot add to it.
        QCOMPARE(env.server.requests(QStringLiteral("/api/search")), 1);
        // The hits of "hg1", not those of the texts typed before it.
        QList<SearchHitDTO> hg1, hg;
        // `runSearch` is called directly, without the debounce, to get reference lists for both
        // texts. They must differ, or the last comparison could not tell whose hits the model
        // shows.
        QVERIFY(finish(m.runSearch(QStringLiteral("hg1")).then([&](QList<SearchHitDTO> h) { hg1 = h; })));
        QVERIFY(finish(m.runSearch(QStringLiteral("hg")).then([&](QList<SearchHitDTO> h) { hg = h; })));
        QVERIFY(!hg1.isEmpty());
        QVERIFY(hg1 != hg);
        QCOMPARE(m.results(), hg1);
    }

    void serverAskedFromTwoCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests");
        QTest::newRow("one letter") << "g" << 0;
        QTest::newRow("one letter with spaces around is still short") << " g" << 1;
        QTest::newRow("two letters") << "gr" << 1;
        // An e followed by a combining accent is two QString units but one visible character. No
        // request is expected, so the limit cannot be a plain `size()` check.
        QTest::newRow("one accented letter") << QStringLiteral("e\u0301") << 0;
    }
    void serverAskedFromTwoCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, requests);
        SearchReady env;
        env.search(text);
        // `search()` returns once `searching()` is false again, even when no request was made, so
        // a count of 0 here is final and not just early.
        QCOMPARE(env.server.requests(QStringLiteral("/api/search")), requests);
    }

    void serverHitsJoinTheDevice()
    {
        SearchReady env;
        // The match is on type and id together, and only on presence, because the device's own
        // hits may stand ahead of the server's.
        env.search(QStringLiteral("grace"));
        QStringList ids;
        for (const SearchHitDTO &hit : env.model->results())
            ids << hit.type + u':' + hit.id;
        QVERIFY2(ids.contains(QStringLiteral("person:u-grace")), qPrintable(ids.join(u' ')));
    }

    void hostileServerLists_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QByteArray tenThousand = "[";
        // The first round adds no comma, so the text stays valid JSON:
        // [{"id":"0",...},{"id":"1",...}]. Every id is different, so the expected 10000 are
        // separate hits.
        for (int i = 0; i < 10000; ++i)
            tenThousand += QByteArray(i ? "," : "") + "{\"id\":\"" + QByteArray::number(i)
                + "\",\"type\":\"alien\",\"title\":\"X\"}";
        tenThousand += "]";
        // A list that does not read is a failed server part: the device's hits alone.
        QTest::newRow("hits without ids") << QByteArray(R"([{"type":"person","title":"No id"}])") << 0;
        QTest::newRow("unknown types, nothing else: shown")
            << QByteArray(R"([{"id":"a","type":"alien","title":"A"}])") << 1;
        QTest::newRow("10k hits") << tenThousand << 10000;
        QTest::newRow("not a list") << QByteArray(R"({"items":"nope"})") << 0;
        QTest::newRow("numbers") << QByteArray("[1,2,3]") << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << 0;
    }
    void hostileServerLists()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        SearchReady env;
        dev::DevFaults faults;
        faults.pathPrefix = QStringLiteral("/api/search");
        // The fault answers with status 200, so the body reaches the code that reads lists instead
        // of being turned away as an HTTP error.
        faults.errorStatus = 200;
        faults.errorBody = body;
        env.server.server().setFaults(faults);
        env.search(QStringLiteral("zzqqxxjj")); // nothing on the device
        QCOMPARE(env.model->results().size(), count);
    }

    void blankClearsAtOnce()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        env.search(QStringLiteral("HG 1.04"));
        QVERIFY(!m.results().isEmpty());
        // The checks follow with no `advance()` in between: the clearing happens inside
        // `setQuery`, without a debounce.
        m.setQuery(QStringLiteral(" \t "));
        QVERIFY(m.results().isEmpty());
        QVERIFY(!m.searching());
        // The cleared text's task never comes back with hits.
        env.advance(1);
        settle();
        QVERIFY(m.results().isEmpty());
    }

    void lineBreaksAreSearched()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        // Unlike the spaces and tab in the test above, a lone line break does not count as blank.
        // It goes through the debounce and a full search, which then finds nothing.
        m.setQuery(QStringLiteral("\n"));
        QVERIFY(m.searching());
        env.advance(0.2);
        QTRY_VERIFY(!m.searching());
        QVERIFY(m.results().isEmpty()); // the database trims them away
    }

    void returnPicksFirstShown()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        env.search(QStringLiteral("HG 1.04"));
        // The hit is copied before the submit, because picking empties the query and the result
        // list may go with it.
        const SearchHitDTO first = m.results().first();
        m.setSearchActive(true);
        // The results are already in, so the pick happens within this call and the query is empty
        // without any `advance()`.
        m.submitSearch();
        QCOMPARE(m.query(), QString());
        QVERIFY(!m.searchActive());
        // Selection ids carry a prefix before the hit's id, such as "place-r" for hit "r", so only
        // the end is compared.
        QTRY_VERIFY(m.selectionId().endsWith(first.id));
    }

    void returnWaitsForTheSearch()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        m.setQuery(QStringLiteral("HG 1.04"));
        // Return is pressed while the debounce still runs. There are no hits for this text yet, so
        // the query has to stay until the search is done.
        m.submitSearch();
        QCOMPARE(m.query(), QStringLiteral("HG 1.04"));
        env.advance(NavSearching::kDebounceS + 0.01);
        QTRY_VERIFY(!m.searching());
        QCOMPARE(m.query(), QStringLiteral("HG 1.04")); // the wait notices at its next round
        const SearchHitDTO first = m.results().first();
        // The waiting return key looks at the search in rounds on the virtual clock, and 0.1 s is
        // enough for the next one.
        env.advance(0.1);
        QCOMPARE(m.query(), QString());
        QTRY_VERIFY(m.selectionId().endsWith(first.id));
    }

    void returnGivesUpWaitingAfterOneAndAHalfSeconds()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        // The server holds its answer: the search stays out.
        env.server.holdAnswers(QStringLiteral("/api/search"));
        m.setQuery(QStringLiteral("gr"));
        env.advance(NavSearching::kDebounceS + 0.01);
        QTRY_COMPARE(env.server.heldAnswers().size(), 1);
        // The device's own hits for the text lead any merged list.
        QList<SearchHitDTO> deviceFirst;
        // New requests are answered again while the first one stays held. The direct search can
        // therefore finish, and the model's own search stays open, as the `searching()` check
        // confirms.
        env.server.stopHolding();
        QVERIFY(
            finish(m.runSearch(QStringLiteral("gr")).then([&](QList<SearchHitDTO> h) { deviceFirst = h; })));
        QVERIFY(!deviceFirst.isEmpty());
        QVERIFY(m.searching());
        m.submitSearch();
        // The wait counts from the submit, not from the typing. 1.45 s is just short of the limit
        // and the further 0.1 s makes 1.55 s, so the two checks sit on either side of 1.5 s.
        env.advance(1.45);
        settle();
        QCOMPARE(m.query(), QStringLiteral("gr"));
        env.advance(0.1);
        QTRY_COMPARE(m.query(), QString());
        QTRY_VERIFY(m.selection());
        QVERIFY2(m.selectionId().endsWith(deviceFirst.first().id), qPrintable(m.selectionId()));
        // The held answer arrives late and writes nothing.
        QVERIFY(env.server.releaseAnswer(env.server.heldAnswers().first().id));
        env.advance(1);
        settle();
        QVERIFY(m.results().isEmpty());
        QVERIFY(!m.searching());
    }

    void returnThenEditPicksNothing()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        m.setQuery(QStringLiteral("HG 1.04"));
        m.submitSearch();
        env.advance(0.05);
        // The edit comes 0.05 s after return, while the key still waits. The wait belongs to the
        // text it was pressed for, so it must not pick a hit of the new one.
        m.setQuery(QStringLiteral("HG 1.05"));
        env.advance(2);
        QTRY_VERIFY(!m.searching());
        // The first 2 s cover the debounce and the longest wait. These come after the new search
        // has ended, when a surviving wait would find hits to pick.
        env.advance(2);
        settle();
        QCOMPARE(m.query(), QStringLiteral("HG 1.05"));
        QVERIFY(!m.selection());
        // Picking a hit logs an "impact light" feedback, so an empty log shows that no pick was
        // even tried.
        QVERIFY(env.feedback.log().isEmpty());
    }

    // ---- picking a hit ---------------------------------------------------------------------

    void selectHitBranches_data()
    {
        // The first four columns set up the case: whether a route start is being picked, the hit's
        // type, whether it has a location, and whether the friend shares one. The others are the
        // state expected after the pick.
        QTest::addColumn<bool>("picking");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("located");
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("pickingAfter");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("selection");
        // A refused start keeps the typed text and stays in picking mode, so the user can choose
        // another hit straight away.
        QTest::newRow("start without a location")
            << true << "room" << false << false
            << "Title r has no location. Pick a room, building or entrance."
            << "typed" << true << ""
            << "";
        // An accepted start ends picking and selects nothing on the map.
        QTest::newRow("start with a location") << true << "room" << true << false << ""
                                               << "" << false << ""
                                               << "";
        QTest::newRow("person not sharing")
            << false << "person" << false << false << "Title r isn't sharing their location with you."
            << "" << false << ""
            << "";
        QTest::newRow("person sharing") << false << "person" << false << true << ""
                                        << "" << false << "friends"
                                        << "friend-r";
        QTest::newRow("place") << false << "room" << true << false << ""
                               << "" << false << ""
                               << "place-r";
        // A missing location only rules a hit out as a route start; as a plain pick it is still
        // selected.
        QTest::newRow("course without a location") << false << "course" << false << false << ""
                                                   << "" << false << ""
                                                   << "place-r";
    }
    void selectHitBranches()
    {
        QFETCH(bool, picking);
        QFETCH(QString, type);
        QFETCH(bool, located);
        QFETCH(bool, sharing);
        QFETCH(QString, toast);
        QFETCH(QString, query);
        QFETCH(bool, pickingAfter);
        QFETCH(QString, mode);
        QFETCH(QString, selection);
        SearchReady env;
        NavigateModel &m = *env.model;
        const NavLonLat friendPoint { 7.4385, 46.9511 };
        // The fix is dated 10 s before the environment's clock, not the system's, since virtual
        // time decides how old it is.
        if (sharing)
            env.friends.fixes
                = { { "r", friendFixAt(QStringLiteral("r"), friendPoint, env.clock.now() - 10) } };
        m.setQuery(QStringLiteral("typed"));
        m.setSearchActive(true);
        m.setPickingStart(picking);
        env.feedback.clear();
        // The explicit std::optional gives both branches of the conditional a common type; a bare
        // point and std::nullopt have none.
        m.selectHit(hitAt(type, QStringLiteral("r"), located ? std::optional(kHG104) : std::nullopt));
        // `value(0)` yields an empty string when the log is empty, so the test fails with a
        // message instead of an index assertion.
        QCOMPARE(env.feedback.log().value(0), QStringLiteral("impact light"));
        QVERIFY(!m.searchActive());
        QCOMPARE(m.toastText(), toast);
        QCOMPARE(m.query(), query);
        QCOMPARE(m.pickingStart(), pickingAfter);
        QCOMPARE(m.modeText(), mode);
        // Toast, query and mode are set by the time `selectHit` returns, but the selection may
        // follow later, so it is waited for. The camera is checked only after that.
        QTRY_COMPARE(m.selectionId(), selection);
        if (sharing) {
            QCOMPARE(env.scene().camera()->center, friendPoint);
            QCOMPARE(env.scene().camera()->zoom, NavSearching::kFriendZoom);
        }
    }

    void pickedHitStartsTheRoute()
    {
        SearchReady env;
        NavigateModel &m = *env.model;
        Destination destination;
        destination.title = QStringLiteral("HG 2.01");
        destination.roomId = QStringLiteral("QHV.HG.2.01");
        // The destination has to be pending when the hit is picked: the hit supplies only the
        // start, and the two together make the request.
        m.setPendingRouteDestination(destination);
        m.setPickingStart(true);
        const SearchHitDTO start = hitAt(QStringLiteral("room"), QStringLiteral("QHV.HG.1.04"), kHG104);
        m.selectHit(start);
        // The request goes out within the pick itself. Its fields are compared before the event
        // loop runs, and the answer is awaited afterwards.
        QVERIFY(m.routeLoading());
        const auto asked = m.lastRouteRequest();
        QVERIFY(asked);
        QCOMPARE(asked->d, destination);
        QCOMPARE(asked->start, kHG104);
        QCOMPARE(asked->startLevel, start.levelId);
        QCOMPARE(asked->startLabel, start.title);
        QTRY_VERIFY(!m.routeLoading());
        QVERIFY(m.routeSession());
    }

    void pickedGroupOpensSocials()
    {
        SearchReady env;
        // The tab is set first, so that finding socials afterwards proves the pick switched it.
        env.app->setSelectedTab(AppTab::navigate);
        env.model->selectHit(hitAt(QStringLiteral("group"), QStringLiteral("g-lunch"), std::nullopt));
        QCOMPARE(env.app->pendingGroupId(), std::optional<QString>(QStringLiteral("g-lunch")));
        QCOMPARE(env.app->selectedTab(), AppTab::socials);
        QVERIFY(!env.model->selection());
    }

    void subtitleNamesTheFloor()
    {
        SearchReady env;
        SearchHitDTO hit = hitAt(QStringLiteral("room"), QStringLiteral("x"), std::nullopt);
        hit.building = QStringLiteral("HG");
        // The floor name is the last part of the level id: "QHV.HG.U1" gives "U1".
        hit.levelId = QStringLiteral("QHV.HG.U1");
        QCOMPARE(env.model->hitSubtitle(hit), QStringLiteral("HG · Floor U1"));
    }

    // The debounce and the return key's wait end with the model: their clock calls go with it,
    // and no search reaches the server afterwards.
    void destroyedWhileWaiting()
    {
        SearchReady env;
        settle();
        // The running environment may have clock calls of its own, so the counts are compared with
        // this baseline and not with zero.
        const int idle = env.clock.pending();
        const int searches = env.server.requests(QStringLiteral("/api/search"));
        env.model->setQuery(QStringLiteral("HG 1.04"));
        env.model->submitSearch();
        QCOMPARE_GT(env.clock.pending(), idle); // the debounce and the return key wait
        env.model.reset();
        // At most, not equal: the baseline was taken with the model alive, and calls the model
        // held while idle go away with it too.
        QCOMPARE_LE(env.clock.pending(), idle);
        // 3 s is longer than the debounce and the return key's 1.5 s together, so any call left
        // behind would have fired.
        env.advance(3);
        settle();
        QCOMPARE(env.server.requests(QStringLiteral("/api/search")), searches);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below for
// Q_OBJECT to link.
QTEST_MAIN(TestNavSearch)
#include "tst_navsearch.moc"
