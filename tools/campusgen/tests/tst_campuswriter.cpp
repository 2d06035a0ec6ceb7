// SPDX-License-Identifier: MIT
// The writer registry, the safe file helper and the campusgen command line.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campuswriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::campus;

namespace {

// Writes nothing and always fails. It sets `*error` without a null check, so callers must pass a
// string.
bool failingWriter(const CampusModel &, const QString &, QString *error)
{
    *error = QStringLiteral("on purpose");
    return false;
}

bool indexWriter(const CampusModel &, const QString &outDir, QString *error)
{
    // The content does not matter; the file's presence shows that this writer ran.
    return writeCampusFile(outDir, QStringLiteral("index.json"), "{}", error);
}

QString campusgenPath()
{
    return qEnvironmentVariable("QVN_BUILD_DIR") + QStringLiteral("/tools/campusgen/campusgen");
}

} // namespace

// The tests go from the inside out: the helper that writes one file, the registry that maps names
// to writers, the runner that takes a list of writers, and last the built program in a process of
// its own. Output goes to temporary directories, so rows do not see each other's files.
class TestCampusWriter : public QObject
{
    Q_OBJECT
private slots:
    void writeCampusFileStaysInside_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "index.json" << true;
        QTest::newRow("nested") << "buildings/HG/QHV.HG.E.geojson" << true;
        // This cleans to a/c.json: dot segments are fine as long as the result stays below the
        // output directory.
        QTest::newRow("dot segments inside") << "a/./b/../c.json" << true;
        QTest::newRow("climbs out") << "../escape.json" << false;
        // One step down and two up cleans to ../escape.json, so looking only at the start of the
        // path would miss it.
        QTest::newRow("climbs out later") << "a/../../escape.json" << false;
        QTest::newRow("absolute") << "/tmp/escape.json" << false;
        QTest::newRow("empty") << "" << false;
    }
    void writeCampusFileStaysInside()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QTemporaryDir parent;
        // The output directory sits one level inside the temporary one. A path that climbs out by
        // one level would then land in `parent`, where the check below looks for it.
        const QString out = parent.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QString error;
        QCOMPARE(writeCampusFile(out, path, "{}", &error), ok);
        // The error text is set exactly when the call fails; a success must leave it empty.
        QCOMPARE(error.isEmpty(), ok);
        QVERIFY(!QFile::exists(parent.filePath(QStringLiteral("escape.json"))));
        if (ok) {
            // The cleaned path is opened because the raw one, a/./b/../c.json, may need a
            // directory a/b to exist on disk.
            QFile f(QDir(out).filePath(QDir::cleanPath(path)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("{}"));
        }
    }

    void registryRefusesASecondWriterOfTheSameName()
    {
        QVERIFY(CampusWriterRegistry::find(QStringLiteral("campus")));
        // The registry keeps its state for the whole process, so this must be checked before the
        // refused add() below, which records the name as a duplicate.
        QVERIFY(CampusWriterRegistry::duplicates().isEmpty());
        QVERIFY(!CampusWriterRegistry::add(QStringLiteral("campus"), failingWriter));
        QCOMPARE(CampusWriterRegistry::duplicates(), QStringList { QStringLiteral("campus") });
        // The first registration stays in force; the refused one must not replace it.
        QVERIFY(CampusWriterRegistry::find(QStringLiteral("campus"))->write != failingWriter);
        const auto all = CampusWriterRegistry::all();
        QVERIFY(std::is_sorted(
            all.begin(), all.end(), [](const auto &a, const auto &b) { return a.name < b.name; }));
    }

    // Writers run side by side; what failed comes back in the writers' order, and the others
    // still wrote.
    void runWritersReportsFailuresInOrder()
    {
        QTemporaryDir out;
        const CampusModel model = CampusGenerator::generate({ 1, 1 });
        // The writer that succeeds stands between two that fail. This shows both that a failure
        // does not stop the others and that failures are listed in the order of this list,
        // whichever finishes first.
        const std::vector<CampusWriter> writers { { QStringLiteral("first"), failingWriter },
            { QStringLiteral("index"), indexWriter }, { QStringLiteral("second"), failingWriter } };
        const QList<CampusWriterFailure> failures = runCampusWriters(model, out.path(), writers);
        QCOMPARE(failures.size(), 2);
        QCOMPARE(failures[0].writer, QStringLiteral("first"));
        QCOMPARE(failures[1].writer, QStringLiteral("second"));
        QCOMPARE(failures[1].error, QStringLiteral("on purpose"));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("index.json"))));
        QVERIFY(runCampusWriters(model, out.path(), { writers[1] }).isEmpty());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("writesCampus");
        QTest::newRow("only campus") << QStringList { "--only", "campus", "--seed", "4" } << 0 << true;
        // One known name does not save the list: the unknown one must stop the run before
        // campus.json is written.
        QTest::newRow("unknown writer") << QStringList { "--only", "campus,nope" } << 2 << false;
        QTest::newRow("bad seed") << QStringList { "--seed", "-1" } << 2 << false;
        // The command line refuses 0, although CampusGenerator::generate() accepts it and gives
        // the same campus as scale 1.
        QTest::newRow("bad scale") << QStringList { "--scale", "0" } << 2 << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, writesCampus);
        // Without this check a missing program would show up only as a failed wait, which says
        // nothing about the cause.
        if (!QFile::exists(campusgenPath()))
            QFAIL("campusgen not built in QVN_BUILD_DIR");
        QTemporaryDir out;
        QProcess p;
        p.start(campusgenPath(), QStringList { QStringLiteral("--out"), out.path() } + args);
        // The exit code means something only once the process has ended, so a timeout of two
        // minutes or a failed start ends the test here.
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(QFile::exists(out.filePath(QStringLiteral("campus.json"))), writesCampus);
        if (writesCampus) {
            QString error;
            const auto model = CampusModel::load(out.filePath(QStringLiteral("campus.json")), &error);
            QVERIFY2(model, qPrintable(error));
            // The 4 must match the `--seed` of the one row that writes a campus. It shows that the
            // option reached the generator and survived the file.
            QCOMPARE(model->info().seed, quint64(4));
        }
    }
};

QTEST_GUILESS_MAIN(TestCampusWriter)
#include "tst_campuswriter.moc"
