// SPDX-License-Identifier: MIT
// The journal of sharing changes the server has not confirmed: how it is stored, read back and
// handed from one sign-in to the next.
#include "sharing/service/choices/sharingjournal.h"

#include <QtTest>

using namespace qvn;

namespace {

// Tests the journal as a plain value: changes are appended, written to JSON and read back,
// filtered when a user signs in, and taken off the front once confirmed. Each test builds its own
// journal, so nothing carries over from one to the next. This helper makes a change for one user
// and no groups. The table tests run once per row and name owners in a short text form that is
// split before the call and joined again after it.
SharingPush push(const QString &owner, const char *user, bool enabled = true)
{
    // Filled by position: users, groups, enabled, a second flag, owner. The two flags are both
    // bool, so swapping those members would still compile and change what the tests build.
    SharingPush made { { QString::fromLatin1(user) }, {}, enabled, false, std::nullopt };
    // An empty owner leaves the field unset, which is how a change made while signed out is
    // written here.
    if (!owner.isEmpty())
        made.owner = owner;
    return made;
}

} // namespace

class TestSharingJournal : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        SharingJournal journal;
        journal.append({ { "u-a", "u-b" }, { "g-1" }, true, true, QStringLiteral("u-me") });
        // The second change is the opposite of the first: disabled, no groups and no owner, so the
        // absent owner has to survive the JSON too.
        journal.append(push({}, "u-c", false));
        QString error;
        const auto read = SharingJournal::fromJson(journal.toJson(), &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->pushes(), journal.pushes());
        QCOMPARE(read->userIds(), QSet<QString>({ "u-a", "u-b", "u-c" }));
        QCOMPARE(read->groupIds(), QSet<QString> { "g-1" });
        QVERIFY(read->holdsMaster());
        // Empty bytes give a journal without changes, unlike the broken texts in unreadable(),
        // which give no journal at all.
        QVERIFY(SharingJournal::fromJson({}, &error)->isEmpty());
    }

    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("cut short") << QByteArray("[{\"users\":[\"u-a\"],\"groups\":[],\"enab");
        QTest::newRow("not a list") << QByteArray(R"({"users":["u-a"]})");
        // One bad entry fails the whole read; it is not skipped while the rest is kept.
        QTest::newRow("no enabled") << QByteArray(R"([{"users":["u-a"],"groups":[]}])");
        QTest::newRow("a number for a user") << QByteArray(R"([{"users":[7],"groups":[],"enabled":true}])");
        QTest::newRow("an owner that is no text")
            << QByteArray(R"([{"users":[],"groups":[],"enabled":true,"owner":1}])");
    }
    void unreadable()
    {
        QFETCH(QByteArray, json);
        // Starts empty for each row, so a text found below must come from this read.
        QString error;
        QVERIFY(!SharingJournal::fromJson(json, &error));
        QVERIFY(!error.isEmpty());
    }

    void adoptFor_data()
    {
        QTest::addColumn<QString>("owners"); // one change per owner, "-" for none
        QTest::addColumn<QString>("kept"); // the owners after "u-a" signs in
        QTest::addColumn<bool>("changed");
        QTest::newRow("the same user's changes stay") << "u-a u-a"
                                                      << "u-a u-a" << false;
        // Both "u-b" changes go, the one before and the one after the kept change, so filtering
        // covers the whole list.
        QTest::newRow("another user's changes go") << "u-b u-a u-b"
                                                   << "u-a" << true;
        // The unowned change takes the owner "u-a", which counts as a change although nothing is
        // dropped.
        QTest::newRow("changes made while signed out become hers") << "- u-a"
                                                                   << "u-a u-a" << true;
    }
    void adoptFor()
    {
        QFETCH(QString, owners);
        QFETCH(QString, kept);
        QFETCH(bool, changed);
        SharingJournal journal;
        for (const QString &owner : owners.split(u' '))
            journal.append(push(owner == u"-" ? QString() : owner, "u-x"));
        QCOMPARE(journal.adoptFor(QStringLiteral("u-a")), changed);
        QStringList after;
        // Written back in the notation of the table; a change still without an owner would show as
        // "-".
        for (const SharingPush &entry : journal.pushes())
            after << entry.owner.value_or(QStringLiteral("-"));
        QCOMPARE(after.join(u' '), kept);
    }

    void confirmTakesOnlyTheChangeSent()
    {
        SharingJournal journal;
        journal.append(push("u-a", "u-x", true));
        journal.append(push("u-a", "u-x", false));
        journal.confirm(push("u-a", "u-x", false)); // not the oldest: stays
        QCOMPARE(journal.pushes().size(), 2);
        // The same user's enabling change is the oldest entry, so it is removed and the later
        // disabling one remains.
        journal.confirm(push("u-a", "u-x", true));
        QCOMPARE(journal.pushes(), QList<SharingPush> { push("u-a", "u-x", false) });
    }
};

QTEST_GUILESS_MAIN(TestSharingJournal)
#include "tst_sharingjournal.moc"
