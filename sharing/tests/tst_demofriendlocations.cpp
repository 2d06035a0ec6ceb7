// SPDX-License-Identifier: MIT
#include "platform/clock/manualclock.h"
#include "sharing/demofriendlocations.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Walk n: four fixes a second apart at longitudes 10n, 10n+1, …: in HG's first floor,
// outdoors, in NW's ground floor, outdoors again (as the campus writes it, "OUT").
QByteArray walk(int n)
{
    QByteArray out = "{\"type\":\"header\",\"walk\":\"friend\"}\n";
    // Each entry is spliced in straight after "lat":47, so it brings its own leading comma; fix 0
    // reads "lat":47,"level":"QHV.HG.1","accuracy":4. The empty entry leaves the level key out
    // altogether, which is a different case from the explicit "OUT" of the last fix.
    const char *levels[] = { ",\"level\":\"QHV.HG.1\"", "", ",\"level\":\"QHV.NW.E\"", ",\"level\":\"OUT\"" };
    // The longitude tells walk and fix apart in the expected strings: walk(2) gives 20, 21, 22 and
    // 23 at 1767268800 to 1767268803, so "22" can only be the third fix of the second walk.
    for (int i = 0; i < 4; ++i)
        out += QStringLiteral("{\"type\":\"fix\",\"t\":%1,\"lon\":%2,\"lat\":47%3,\"accuracy\":4}\n")
                   .arg(1767268800 + i)
                   .arg(10 * n + i)
                   .arg(QLatin1String(levels[i]))
                   .toUtf8();
    return out;
}

/// One friend's position as "lon level building" ("-" for none), or "none".
QString describe(const QHash<QString, FriendLocation> &locations, const QString &id)
{
    // The lookup has to come first, because operator[] on a const QHash returns a
    // default-constructed value for an absent key, and that would read like a real position.
    if (!locations.contains(id))
        return QStringLiteral("none");
    const FriendLocation &l = locations[id];
    // A whole longitude prints without decimals, so the first fix of walk 1 gives "10 QHV.HG.1 HG"
    // and its second, which has no level, gives "11 - -".
    return QStringLiteral("%1 %2 %3")
        .arg(l.lon)
        .arg(l.levelId.value_or(QStringLiteral("-")), l.building.value_or(QStringLiteral("-")));
}

} // namespace

class TstDemoFriendLocations : public QObject
{
    Q_OBJECT

private slots:
    // `walks` is the folder's friend-<n> files: "ok", "missing" or "junk" (not a trace);
    // `warning` the one log line expected, once, however long the friends walk.
    void positions_data()
    {
        QTest::addColumn<QStringList>("walks");
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<double>("after");
        QTest::addColumn<QStringList>("want");
        QTest::addColumn<QString>("warning");
        const QStringList two { "ok", "ok" };
        const QStringList abc { "ann", "bob", "cid" };
        // Walks go by place in the friend list, not by id: bob is first and gets walk 1 (longitude
        // 10), ann gets walk 2 (20). The wanted strings follow the order of the friends column.
        QTest::newRow("friends in order") << two << QStringList { "bob", "ann" } << 0.0
                                          << QStringList { "10 QHV.HG.1 HG", "20 QHV.HG.1 HG" } << QString();
        QTest::newRow("outdoors") << two << abc.mid(0, 2) << 1.0 << QStringList { "11 - -", "21 - -" }
                                  << QString();
        // Half a second past fix 2 the position is still that fix, longitude 12 and not 12.5:
        // positions are held until the next fix, not interpolated.
        QTest::newRow("another building")
            << two << abc.mid(0, 2) << 2.5 << QStringList { "12 QHV.NW.E NW", "22 QHV.NW.E NW" } << QString();
        // The level "OUT" has to come back as no level and no building, just like a fix without
        // the key.
        QTest::newRow("OUT is outdoors")
            << two << abc.mid(0, 1) << 3.0 << QStringList { "13 - -" } << QString();
        // The last fix, at 3 seconds, also lasts one second, so a round takes four seconds and
        // second 4 is fix 0 again.
        QTest::newRow("a walk's end starts it again")
            << two << abc.mid(0, 1) << 4.0 << QStringList { "10 QHV.HG.1 HG" } << QString();
        // 45 = 11 × 4 + 1, so the position is that of fix 1.
        QTest::newRow("second round")
            << two << abc.mid(0, 1) << 45.0 << QStringList { "11 - -" } << QString();
        QTest::newRow("more friends than walks")
            << two << abc << 0.0 << QStringList { "10 QHV.HG.1 HG", "20 QHV.HG.1 HG", "none" } << QString();
        // A missing file keeps its place in the numbering: bob gets nothing and cid still walks
        // friend-3, not a walk moved up. 6 seconds are one round and two more, hence fix 2 and
        // longitude 32.
        QTest::newRow("a missing walk") << QStringList { "ok", "missing", "ok" } << abc << 6.0
                                        << QStringList { "12 QHV.NW.E NW", "none", "32 QHV.NW.E NW" }
                                        << QStringLiteral("friend-2.ndjson\" does not open");
        // An unreadable walk also keeps its place, so ann has no position and bob stays on walk 2.
        // The warning must name the line where reading stopped, here the first.
        QTest::newRow("a walk that does not read")
            << QStringList { "junk", "ok" } << abc << 0.0 << QStringList { "none", "20 QHV.HG.1 HG", "none" }
            << QStringLiteral("friend-1.ndjson\" does not read: \"line 1");
        // A campus without any walk files is a normal case: nobody has a position and nothing is
        // logged.
        QTest::newRow("no walks") << QStringList {} << abc << 3.0 << QStringList { "none", "none", "none" }
                                  << QString();
    }

