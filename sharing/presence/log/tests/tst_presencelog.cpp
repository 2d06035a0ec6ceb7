// SPDX-License-Identifier: MIT
// The presence log on a virtual clock and a temporary folder: when a minute counts, when the
// file is written (and that a failed write is tried again), that a bad file is set aside and
// kept, friend throttling, owner switches, the 60-day window, and the saves at quit and on
// leaving the foreground.
#include "core/apiclient.h"
#include "core/appmodel.h"
#include "core/appsettings.h"
#include "core/realtime/realtimeclient.h"
#include "core/realtimehooks.h"
#include "platform/appstate/manualapplicationstate.h"
#include "platform/clock/manualclock.h"
#include "platform/feedback/recordingfeedback.h"
#include "sharing/presence/log/presencelog.h"
#include "sharing/presence/presencefile.h"
#include "venue/location/testsupport/scriptedownposition.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Wednesday 16 December 2026, 10:00 UTC.
constexpr double kStart = 1797415200;
// Longitude 8.54 to 8.56, latitude 47.37 to 47.38. Every test position has latitude 47.376, so
// only the longitude takes one out of the box.
const CampusBox kCampus { 8.54, 47.37, 8.56, 47.38 };

// Only the non-GPS sources get a building and level here. The default longitude lies inside
// kCampus.
MyLocation fix(double timestamp, MyLocation::Source source = MyLocation::Source::Ble, double lon = 8.548)
{
    MyLocation l;
    l.lon = lon;
    l.lat = 47.376;
    l.source = source;
    l.timestamp = timestamp;
    if (source != MyLocation::Source::Gps) {
        l.building = QStringLiteral("HG");
        l.levelId = QStringLiteral("HG.E0");
    }
    return l;
}

PresenceSample sampleAt(double ts)
{
    PresenceSample sample;
    sample.ts = ts;
    return sample;
}

QByteArray fileOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One log with everything it refers to. Members are destroyed in reverse order, so the log,
// declared last, goes first, while the clock its destructor cancels on and the folder still exist.
struct Fixture
{
    QTemporaryDir dir;
    ManualClock clock { kStart };
    testing::ScriptedOwnPosition position;
    ManualApplicationState appState;
    AppSettings settings { dir.filePath(QStringLiteral("settings.ini")) };
    APIClient api { AppConfig() };
    RecordingFeedback feedback;
    RealtimeClient realtime { realtimeHooks(api), RealtimeClient::Options {}, clock };
    std::unique_ptr<AppModel> app;
    std::unique_ptr<PresenceLog> log;

    QString folder() const { return dir.filePath(QStringLiteral("Quorvane")); }

    Fixture()
    {
        AppServices services;
        services.fillMissingWithNull();
        app = std::make_unique<AppModel>(api, settings, realtime, feedback, services);
        log = makeLog();
    }

    std::unique_ptr<PresenceLog> makeLog()
    {
        auto made = std::make_unique<PresenceLog>(
            PresenceLog::Services { clock, position, folder(), kCampus, &appState });
        made->start(*app); // nobody signed in: inactive until given an owner
        return made;
    }

    // One minute passes with the position taken `age` seconds before its end.
    void minute(double age = 0, MyLocation::Source source = MyLocation::Source::Ble, double lon = 8.548)
    {
        // The sampling step runs at the end of the minute, so the fix is stamped relative to then:
        // age 0 set at 10:00:00 is stamped 10:01:00, and age 300 is stamped 09:56:00.
        position.setCurrent(fix(clock.now() + 60 - age, source, lon));
        // The sleeping sampling task wakes inside this call, so a test can check the log right
        // after it.
        clock.advance(60);
    }

    void writeFile(const QString &owner, const PresenceFile::Contents &contents)
    {
        QDir().mkpath(folder());
        QFile file(QDir(folder()).filePath(PresenceFile::fileName(owner)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PresenceFile::encode(contents));
    }
};

} // namespace

