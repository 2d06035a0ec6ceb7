// SPDX-License-Identifier: MIT
// Guidance over a sensor walk positioned by the positioning engine (--bundle): a walk with
// ground truth reports how far each fix was from it; the same walk without truth (as the
// recorder writes walks) replays the same way, without error figures.
#include "tools/campusgen/scenariotrace.h"
#include "tools/guidereplay/replaycommand.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;

namespace {

// Replays recorded sensor walks through ReplayCommand with the positioning engine supplying the
// fixes, and compares the resulting JSON lines. The inputs come from the campus directory below
// QVN_BUILD_DIR, so that must have been built first. initTestCase derives a copy of one walk
// without ground truth, which most of the tests then read; the others use a scenario as built.
// Each test assembles its options with args, runs replay and looks at the exit code, the per-fix
// lines and the summary that follows them.
struct Run
{
    int code = 0;
    QList<QJsonObject> lines;
    QString err;
};

// Calls the command in process. Unlike the options, the files are not made here, so they must
// outlive the call.
Run replay(const QStringList &args)
{
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    Run run;
    run.code = ReplayCommand::run(args, out, err);
    out.flush();
    err.flush();
    run.err = errText;
    for (const QString &line : outText.split('\n', Qt::SkipEmptyParts))
        run.lines.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return run;
}

} // namespace

class TstPositionedWalk : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    /// The sample campus the build made: its graph, localizer bundles and scenario traces.
    const QDir m_campus { qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/campus") };

    QString scenario(const char *name) const
    {
        return m_campus.filePath(QStringLiteral("traces/scenario-%1.ndjson").arg(QLatin1String(name)));
    }
    /// The stair climb without its ground truth, written by initTestCase.
    QString recordedWalk() const { return m_dir.filePath("recorded.ndjson"); }

    // Names no ends, so the route follows from the trace. Passing false leaves out --bundle, for
    // tests that need it absent or supply their own.
    QStringList args(const QString &trace, bool bundle = true) const
    {
        QStringList out { "--graph", m_campus.filePath("graph/tavrin.v2.json"), "--trace", trace };
        if (bundle)
            out << "--bundle" << m_campus.filePath("localizer/HG");
        return out;
    }

private slots:
    // Qt Test calls this once before the tests, and runs none of them if it fails, so they can
    // rely on the recorded walk being there.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The stair climb as the recorder would have it: no ground truth.
        QString error;
        auto recorded = campus::ScenarioTrace::load(scenario("stair-climb"), &error);
        QVERIFY2(recorded, qPrintable(error));
        // Clears the flag and the value together, so no window keeps a position that its flag
        // denies. The sensor readings stay untouched, which is what makes the two walks
        // comparable.
        for (auto &window : recorded->beacons.windows) {
            window.hasTruth = false;
            window.truth = {};
        }
        QFile file(recordedWalk());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recorded->toNdjson());
    }

    void truthGivesErrorFiguresAndIsOtherwiseNotNeeded()
    {
        const Run truth = replay(args(scenario("stair-climb")));
        const Run recorded = replay(args(recordedWalk()));
        QVERIFY2(truth.code == 0, qPrintable(truth.err));
        QVERIFY2(recorded.code == 0, qPrintable(recorded.err));
        QVERIFY(truth.lines.size() > 20);
        // Must hold before the loop below, which uses one index for both lists.
        QCOMPARE(recorded.lines.size(), truth.lines.size());

        const QJsonObject truthSummary = truth.lines.last();
        const QJsonObject recordedSummary = recorded.lines.last();
        // Without truth the summary keeps these keys with null values, while the per-fix lines
        // drop errorM altogether.
        for (const char *key : { "medianErrorM", "p90ErrorM" }) {
            QVERIFY2(truthSummary.value(key).isDouble(), key);
            QVERIFY2(recordedSummary.contains(key) && recordedSummary.value(key).isNull(), key);
        }
        QVERIFY(truthSummary.value("medianErrorM").toDouble() < 10); // the engine follows the walk
        // Works on a copy of each line and takes out errorM, the one permitted difference.
        // Equality of the rest shows that ground truth only measures the positions and never
        // steers them.
        for (qsizetype i = 0; i + 1 < truth.lines.size(); ++i) {
            QJsonObject line = truth.lines[i];
            QVERIFY2(line.value("errorM").isDouble(), qPrintable(QString::number(i)));
            QVERIFY(!recorded.lines[i].contains("errorM"));
            line.remove("errorM");
            QCOMPARE(recorded.lines[i], line); // the same positions, the same guidance
        }
        QVERIFY(truthSummary.value("fixes").toInt() == truth.lines.size() - 1);
        const QString help = ReplayCommand::help();
        // Accepts a key in quotes or as an indented entry; the delimiters keep it from matching
        // inside a longer name.
        for (const char *key : { "errorM", "medianErrorM", "p90ErrorM" })
            QVERIFY2(
                help.contains(QString("\"%1\"").arg(key)) || help.contains(QString("  %1 ").arg(key)), key);
    }

    // Each option is valid alone; together they are a usage error, hence exit code 2.
    void noiseIsNotAddedToEnginePositions()
    {
        QStringList a = args(recordedWalk());
        a << "--noise"
          << "3";
        const Run run = replay(a);
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains("--noise takes no effect with --bundle"), qPrintable(run.err));
    }

    // During a lift ride the phone drops beacon and fused positions: guidance stands still.
    void liftRideHoldsGuidance()
    {
        QStringList a = args(scenario("lift-ride"));
        a << "--vertical"
          << "lift";
        const Run run = replay(a);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        int held = 0;
        // Starts at 1 because each line is held against the one before it. Chained over a ride,
        // this ties every held line to the last one before the lift.
        for (qsizetype i = 1; i + 1 < run.lines.size(); ++i) {
            const QJsonObject &line = run.lines[i];
            if (!line.value("inLift").toBool())
                continue;
            ++held;
            const QJsonObject &before = run.lines[i - 1];
            for (const char *key : { "s", "step", "state", "instruction", "notice" })
                QVERIFY2(
                    line.value(key) == before.value(key), qPrintable(QString("line %1: %2").arg(i).arg(key)));
        }
        // Without a minimum the test would pass on a walk in which no line was marked as a lift
        // ride.
        QVERIFY2(held >= 3, qPrintable(QString::number(held)));
        QCOMPARE(run.lines.last().value("arrived").toBool(), true);
        QVERIFY(ReplayCommand::help().contains("  inLift "));
    }

    // The command line itself is valid, but the walk offers neither fixes nor truth to place it,
    // so the exit code is 1 and not 2.
    void walkWithoutTruthNeedsTheBundle()
    {
        const Run run = replay(args(recordedWalk(), false));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("needs --bundle"), qPrintable(run.err));
        QVERIFY(run.lines.isEmpty());
    }

    // The message must start with the program name and the bundle path, so the user sees which
    // input failed.
    void unreadableBundle()
    {
        QStringList a = args(recordedWalk(), false);
        a << "--bundle" << m_dir.filePath("localizer/nowhere");
        const Run run = replay(a);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith("qvn-guide-replay: " + m_dir.filePath("localizer/nowhere")),
            qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TstPositionedWalk)
#include "tst_positionedwalk.moc"
