// SPDX-License-Identifier: MIT
// Runs `qvn-mapstyle eval` over a batch of request lines: one answer line per non-empty line,
// in order, values and errors as the tool promises, exit 0 whatever the lines hold; and
// `--variant`, which writes the app's style document or fails with nothing written.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every test past the first starts the real tool as a separate process through `runTool` and
// judges it by its exit code, standard output and standard error, gathered in this struct. The
// tool's path comes from the environment and is checked once before the other tests. The exit
// codes keep the cases apart: 0 for work done, 1 for a request refused with a message, 2 for a
// command line that gets the usage text.
struct Run
{
    // The tool itself exits with 0, 1 or 2, so -1 marks a run that did not start, crashed or timed
    // out, and fails each exit code check.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(qEnvironmentVariable("QVN_MAPSTYLE_TOOL"), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Ends the tool's input once everything is written. Eval mode reads until end of input, so
    // without this it would keep waiting until the time limit below.
    process.closeWriteChannel();
    // Waits up to two minutes. A crash also counts as finished, hence the check of the exit
    // status.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // Read after the process has ended, so both streams are complete.
    return Run { process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError() };
}

} // namespace

class TestQvnMapStyle : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the other tests if it fails, so a wrong path shows up as
    // one clear failure.
    void initTestCase() { QVERIFY(QFileInfo(qEnvironmentVariable("QVN_MAPSTYLE_TOOL")).isExecutable()); }

    // Sends all requests through a single process and pairs answers with requests by position,
    // which also shows that an error on one line does not stop the lines after it.
    void evalAnswersEveryLine()
    {
        // Each request with the answer it must get: a JSON value, or an error containing a text.
        const QList<std::pair<QByteArray, QByteArray>> cases {
            { R"({"kind": "filter", "expr": ["==", ["geometry-type"], "Polygon"], "zoom": 15, "feature": {"type": "MultiPolygon", "properties": {}}})",
                R"({"value": true})" },
            { "{\"kind\": \"value\", \"expr\": [\"get\", \"fill\"], \"zoom\": 16, \"feature\": {\"type\": "
              "\"Polygon\", \"properties\": {\"fill\": \"#F8F7F7\"}}, \"propertySpec\": {\"type\": "
              "\"color\", \"default\": \"#000000\"}}",
                R"j({"value": "rgba(248,247,247,1)"})j" },
            { R"({"kind": "value", "expr": ["get", "h"], "zoom": 16, "feature": {"type": "Polygon", "properties": {"h": "tall"}}, "propertySpec": {"type": "number", "default": 0}})",
                R"({"value": 0})" },
            { R"({"kind": "value", "expr": ["interpolate", ["linear"], ["zoom"], 15, 0.4, 17, 1], "zoom": 16})",
                R"({"value": 0.7})" },
            { R"({"kind": "value", "expr": ["step", ["zoom"], "a", 10, 2], "zoom": 11})",
                "error:Expected string" },
            { R"({"kind": "value", "expr": ["concat", "a"]})", "error:Unknown expression" },
            { R"({"kind": "value", "expr": ["get", "h"], "feature": {"type": "Point", "properties": {}}, "propertySpec": {"type": "color"}})",
                "error:Could not parse color" },
            { R"({"kind": "shape", "expr": 1})", "error:kind" },
            { R"({"kind": "value"})", "error:expr" },
            { R"({"kind": "value", "expr": 1, "zoom": "high"})", "error:zoom" },
            { "this is not JSON", "error:Not JSON" },
            { "[1, 2]", "error:JSON object" },
        };
        QByteArray input;
        // Each request is followed by an empty line and one of three spaces, so 12 cases make 36
        // input lines but must give only 12 answers.
        for (const auto &[request, answer] : cases)
            input += request + "\n\n   \n"; // blank lines get no answer
        input.chop(1); // the last line without its newline still counts
        const Run run = runTool({ "eval" }, input);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        // The newline after the last answer leaves an empty piece at the end: 12 answers split
        // into 13. The size is checked before the loop, which indexes `lines` by case.
        const QList<QByteArray> lines = run.out.split('\n');
        QCOMPARE(lines.size(), cases.size() + 1); // every answer ends with a newline
        QVERIFY(lines.last().isEmpty());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const QByteArray &want = cases[i].second;
            const QByteArray &got = lines[i];
            if (want.startsWith("error:")) {
                const QJsonObject answer = QJsonDocument::fromJson(got).object();
                // The error must be the only key, so an answer cannot carry a value beside it.
                QCOMPARE(answer.keys(), QStringList { "error" });
                // `mid(6)` drops the "error:" mark. The rest need only occur somewhere in the
                // message, so its other wording may change.
                QVERIFY2(answer.value("error").toString().contains(QString::fromUtf8(want.mid(6))),
                    got.constData());
            } else {
                const QJsonValue wantValue = QJsonDocument::fromJson(want).object().value("value");
                const QJsonValue gotValue = QJsonDocument::fromJson(got).object().value("value");
                // Numbers are compared with a tolerance because interpolation may round: at zoom
                // 16, halfway from 15 to 17, the result is 0.4 + 0.5 * 0.6 = 0.7.
                if (wantValue.isDouble())
                    QVERIFY2(qAbs(wantValue.toDouble() - gotValue.toDouble()) < 1e-12, got.constData());
                else
                    QCOMPARE(got, want); // exact text, spacing included
            }
        }
    }

    void variantWritesTheDocument_data()
    {
        QTest::addColumn<QString>("variant");
        for (const char *v : { "light", "dark", "parchment", "parchmentNight" })
            QTest::newRow(v) << QString::fromLatin1(v);
    }

    // Runs the tool twice per look, to cover both outputs and both sources of the tile base: given
    // on the command line, then left to the app configuration.
    void variantWritesTheDocument()
    {
        QFETCH(QString, variant);
        const Run out = runTool({ "--variant", variant, "--tile-base", "https://tiles.example.org/t" }, {});
        QCOMPARE(out.exitCode, 0);
        // The tool ends its standard output with a newline, which the JSON parser accepts as white
        // space.
        const QJsonObject document = QJsonDocument::fromJson(out.out).object();
        QVERIFY(!document.value("layers").toArray().isEmpty());
        QVERIFY(out.out.contains("https://tiles.example.org/t"));

        QTemporaryDir dir;
        const QString file = dir.filePath("style.json");
        const Run toFile = runTool({ "--variant", variant, "--out", file }, {});
        QCOMPARE(toFile.exitCode, 0);
        // With --out the document goes to the file alone, and standard output gets not even the
        // closing newline.
        QVERIFY(toFile.out.isEmpty());
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(written.readAll()).isObject());
    }

    // These command lines are well-formed pairs of option and value, so they get past the usage
    // check and fail on what the values say.
    void variantFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("names are case-sensitive")
            << QStringList { "--variant", "Light" } << QByteArray("variant");
        // The variant is checked before the output is opened, so this row leaves no x.json in the
        // working folder.
        QTest::newRow("no variant") << QStringList { "--out", "x.json" } << QByteArray("variant");
        // The variant is valid in this row and the next, so the failure can only come from the
        // option being tested.
        QTest::newRow("tile base not http")
            << QStringList { "--variant", "dark", "--tile-base", "file:///etc" } << QByteArray("tile-base");
        // On Linux no folder or file can be created under /proc, not even by root.
        QTest::newRow("unwritable file") << QStringList { "--variant", "dark", "--out",
            "/proc/qvn/style.json" } << QByteArray("cannot write");
    }

    void variantFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        const Run run = runTool(arguments, {});
        QCOMPARE(run.exitCode, 1);
        // A refused request must not leave part of a document on standard output.
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), run.err.constData());
    }

    // The first three rows are turned away by `main`, as they are neither exactly "eval" nor start
    // with "--". The last two reach the option loop: one runs out of values, the other meets an
    // unknown name after a valid pair.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown mode") << QStringList { "evaluate" };
        QTest::newRow("eval with extra argument") << QStringList { "eval", "x" };
        QTest::newRow("option without value") << QStringList { "--variant" };
        QTest::newRow("unknown option") << QStringList { "--variant", "dark", "--colour", "red" };
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = runTool(arguments, QByteArray());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        // The usage text must come first on standard error, with no other message before it.
        QVERIFY(run.err.startsWith("usage:"));
    }
};

// The test opens no window, so it runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestQvnMapStyle)
#include "tst_qvnmapstyle.moc"
