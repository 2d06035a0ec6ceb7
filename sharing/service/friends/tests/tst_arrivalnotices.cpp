// SPDX-License-Identifier: MIT
// Which arrivals are announced, and what the notice says.
#include "core/bracketingtranslator.h"
#include "sharing/service/friends/arrivalnotices.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks the two gates an arrival must pass, its age and the quiet hour since the last counted
// one, and then the wording of the notice. The table tests feed rows around each limit to admit()
// on a new ArrivalNotices, so earlier rows leave nothing remembered. The notice tests call a
// static method and need no such object. All times are offsets from this fixed instant, so the
// results don't depend on the real clock.
const QDateTime kT0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

} // namespace

class TestArrivalNotices : public QObject
{
    Q_OBJECT
private slots:
    void freshness_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<bool>("counts");
        QTest::newRow("899 s old") << qint64(899) << true << true;
        // The limit itself is refused: 900 s is 900,000 ms, which is no longer less than
        // kFreshForMs.
        QTest::newRow("900 s old") << qint64(900) << true << false;
        QTest::newRow("in the future") << qint64(-300) << true << true;
        // With an age of 0 s the record would be fresh, so the missing stamp alone must refuse it.
        QTest::newRow("without its own time") << qint64(0) << false << false;
    }
    void freshness()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, stamped);
        QFETCH(bool, counts);
        ArrivalNotices notices;
        // The record stays at kT0 and `now` moves: an age of -300 puts `now` 300 s before the
        // record.
        QCOMPARE(notices.admit("u-f", kT0, stamped, kT0.addSecs(ageSeconds)), counts);
    }

    void oncePerHour_data()
    {
        QTest::addColumn<qint64>("secondAfterSeconds");
        QTest::addColumn<bool>("counts");
        QTest::newRow("same record again") << qint64(0) << false;
        QTest::newRow("3599 s later") << qint64(3599) << false;
        QTest::newRow("3600 s later") << qint64(3600) << true;
        // The gap is -60,000 ms, below kQuietForMs, so a late copy with an older stamp is not
        // announced.
        QTest::newRow("stamped earlier") << qint64(-60) << false;
    }
    void oncePerHour()
    {
        QFETCH(qint64, secondAfterSeconds);
        QFETCH(bool, counts);
        ArrivalNotices notices;
        // The first arrival has to count, or the refusals below would say nothing about the quiet
        // hour.
        QVERIFY(notices.admit("u-f", kT0, true, kT0));
        const QDateTime second = kT0.addSecs(secondAfterSeconds);
        // `now` is one second after the second record, so it is fresh in every row and the gap to
        // the first one decides.
        QCOMPARE(notices.admit("u-f", second, true, second.addSecs(1)), counts);
        QVERIFY(notices.admit("u-g", second, true, second.addSecs(1))); // friends count apart
    }

    void notice_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("display name") << true << "Grace Hopper"
                                      << "HB"
                                      << "Grace Hopper arrived on campus"
                                      << "Now at HB";
        // The username "grace" stands in when the display name is empty.
        QTest::newRow("empty display name: username") << true << ""
                                                      << "HB"
                                                      << "grace arrived on campus"
                                                      << "Now at HB";
        QTest::newRow("unknown sender") << false << ""
                                        << "HB"
                                        << "A friend arrived on campus"
                                        << "Now at HB";
        // A null QString marks the missing building; an empty one would be passed on as a building
        // without a name.
        QTest::newRow("no building: empty body")
            << true << "Grace Hopper" << QString() << "Grace Hopper arrived on campus"
            << "";
    }
    void notice()
    {
        QFETCH(bool, known);
        QFETCH(QString, displayName);
        QFETCH(QString, building);
        QFETCH(QString, title);
        QFETCH(QString, body);
        std::optional<UserDTO> sender;
        if (known)
            sender = UserDTO { QStringLiteral("u-grace"), QStringLiteral("grace"), displayName, {}, {} };
        const ArrivalNotice notice
            = ArrivalNotices::notice(sender, building.isNull() ? std::nullopt : std::optional(building));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(notice, (ArrivalNotice { title, body }));
    }

    void textsAskTheTranslator()
    {
        // The expected brackets show that a text went through translate() under this context; a
        // plain literal would come back without them.
        BracketingTranslator translator("ArrivalNotices");
        QCoreApplication::installTranslator(&translator);
        const UserDTO grace { QStringLiteral("u-grace"), QStringLiteral("grace"), QStringLiteral("Grace"), {},
            {} };
        const ArrivalNotice named = ArrivalNotices::notice(grace, QStringLiteral("HB"));
        const ArrivalNotice unknown = ArrivalNotices::notice(std::nullopt, std::nullopt);
        // Both notices already hold finished strings, so the comparisons below don't need the
        // translator.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(named,
            (ArrivalNotice { QStringLiteral("[Grace arrived on campus]"), QStringLiteral("[Now at HB]") }));
        // The body isn't compared here: without a building it is empty and no translation is asked
        // for.
        QCOMPARE(unknown.title, QStringLiteral("[A friend arrived on campus]"));
    }
};

// Creates the QCoreApplication that installing a translator needs, without a GUI.
QTEST_GUILESS_MAIN(TestArrivalNotices)
#include "tst_arrivalnotices.moc"
