// SPDX-License-Identifier: MIT
// qvn-presence as a user runs it: the figures of a small log (and a group's), a log moved to
// now, and the exit codes of bad files and bad usage.
#include "sharing/presence/presencefile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Runs the tool as a child process and checks its exit code, its JSON on stdout and its messages
// on stderr. A test writes its input into a temporary directory with write(), starts the tool
// through presence() and compares the returned Run. The logs made here go through PresenceFile, so
// the tests and the tool share one format. The successful runs pass a fixed --now, which keeps the
// expected figures independent of the day the tests run.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run presence(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("QVN_PRESENCE_TOOL"), arguments);
    // Blocks for at most 60 seconds; the exit code and both streams are read after this, once the
    // process has ended and its output is complete.
    process.waitForFinished(60000);
    return { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

// Tuesday 15 December 2026, 09:00 and 09:01 Zurich (08:00 UTC); a friend at 09:00:30.
const PresenceFile::Contents kLog {
    { { 1797321600, QStringLiteral("HG"), std::nullopt, std::nullopt },
        { 1797321660, QStringLiteral("HG"), std::nullopt, std::nullopt } },
    { { QStringLiteral("u-bob"), 1797321630, QStringLiteral("CAB") } },
};

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    // The local QFile flushes and closes when the function returns, so the tool started next finds
    // the whole content on disk.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

} // namespace

class TestQvnPresence : public QObject
{
    Q_OBJECT
private slots:
    void stats()
    {
        QTemporaryDir dir;
        const QString log = write(dir, "log.json", PresenceFile::encode(kLog));
        const QString group = write(
            dir, "group.json", "{\"id\":\"g-1\",\"name\":\"Lunch\",\"member_ids\":[\"me\",\"u-bob\"]}");
        const QString lunches
            = write(dir, "lunches.json", "[{\"id\":\"l-1\",\"result\":{\"canteen_name\":\"Clausius\"}}]");
        // The moment is Wednesday 13:00 in Zurich, the day after the log's samples but in the same
        // week.
        const Run run = presence({ "stats", "--file", log, "--now", "2026-12-16T12:00:00Z", "--group", group,
            "--lunches", lunches, "--me", "me" });
        QCOMPARE(run.exitCode, 0);
        const QJsonObject stats = QJsonDocument::fromJson(run.out).object();
        // Each sample counts as one minute, so two samples make 2 / 60 of an hour.
        QCOMPARE(stats.value("weekHours").toDouble(), 2 / 60.0);
        // The week starts on Monday, so index 1 is Tuesday.
        QCOMPARE(stats.value("perWeekday").toArray().at(1).toObject().value("label").toString(),
            QStringLiteral("Tue"));
        // Monday 14 December begins at 00:00 in Zurich, which is UTC+1 in winter, hence 23:00 UTC
        // on the 13th.
        QCOMPARE(stats.value("perWeekday").toArray().at(0).toObject().value("day").toString(),
            QStringLiteral("2026-12-13T23:00:00Z"));
        QCOMPARE(stats.value("mostVisitedBuilding").toString(), QStringLiteral("HG"));
        // isNull() is false for a missing key, so this also proves that the key is present with an
        // explicit null.
        QVERIFY(stats.value("mostVisitedRoom").isNull());
        QCOMPARE(stats.value("streakDays").toInt(), 1); // none today, Tuesday is yesterday
        const QJsonObject groupStats = stats.value("group").toObject();
        QCOMPARE(groupStats.value("lunches").toInt(), 1);
        QCOMPARE(groupStats.value("favouriteCanteen").toString(), QStringLiteral("Clausius"));
        QCOMPARE(
            groupStats.value("usualBuilding").toString(), QStringLiteral("CAB")); // HG 1, CAB 1: sorts first
    }

    // The tool reads the log as the app loads it: what is older than 60 days is gone, so a
    // building visited only then is not the most visited one, nor its day the longest.
    void statsOnTheLogAsLoaded()
    {
        QTemporaryDir dir;
        constexpr double day = 86400;
        const double now = 1797321600 + 3600; // Tuesday 15 December 2026, 10:00 Zurich
        PresenceFile::Contents contents;
        // Ninety samples one minute apart would make 1.5 hours and beat the single HG sample if
        // they were kept. They start 61 days before now, and even the last, 89 minutes later, is
        // still older than 60 days.
        for (int minute = 0; minute < 90; ++minute)
            contents.samples.append(
                { now - 61 * day + 60 * minute, QStringLiteral("OLD"), std::nullopt, std::nullopt });
        contents.samples.append({ now - 3600, QStringLiteral("HG"), std::nullopt, std::nullopt });
        const QString log = write(dir, "log.json", PresenceFile::encode(contents));
        const Run run = presence({ "stats", "--file", log, "--now", "2026-12-15T09:00:00Z" });
        QCOMPARE(run.exitCode, 0);
        const QJsonObject stats = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(stats.value("mostVisitedBuilding").toString(), QStringLiteral("HG"));
        // Only the one HG sample is left, which is one minute.
        QCOMPARE(stats.value("longestDay").toObject().value("hours").toDouble(), 1 / 60.0);
    }

