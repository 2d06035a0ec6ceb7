// SPDX-License-Identifier: MIT
#include "core/portalauth.h"

#include <QtTest>

using namespace qvn;

// Checks how cookies are matched to a host and how they are turned into JSON bytes and back. A
// data table drives the host rule, while the codec is tested in each direction alone and then as a
// round trip. Encoding filters by host and decoding filters by a time the caller passes in, so
// fixed times make the results independent of the machine's clock. The tests share no state, since
// each builds its own cookies.
class TestPortalAuth : public QObject
{
    Q_OBJECT
private slots:
    void hostRule_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << "b.c"
                               << "b.c" << true;
        QTest::newRow("leading dot, same host") << ".b.c"
                                                << "b.c" << true;
        QTest::newRow("subdomain") << ".b.c"
                                   << "a.b.c" << true;
        // "xb.c" ends in the letters "b.c" but not at a label boundary, so a plain suffix
        // comparison would wrongly match here.
        QTest::newRow("suffix without dot") << ".b.c"
                                            << "xb.c" << false;
        QTest::newRow("letter case") << ".B.C"
                                     << "A.b.C" << true;
        // Dots alone name no domain and must match no host, rather than act as a wildcard.
        QTest::newRow("dots only") << "..."
                                   << "b.c" << false;
        QTest::newRow("empty host") << "b.c"
                                    << "" << false;
        QTest::newRow("parent of host does not match child domain") << "a.b.c"
                                                                    << "b.c" << false;
    }
    void hostRule()
    {
        QFETCH(QString, domain);
        QFETCH(QString, host);
        QFETCH(bool, matches);
        QCOMPARE(PortalAuth::cookieMatchesHost(domain, host), matches);
    }

    void encodeKeepsMatchingCookies()
    {
        QNetworkCookie session("sid", "abc");
        session.setDomain(".api.example");
        session.setPath("/");
        session.setSecure(true);
        QNetworkCookie lasting("pref", "1");
        lasting.setDomain("api.example");
        lasting.setPath("/api");
        lasting.setExpirationDate(QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC));
        QNetworkCookie other("x", "y");
        other.setDomain("tracker.example");
        const auto data = PortalAuth::encodeCookies({ session, lasting, other }, "api.example");
        QVERIFY(data);
        const QJsonArray array = parseJsonBytes(*data).toArray();
        QCOMPARE(array.size(), 2);
        // QJsonObject::keys() is sorted, hence the alphabetical list. "expires" is absent because
        // the first cookie is a session cookie.
        QCOMPARE(array[0].toObject().keys(), (QStringList { "domain", "name", "path", "secure", "value" }));
        QCOMPARE(array[1].toObject().value("expires").toDouble(), 2000000000.0);
        // With no matching cookie the result is nullopt, not an empty array.
        QCOMPARE(PortalAuth::encodeCookies({ other }, "api.example"), std::nullopt);
    }

    void decodeDropsExpiredAndBadData()
    {
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        // With now at 1000, "a" has no expiry and stays as a session cookie, "b" expires at
        // exactly 1000 and is dropped, and "c" at 1000.5 is kept.
        const QByteArray data
            = "[{\"name\":\"a\",\"value\":\"1\",\"domain\":\"d\",\"path\":\"/\",\"secure\":true},"
              "{\"name\":\"b\",\"value\":\"2\",\"domain\":\"d\",\"path\":\"/"
              "\",\"secure\":false,\"expires\":1000},"
              "{\"name\":\"c\",\"value\":\"3\",\"domain\":\"d\",\"path\":\"/"
              "\",\"secure\":false,\"expires\":1000.5}]";
        const auto cookies = PortalAuth::decodeCookies(data, now);
        QCOMPARE(cookies.size(), 2);
        QCOMPARE(cookies[0].name(), QByteArray("a"));
        QVERIFY(cookies[0].isSecure());
        QVERIFY(cookies[0].isSessionCookie());
        QCOMPARE(cookies[1].name(), QByteArray("c"));
        // The half second must survive: 1000.5 s becomes 1000500 ms.
        QCOMPARE(cookies[1].expirationDate().toMSecsSinceEpoch(), qint64(1000500));
        QVERIFY(PortalAuth::decodeCookies("[{\"name\":\"a\"}]", now).isEmpty()); // incomplete record
        // Valid JSON, but an object where an array is expected.
        QVERIFY(PortalAuth::decodeCookies("{}", now).isEmpty());
        QVERIFY(PortalAuth::decodeCookies("not json", now).isEmpty());
    }

    void roundTrip()
    {
        QNetworkCookie cookie("sid", "v a l");
        cookie.setDomain(".api.example");
        cookie.setPath("/");
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC));
        const auto data = PortalAuth::encodeCookies({ cookie }, "api.example");
        // Decoding at time 0 keeps the expiry in the future whenever the test runs.
        const auto back = PortalAuth::decodeCookies(*data, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        QCOMPARE(back.size(), 1);
        QCOMPARE(back[0].value(), QByteArray("v a l"));
        QCOMPARE(back[0].domain(), QStringLiteral(".api.example"));
        QCOMPARE(back[0].expirationDate(), cookie.expirationDate());
    }
};

QTEST_GUILESS_MAIN(TestPortalAuth)
#include "tst_portalauth.moc"
