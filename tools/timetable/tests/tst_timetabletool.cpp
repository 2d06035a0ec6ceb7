// SPDX-License-Identifier: MIT
// qvn-timetable against a dev server on loopback: output lines, failures and usage errors.
#include "tools/devserver/devserverthread.h"
#include "tools/devserver/devtimetable.h"

#include <QProcess>
#include <QtTest>

using namespace qvn;

namespace {

// Starts the built tool as a separate process against a dev server and compares its exit code and
// first output line with each data row. The catalogue holds one course with two Wednesday slots,
// in a semester spanning weeks 1 to 53, so the date in the rows falls inside it. The user follows
// that course before the tool starts, which is what gives the states command something to print.
const char kCatalogue[] = R"({"semesters": {"all": {"first_week": 1, "last_week": 53}},
  "courses": [{"number": "252-0027-00L", "title": "Programming", "type": "V", "semester": "all",
               "slots": [{"day": 3, "start": "08:15", "end": "10:00", "building": "HG", "floor": "E", "room": "01"},
                         {"day": 3, "start": "10:15", "end": "12:00", "building": "HG", "floor": "E", "room": "01"}]}]})";

} // namespace

// Qt Test pairs runs_data with runs by name and calls runs once for each row.
class TestTimetableTool : public QObject
{
    Q_OBJECT
private slots:
    // Column names and types must match the QFETCH lines in runs, or the fetch fails at run time.
    void runs_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("search") << QStringList {
            "search", "program"
        } << 0 << R"({"lecturers":[],"number":"252-0027-00L","title":"Programming","type":"V"})";
        QTest::newRow("add unknown") << QStringList { "add", "999-9999-99L" } << 1 << "";
        // At 09:00, 45 of the slot's 105 minutes have passed, and 45 / 105 gives the progress
        // shown. The day's second lecture would be a second line, which is not compared.
        QTest::newRow("states")
            << QStringList { "states", "2025-03-26", "--now", "09:00" } << 0
            << R"({"course":"252-0027-00L","day":"2025-03-26","duration":"1 h 45 min","end":"10:00","left_text":"1 h","minutes_left":60,"progress":0.42857142857142855,"room":"HG E 01","start":"08:15","state":"inProgress","title":"Programming","type":"Lecture","weekday":"Wed"})";
        QTest::newRow("no command") << QStringList {} << 2 << "";
        QTest::newRow("bad day") << QStringList { "week", "26.3.2025" } << 2 << "";
    }
    void runs()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        // The path comes from the environment; when it is unset the empty path does not exist and
        // the test stops with a clear message.
        const QString program = qEnvironmentVariable("QVN_TIMETABLE_TOOL");
        QVERIFY2(QFileInfo::exists(program), "qvn-timetable is not built");
        // A new server for every row keeps one row's changes away from the next.
        dev::DevServerThread server;
        auto *timetable = dev::DevTimetable::of(server.server());
        QVERIFY(timetable->setCatalogue(kCatalogue));
        QVERIFY(timetable->follow(QStringLiteral("u-ada"), QStringLiteral("252-0027-00L")).status == 200);
        QProcess tool;
        tool.start(program, QStringList { "--api", server.baseURL().toString(), "--user", "ada" } + args);
        // This blocks the test's own thread, so the server has to answer from another one.
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), exitCode);
        // Duration texts hold no-break spaces; the expected lines are written with plain ones.
        const QString out = QString::fromUtf8(tool.readAllStandardOutput()).replace(QChar(0xA0), u' ');
        // With no output the first section is an empty string, which is what the failing rows
        // expect.
        QCOMPARE(out.section(u'\n', 0, 0), firstLine);
        // Only the presence of a message is checked, so its wording can change freely.
        if (exitCode != 0)
            QVERIFY(!tool.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTimetableTool)
#include "tst_timetabletool.moc"