// Each test function builds its own Fixture, so it starts at kStart with a new temporary folder
// and no owner; the _data functions supply the rows for the function they are named after.
class TestPresenceLog : public QObject
{
    Q_OBJECT
private slots:
    void freshPositionsOnly_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("sampled");
        // The age limit is exclusive: 119 is below 120 and counts, 120 does not.
        QTest::newRow("119 s old") << 119.0 << int(MyLocation::Source::Ble) << 8.548 << true;
        QTest::newRow("120 s old") << 120.0 << int(MyLocation::Source::Ble) << 8.548 << false;
        QTest::newRow("GPS on campus") << 0.0 << int(MyLocation::Source::Gps) << 8.548 << true;
        // 8.5601 lies just past the eastern edge at 8.56. The same longitude from a beacon or
        // fused fix counts, as tick looks at the box only for GPS.
        QTest::newRow("GPS just outside the box") << 0.0 << int(MyLocation::Source::Gps) << 8.5601 << false;
        QTest::newRow("beacon fix outside the box") << 0.0 << int(MyLocation::Source::Ble) << 8.5601 << true;
        QTest::newRow("fused fix outside the box") << 0.0 << int(MyLocation::Source::Fused) << 8.5601 << true;
    }

    void freshPositionsOnly()
    {
        QFETCH(double, age);
        QFETCH(int, source);
        QFETCH(double, lon);
        QFETCH(bool, sampled);
        Fixture f;
        f.log->setOwner(QStringLiteral("u-ada"));
        f.minute(age, MyLocation::Source(source), lon);
        QCOMPARE(f.log->samples().size(), sampled ? 1 : 0);
        if (sampled) {
            // Stamped with the sampling moment, not the fix's time.
            QCOMPARE(f.log->samples().front().ts, f.clock.now());
            QVERIFY(!f.log->samples().front().roomId);
        }
    }

    // The rule is the list size modulo 5, loaded samples included, so 3 from the file plus 2 new
    // ones reach the first save.
    void savesEveryFifthSampleCountingLoadedOnes()
    {
        Fixture f;
        f.writeFile(QStringLiteral("u-ada"),
            { { sampleAt(kStart - 600), sampleAt(kStart - 540), sampleAt(kStart - 480) }, {} });
        f.log->setOwner(QStringLiteral("u-ada"));
        QCOMPARE(f.log->samples().size(), 3);
        f.minute();
        QVERIFY(f.log->isDirty());
        f.minute(); // the fifth
        QVERIFY(!f.log->isDirty());
        QCOMPARE(PresenceFile::decode(fileOf(f.log->filePath()))->samples.size(), 5);
        for (int i = 0; i < 4; ++i)
            f.minute();
        QVERIFY(f.log->isDirty());
        f.minute(); // the tenth
        QCOMPARE(PresenceFile::decode(fileOf(f.log->filePath()))->samples.size(), 10);
    }

    // tick leaves without a sample in two ways: a missing or stale position saves pending changes
    // first, a GPS fix off campus does not.
    void staleStepSavesButGpsOffCampusDoesNot()
    {
        Fixture f;
        f.log->setOwner(QStringLiteral("u-ada"));
        f.minute();
        QVERIFY(f.log->isDirty());
        f.minute(0, MyLocation::Source::Gps, 8.60); // off campus: no sample, no save
        QVERIFY(f.log->isDirty());
        f.minute(300); // stale: saves what is pending
        QVERIFY(!f.log->isDirty());
        QCOMPARE(PresenceFile::decode(fileOf(f.log->filePath()))->samples.size(), 1);
    }

    void friendThrottle_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("recorded");
        // The throttle drops a gap below 55 s, so 54.9 leaves one sighting and 55 gives two. A
        // time 10 s earlier gives a gap of -10, which is below 55 as well.
        QTest::newRow("54.9 s apart") << 54.9 << 1;
        QTest::newRow("55 s apart") << 55.0 << 2;
        QTest::newRow("an earlier time") << -10.0 << 1;
    }

    void friendThrottle()
    {
        QFETCH(double, gap);
        QFETCH(int, recorded);
        Fixture f;
        f.log->recordFriend(QStringLiteral("u-bob"), std::nullopt, kStart); // no owner: ignored
        QVERIFY(f.log->friendSightings().isEmpty());
        f.log->setOwner(QStringLiteral("u-ada"));
        f.log->recordFriend(QStringLiteral("u-bob"), QStringLiteral("HG"), kStart);
        f.log->recordFriend(QStringLiteral("u-bob"), QStringLiteral("HG"), kStart + gap);
        // The throttle is kept per friend, so this one is recorded 1 s after the other; hence
        // recorded + 1 below.
        f.log->recordFriend(QStringLiteral("u-cleo"), std::nullopt, kStart + 1); // another friend
        QCOMPARE(f.log->friendSightings().size(), recorded + 1);
        QVERIFY(!QFile::exists(f.log->filePath())); // recording never saves by itself
    }

    void ownerSwitch()
    {
        Fixture f;
        f.log->setOwner(QStringLiteral("u-ada"));
        f.minute();
        QSignalSpy changes(f.log.get(), &PresenceLog::samplesChanged);
        f.log->setOwner(QStringLiteral("u-ada")); // same owner: nothing reloaded
        QCOMPARE(changes.count(), 0);
        QCOMPARE(f.log->samples().size(), 1);
        // In the file name each of '.' and '/' becomes its hex code between underscores, so u.1/x
        // gives u_2e_1_2f_x and the slash makes no subfolder.
        f.log->setOwner(QStringLiteral("u.1/x")); // unsaved changes are written first
        QCOMPARE(
            PresenceFile::decode(fileOf(QDir(f.folder()).filePath("presence-u-ada.json")))->samples.size(),
            1);
        QVERIFY(f.log->samples().isEmpty());
        f.minute();
        f.log->save();
        QVERIFY(QFile::exists(QDir(f.folder()).filePath("presence-u_2e_1_2f_x.json")));
        f.log->setOwner(QStringLiteral("u-ada"));
        QCOMPARE(f.log->samples().size(), 1);
    }

    void sixtyDaysKept()
    {
        Fixture f;
        // The window includes its edge: an entry exactly at the cut-off is kept at load, one 0.5 s
        // older is not.
        const double cutoff = kStart - PresenceLog::kRetentionSeconds;
        f.writeFile(QStringLiteral("u-ada"),
            { { sampleAt(cutoff - 0.5), sampleAt(cutoff), sampleAt(kStart - 60) },
                { { "u-bob", cutoff - 1, {} }, { "u-bob", cutoff, {} } } });
        f.log->setOwner(QStringLiteral("u-ada"));
        QCOMPARE(f.log->samples().size(), 2);
        QCOMPARE(f.log->friendSightings().size(), 1);
        // Under the 60 s sampling step, so only the window moves and no step runs.
        f.clock.advance(30); // the entry at the cut-off is now older than 60 days
        // save trims the lists in memory too, and without a check of isDirty.
        f.log->save();
        QCOMPARE(f.log->samples().size(), 1);
        QCOMPARE(f.log->friendSightings().size(), 0);
    }

    void badFileSetAsideAndKept_data()
    {
        const QByteArray whole
            = PresenceFile::encode({ { sampleAt(kStart - 120), sampleAt(kStart - 60) }, {} });
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // above the bytes: grown with zeros to this size
        QTest::addColumn<bool>("olderBad");
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << qint64(0) << false;
        QTest::newRow("a required key missing, an older bad copy replaced")
            << QByteArray(R"({"samples":[{"ts":1797415000}]})") << qint64(0) << true;
        // Valid contents grown to one byte over the limit, so the size alone sets it aside.
        QTest::newRow("over the cap") << whole << PresenceFile::kMaxBytes + 1 << false;
        QTest::newRow("a building name that is not UTF-8")
            << QByteArray("{\"samples\":[{\"ts\":1797415000,\"building\":\"H\xff\"}],\"friends\":[]}")
            << qint64(0) << false;
        // Both lists are present and empty; the 40 nested arrays under a third key are what gets
        // the file refused.
        QTest::newRow("nested deeper than the reader goes")
            << QByteArray("{\"samples\":[],\"friends\":[],\"later\":") + QByteArray(40, '[')
                + QByteArray(40, ']') + "}"
            << qint64(0) << false;
    }
    void badFileSetAsideAndKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(bool, olderBad);
        Fixture f;
        QDir().mkpath(f.folder());
        const QString path = QDir(f.folder()).filePath("presence-u-ada.json");
        const QString bad = path + ".bad";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (size > 0)
            QVERIFY(file.resize(size)); // sparse: no disk is used for the zeros
        file.close();
        if (olderBad) {
            QFile older(bad);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("an older bad copy");
        }

        f.log->setOwner(QStringLiteral("u-ada"));
        QVERIFY(f.log->samples().isEmpty());
        QVERIFY(!QFile::exists(path));
        // The next save writes a new file; the bad one stays as it was.
        f.minute();
        f.log->save();
        QCOMPARE(PresenceFile::decode(fileOf(path))->samples.size(), 1);
        // A size of 0 means the file was not grown, so the larger value is the expected size in
        // every row.
        QCOMPARE(QFileInfo(bad).size(), qMax(size, qint64(bytes.size())));
        if (size == 0)
            QCOMPARE(fileOf(bad), bytes);
        QCOMPARE(
            QDir(f.folder()).entryList({ "*.bad" }, QDir::Files), QStringList { "presence-u-ada.json.bad" });
    }

    void legacyFileDeleted()
    {
        Fixture f;
        QDir().mkpath(f.folder());
        const QString legacy = QDir(f.folder()).filePath("presence.json");
        QFile file(legacy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The fixture's first log was made before the file existed, and only the constructor
        // deletes it, so a second log is needed.
        f.log = f.makeLog();
        QVERIFY(!QFile::exists(legacy));
    }

    // One unsaved sample is pending each time and the list is well short of five, so only the
    // event can have saved it.
    void savesOnLeavingTheForegroundAndAtQuit()
    {
        Fixture f;
        f.log->setOwner(QStringLiteral("u-ada"));
        f.minute();
        f.appState.enterBackground();
        QVERIFY(!f.log->isDirty());
        QCOMPARE(PresenceFile::decode(fileOf(f.log->filePath()))->samples.size(), 1);
        f.minute();
        // Emits the signal by name without ending the application; the direct connection runs the
        // save before the call returns.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        QCOMPARE(PresenceFile::decode(fileOf(f.log->filePath()))->samples.size(), 2);
    }

    void failedWriteStaysUnsavedAndIsRetried()
    {
        Fixture f;
        // The folder's place is taken by a file: nothing can be written.
        QFile blocker(f.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // No file can exist under a path that is itself a file, so the owner starts as a new user
        // with nothing set aside.
        f.log->setOwner(QStringLiteral("u-ada"));
        f.minute();
        f.log->save();
        QVERIFY(f.log->isDirty());
        QVERIFY(QFile::remove(f.folder()));
        f.log->save();
        QVERIFY(!f.log->isDirty());
        QCOMPARE(PresenceFile::decode(fileOf(f.log->filePath()))->samples.size(), 1);
        // Neither group nor others may read the file, whatever the umask would have given.
        QCOMPARE(QFile(f.log->filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
    }

    // save still needs the owner for the file name, so it comes before the owner is cleared.
    void signOutSavesAndEmpties()
    {
        Fixture f;
        f.log->setOwner(QStringLiteral("u-ada"));
        f.log->cancelSampling();
        f.log->save(); // nothing changed: written anyway
        QVERIFY(QFile::exists(f.log->filePath()));
        f.log->setOwner(std::nullopt);
        // The sampling task has ended; a step would also return at once without an owner.
        f.minute();
        QVERIFY(f.log->samples().isEmpty());
        QVERIFY(!f.log->isSampling());
    }

    void weekStatsAnnouncedAtMidnight()
    {
        Fixture f;
        QSignalSpy changed(f.log.get(), &PresenceLog::weekStatsChanged);
        f.log->cancelSampling();
        // From 10:00 UTC the next midnight in Zurich, 23:00 UTC in winter, is 13 hours off; this
        // stops one second before.
        f.clock.advance(13 * 3600 - 1); // 22:59:59 UTC is 23:59:59 in Zurich
        QCOMPARE(changed.count(), 0);
        f.clock.advance(1);
        QCOMPARE(changed.count(), 1);
        // The callback schedules the next midnight itself; no clock change falls on this day, so
        // that is 86400 s later.
        f.clock.advance(86400);
        QCOMPARE(changed.count(), 2);
    }
};

// Creates a QCoreApplication but no GUI; the quit test and the log's constructor use that
// instance.
QTEST_GUILESS_MAIN(TestPresenceLog)
#include "tst_presencelog.moc"