    void sampleCampusLog()
    {
        // The generated demo log, read at a fixed time on its last day (Friday 3 April 2026).
        const QString log = qEnvironmentVariable("QVN_BUILD_DIR") + "/campus/presence/presence-u-ada.json";
        // The log comes from the build directory, not from this test; if it is absent, the test
        // stops here and names the path.
        QVERIFY2(QFile::exists(log), qPrintable(log));
        // 16:00 UTC is 18:00 in Zurich in summer time, so all of Friday's hours already lie in the
        // past.
        const Run run = presence({ "stats", "--file", log, "--now", "2026-04-03T16:00:00Z" });
        QCOMPARE(run.exitCode, 0);
        const QJsonObject stats = QJsonDocument::fromJson(run.out).object();
        // Mon–Thu 9–12 and 13–17, Friday 9–12 and 13–15: 4 × 7 + 5 hours.
        QCOMPARE(stats.value("weekHours").toDouble(), 33.0);
        // Index 4 is Friday: 3 hours in the morning and 2 in the afternoon.
        QCOMPARE(stats.value("perWeekday").toArray().at(4).toObject().value("hours").toDouble(), 5.0);
        QCOMPARE(stats.value("perWeekday").toArray().at(5).toObject().value("hours").toDouble(), 0.0);
        QCOMPARE(stats.value("streakDays").toInt(), 5); // Monday to Friday; no Sunday before
        // Monday to Thursday have 3 + 4 hours each, more than Friday's 5.
        QCOMPARE(stats.value("longestDay").toObject().value("hours").toDouble(), 7.0);
        QVERIFY(!stats.value("mostVisitedRoom").toString().isEmpty());
        const QJsonArray ranking = stats.value("friendRanking").toArray();
        QCOMPARE(ranking.size(), 2);
        QCOMPARE(ranking.at(0).toObject().value("userId").toString(), QStringLiteral("u-grace"));
    }

    void shiftEndsNow()
    {
        QTemporaryDir dir;
        const QString log = write(dir, "log.json", PresenceFile::encode(kLog));
        const QString out = dir.filePath("shifted.json");
        // The newest sample has to land on --now, so everything moves by 1797760800 - 1797321660 =
        // 439140 seconds.
        QCOMPARE(
            presence({ "shift", "--file", log, "--to-now", "--out", out, "--now", "2026-12-20T10:00:00Z" })
                .exitCode,
            0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto shifted = PresenceFile::decode(file.readAll());
        QVERIFY(shifted);
        const double now = 1797760800; // 2026-12-20T10:00:00Z
        QCOMPARE(shifted->samples.back().ts, now);
        // The distances inside the log survive the move: the samples stay 60 seconds apart, and
        // the friend's entry stays 30 seconds before the last one.
        QCOMPARE(shifted->samples.front().ts, now - 60);
        QCOMPARE(shifted->friends.front().ts, now - 30);
    }

    void failures_data()
    {
        // Code 2 stands for a wrong command line, code 1 for arguments that are complete but whose
        // file or date cannot be used.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no mode") << QStringList {} << 2;
        QTest::newRow("unknown mode") << QStringList { "draw" } << 2;
        // The file x need not exist for the rows that expect 2: the usage has to be refused before
        // a missing file could turn the result into 1.
        QTest::newRow("stats without --now") << QStringList { "stats", "--file", "x" } << 2;
        QTest::newRow("group without lunches")
            << QStringList { "stats", "--file", "x", "--now", "2026-12-16", "--group", "g" } << 2;
        QTest::newRow("shift without --to-now") << QStringList { "shift", "--file", "x", "--out", "y" } << 2;
        QTest::newRow("missing file")
            << QStringList { "stats", "--file", "/nonexistent/log.json", "--now", "2026-12-16" } << 1;
        // The names starting with @ are placeholders, because the temporary directory does not
        // exist yet when this table is built; failures() puts in the real paths.
        QTest::newRow("not a presence log")
            << QStringList { "stats", "--file", "@bad", "--now", "2026-12-16" } << 1;
        // The log is valid here, so the date is the only thing left that can fail.
        QTest::newRow("bad date") << QStringList { "stats", "--file", "@good", "--now", "yesterday" } << 1;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        // Replaces the placeholder inside whichever argument holds it; rows without one pass
        // through unchanged. QFETCH made a local copy, so the table itself is not altered.
        arguments.replaceInStrings("@bad", write(dir, "bad.json", "{\"samples\":[]}"));
        arguments.replaceInStrings("@good", write(dir, "good.json", PresenceFile::encode(kLog)));
        const Run run = presence(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
        // A failed run must leave stdout empty, so that a script reading it never gets partial
        // JSON.
        QVERIFY(run.out.isEmpty());
    }
};

// Needs no display: this main creates a QCoreApplication, which is enough for QProcess and the
// event loop.
QTEST_GUILESS_MAIN(TestQvnPresence)
#include "tst_qvnpresence.moc"