    void positions()
    {
        QFETCH(QStringList, walks);
        QFETCH(QStringList, friends);
        QFETCH(double, after);
        QFETCH(QStringList, want);
        QFETCH(QString, warning);
        QTemporaryDir campus;
        QVERIFY(QDir(campus.path()).mkpath(QStringLiteral("traces")));
        for (qsizetype k = 0; k < walks.size(); ++k) {
            if (walks[k] == u"missing")
                continue;
            // The QFile goes out of scope at the end of each pass, which closes and flushes it, so
            // the traces are complete on disk before the source is constructed.
            QFile file(campus.filePath(QStringLiteral("traces/friend-%1.ndjson").arg(k + 1)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(walks[k] == u"ok" ? walk(int(k) + 1) : QByteArray("this is no trace\n"));
        }
        // Lets exactly one matching warning through and fails the row if it does not come. The
        // text is escaped because it holds dots that would otherwise match any character.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        // Any other non-empty warning fails the row, and so does a second copy of the expected
        // one, since the ignore above is used up by the first.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        ManualClock clock(2.0e9);
        DemoFriendLocations source(clock, campus.path());
        // Missing and unreadable walks are counted too; ok, missing, ok gives 3.
        QCOMPARE(source.walkCount(), walks.size());
        // The friends' order: in the first row bob walks first.
        source.setFriendIds(friends);
        clock.advance(after);
        QStringList got;
        for (const QString &id : friends)
            got << describe(source.friendLocations(), id);
        QCOMPARE(got, want);
        QCOMPARE(source.friendDisplay(), source.friendLocations());
        for (const FriendLocation &l : source.friendLocations()) {
            // Positions carry the clock's time, not the time in the trace. After 2.5 seconds both
            // sides cut down to 2000000002, while the fix itself says 1767268802.
            QCOMPARE(l.timestamp.toSecsSinceEpoch(), qint64(clock.now()));
            QCOMPARE(l.accuracyM, 4.0);
        }
    }

    void wantedOnlyWhenAskedAndOnThisMachine_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("the dev server, asked") << true << "http://127.0.0.1:8123" << true;
        QTest::newRow("localhost, asked") << true << "http://localhost:8123" << true;
        QTest::newRow("IPv6 loopback, asked") << true << "http://[::1]:8123" << true;
        QTest::newRow("the dev server, not asked") << false << "http://127.0.0.1:8123" << false;
        QTest::newRow("a real server, asked") << true << "https://campus.example.org" << false;
        QTest::newRow("a loopback-looking name, asked") << true << "https://127.0.0.1.example.org" << false;
    }
    void wantedOnlyWhenAskedAndOnThisMachine()
    {
        QFETCH(bool, asked);
        QFETCH(QString, server);
        QFETCH(bool, wanted);
        // Being asked and then refused has to be logged, and the row fails if the message stays
        // away. The row that was not asked expects no message.
        if (asked && !wanted)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("only for a server on this machine")));
        QCOMPARE(DemoFriendLocations::wanted(asked, QUrl(server)), wanted);
    }

    // Positions change only while someone walks; the friend list is followed.
    void notifiesOnRealChange()
    {
        QTemporaryDir campus;
        QVERIFY(QDir(campus.path()).mkpath(QStringLiteral("traces")));
        QFile file(campus.filePath(QStringLiteral("traces/friend-1.ndjson")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(walk(1));
        // This QFile lives until the end of the test, so it is closed by hand; otherwise the
        // source could read a file whose last bytes are still buffered.
        file.close();
        ManualClock clock(2.0e9);
        DemoFriendLocations source(clock, campus.path());
        QSignalSpy changed(&source, &FriendLocationSource::changed);
        // Setting an empty list on a source that has no friends changes nothing, so there is no
        // signal, and no timer may be left waiting on the clock.
        source.setFriendIds({});
        clock.advance(5);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(clock.pending(), 0);
        source.setFriendIds({ "ann" });
        QCOMPARE(changed.count(), 1);
        // Two seconds pass two fixes, each with its own signal: 1 + 2 = 3.
        clock.advance(2);
        QCOMPARE(changed.count(), 3);
        source.setFriendIds({ "bob", "ann" }); // ann now has no walk, bob takes walk 1
        QCOMPARE(changed.count(), 4);
        QCOMPARE(source.friendLocations().keys(), QStringList { "bob" });
        // The same list in the same order is no change and must stay silent.
        source.setFriendIds({ "bob", "ann" });
        QCOMPARE(changed.count(), 4);
        // Removing the last walker signals once, for the positions that vanish, and then stops the
        // timer, so the five seconds below add nothing and pending() is back to 0.
        source.setFriendIds({});
        QCOMPARE(changed.count(), 5);
        QVERIFY(source.friendLocations().isEmpty());
        clock.advance(5);
        QCOMPARE(changed.count(), 5);
        QCOMPARE(clock.pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDemoFriendLocations)
#include "tst_demofriendlocations.moc"
