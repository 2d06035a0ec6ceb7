// SPDX-License-Identifier: MIT
// The room photo store against the dev server's room-information stub on loopback (the sample
// campus's "roominfo/"): what is asked, what is remembered, and what is asked again.
#include "core/processuntil.h"
#include "navigate/roomphotostore.h"
#include "navigate/tests/withserver/roomphotosamples.h"
#include "platform/clock/manualclock.h"
#include "tools/devserver/devroominfo.h"
#include "tools/devserver/devserverthread.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace qvn;
using namespace qvn::testing;

namespace {

/// Runs a lookup to its end on the event loop.
std::optional<RoomPhoto> run(QCoro::Task<std::optional<RoomPhoto>> task)
{
    // The outer optional says whether the lookup has ended, the inner one whether it found a
    // photo. With a single level, "no photo" would look like "not finished" and the loop would go
    // on waiting.
    std::optional<std::optional<RoomPhoto>> result;
    // The continuation writes to the local `result`, so the task is kept in a variable until the
    // loop below is done.
    auto watched = task.then([&result](std::optional<RoomPhoto> photo) { result = std::move(photo); });
    processUntil([&result] { return result.has_value(); });
    return result.value_or(std::nullopt);
}

} // namespace

// Qt Test runs `init` and `cleanup` around every test and every data row. Server and store are
// therefore new each time, with counts at zero and nothing remembered, while the clock and the
// network manager are shared by all tests.
class TestRoomPhotoStore : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_server.emplace();
        QUrl base = m_server->baseURL();
        base.setPath(QStringLiteral("/roominfo"));
        // The store is built after the server is up because it needs the base URL. `m_info` is
        // looked up anew for the same reason: it goes with the server of this test.
        m_store = std::make_unique<RoomPhotoStore>(base, m_clock, &m_network);
        m_info = dev::DevRoomInfo::of(m_server->server());
        QVERIFY(m_info);
    }
    void cleanup()
    {
        // The store goes first, so it never outlives the server it asks.
        m_store.reset();
        m_server.reset();
    }

    // One request per key; later lookups, by any spelling of the code, come from memory.
    void aPhotoIsAskedForOnce()
    {
        const QString key = keyWithPhoto();
        QVERIFY(!key.isEmpty());
        // Lower case with dashes for spaces: a key like "NW 3 99" would become "nw-3-99". The
        // store has to bring both spellings to the same key.
        const QString code = QString(key).toLower().replace(u' ', u'-');
        const auto photo = run(m_store->photo(code));
        QVERIFY(photo);
        QCOMPARE(QUrl(photo->url).host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m_info->requests(key), 1);
        QCOMPARE(run(m_store->photo(key)), photo);
        QCOMPARE(m_info->requests(key), 1);
        // The picture it names is served.
        QNetworkAccessManager network;
        // `reply` is declared after `network`, so it is destroyed before the manager that created
        // it.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(photo->url)));
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
        QVERIFY(reply->readAll().startsWith("\x89PNG"));
    }

    void fallbackIsRememberedUnderTheFirstKey()
    {
        const QString key = keyWithPhoto();
        // The longer code is asked for first and has no photo of its own, so the store goes on to
        // the plain key: one request each.
        const auto photo = run(m_store->photo(key + ".2"));
        QVERIFY(photo);
        QCOMPARE(m_info->requests(key + ".2"), 1);
        QCOMPARE(m_info->requests(key), 1);
        QVERIFY(m_store->cached(key + ".2"));
        QVERIFY(!m_store->cached(key)); // the fallback key gets no entry of its own
    }

    void definitiveNoneIsRemembered()
    {
        const auto none = run(m_store->photo("NW 3 99"));
        QVERIFY(!none);
        QCOMPARE(m_info->requests("NW 3 99"), 1);
        // std::in_place builds an outer optional that holds an empty inner one, meaning "known to
        // have no photo". A plain std::nullopt would mean "not remembered".
        QCOMPARE(m_store->cached("NW 3 99"), (std::optional<std::optional<RoomPhoto>>(std::in_place)));
        // Same room in another spelling: "nw-3-099" also becomes "NW 3 99", leading zero dropped,
        // so memory answers.
        QVERIFY(!run(m_store->photo("nw-3-099")));
        QCOMPARE(m_info->requests("NW 3 99"), 1);
        // A record without a usable image is definitive too.
        const QString plansOnly = sampleRoomKey(false);
        QVERIFY(!plansOnly.isEmpty());
        QVERIFY(!run(m_store->photo(plansOnly)));
        QVERIFY(m_store->cached(plansOnly));
    }

    void codesWithoutKeyAreNeverAsked()
    {
        QVERIFY(!run(m_store->photo("NW 3.01")));
        // The count covers the whole server, so a request under any path would show.
        QCOMPARE(m_server->server().requestCount(), 0);
    }

    void failuresAreAskedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("filler");
        QTest::newRow("500") << 500 << qint64(0);
        QTest::newRow("429") << 429 << qint64(0);
        QTest::newRow("body over 1 MB") << 0 << qint64(RoomPhotoStore::kMaxRecordBytes + 1);
    }
    void failuresAreAskedAgain()
    {
        QFETCH(int, status);
        QFETCH(qint64, filler);
        const QString key = keyWithPhoto();
        dev::DevFaults faults;
        faults.pathPrefix = QStringLiteral("/roominfo");
        faults.errorStatus = status;
        faults.fillerBytes = filler;
        // The fault hits one request only, so the second lookup gets the real record.
        faults.count = 1;
        m_server->server().setFaults(faults);
        QVERIFY(!run(m_store->photo(key)));
        QVERIFY(!m_store->cached(key));
        QVERIFY(run(m_store->photo(key))); // asked again, and now it answers
        // Two in total, one per lookup: the store does not retry within a lookup.
        QCOMPARE(m_server->server().requestCountsByPath().value("/roominfo"), 2);
    }

    void timeOutOnTheStoresClock()
    {
        const QString key = keyWithPhoto();
        m_info->holdNext(1);
        auto lookup = m_store->photo(key);
        // The request must have reached the server before the clock moves, so that the lookup's
        // timeout is already running. This wait is in real time, the timeout in virtual time.
        QVERIFY(QTest::qWaitFor([&] { return m_server->server().heldCount() == 1; }, 20000));
        m_clock.advance(RoomPhotoStore::kTimeoutS);
        QVERIFY(!run(std::move(lookup)));
        QVERIFY(!m_store->cached(key));
    }

    void requesterGoneAbortsTheRequest()
    {
        const QString key = keyWithPhoto();
        m_info->holdNext(1);
        auto requester = std::make_unique<QObject>();
        auto lookup = m_store->photo(key, requester.get());
        QVERIFY(QTest::qWaitFor([&] { return m_server->server().heldCount() == 1; }, 20000));
        requester.reset();
        // The lookup still ends, with no photo, when its requester is destroyed. That says nothing
        // about the room, so it is not remembered.
        QVERIFY(!run(std::move(lookup)));
        QVERIFY(!m_store->cached(key));
    }

    void simultaneousFirstLookupsBothAsk()
    {
        const QString key = keyWithPhoto();
        auto first = m_store->photo(key);
        // Both lookups start before the event loop runs, so neither finds an answer in memory. The
        // store does not join them into one request.
        auto second = m_store->photo(key);
        QVERIFY(run(std::move(first)));
        QVERIFY(run(std::move(second)));
        QCOMPARE(m_info->requests(key), 2);
    }

private:
    QString keyWithPhoto() const { return sampleRoomKey(true); }

    ManualClock m_clock { 1.8e9 };
    QNetworkAccessManager m_network;
    std::optional<dev::DevServerThread> m_server;
    // Declared after the clock, network manager and server, so it is destroyed before all three.
    std::unique_ptr<RoomPhotoStore> m_store;
    dev::DevRoomInfo *m_info = nullptr;
};

QTEST_GUILESS_MAIN(TestRoomPhotoStore)
#include "tst_roomphotostore.moc"
