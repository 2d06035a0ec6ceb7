// SPDX-License-Identifier: MIT
// Same seed, same bytes: the generator, campus.json and every registered writer.
#include "tools/campusgen/campusgenerator.h"
#include "tools/campusgen/campusjson.h"
#include "tools/campusgen/campuswriter.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::campus;

namespace {

// Relative path → bytes of every file under `dir`.
QMap<QString, QByteArray> readTree(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return files;
}

} // namespace

class TestCampusDeterminism : public QObject
{
    Q_OBJECT
private slots:
    void sameSeedSameBytes_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("scale");
        QTest::newRow("sample") << quint64(1) << 1;
        QTest::newRow("other seed") << quint64(0xDEADBEEFCAFEULL) << 1;
        QTest::newRow("scale 2") << quint64(7) << 2;
    }
    void sameSeedSameBytes()
    {
        QFETCH(quint64, seed);
        QFETCH(int, scale);
        const QByteArray a = CampusGenerator::generate({ seed, scale }).toJson();
        const QByteArray b = CampusGenerator::generate({ seed, scale }).toJson();
        QVERIFY(a.size() > 1000);
        QCOMPARE(a, b);
    }

    void otherSeedOtherCampus()
    {
        const CampusModel a = CampusGenerator::generate({ 1, 1 });
        const CampusModel b = CampusGenerator::generate({ 2, 1 });
        QVERIFY(a.toJson() != b.toJson());
        // The sample's fixed facts do not depend on the seed.
        QCOMPARE(a.buildings().size(), b.buildings().size());
        QCOMPARE(a.buildings().first().code, b.buildings().first().code);
    }

    // Every writer, run in this process, writes the very bytes that the build's campusgen wrote
    // for the sample ($QVN_BUILD_DIR/campus): the same seed gives the same files in another
    // process too, where a hash seed or an address in the output would show. So the build's
    // sample is the current generator's, file for file.
    void everyWriterIsDeterministic()
    {
        const QString buildDir = qEnvironmentVariable("QVN_BUILD_DIR");
        if (buildDir.isEmpty())
            QFAIL("QVN_BUILD_DIR not set");
        const std::vector<CampusWriter> writers = CampusWriterRegistry::all();
        QVERIFY(CampusWriterRegistry::find(QStringLiteral("campus")));
        QVERIFY(CampusWriterRegistry::duplicates().isEmpty());
        QTemporaryDir here;
        QVERIFY(here.isValid());
        const CampusModel model = CampusGenerator::generate({ 1, 1 });
        for (const CampusWriter &w : writers) {
            QString error;
            QVERIFY2(w.write(model, here.path(), &error), qPrintable(w.name + u' ' + error));
        }
        // The build puts more beside them (the timetable's sample screenshots), which no writer
        // makes.
        const auto written = readTree(here.path());
        const auto built = readTree(buildDir + QStringLiteral("/campus"));
        QVERIFY(written.contains(QStringLiteral("campus.json")));
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            QVERIFY2(built.contains(it.key()),
                qPrintable(it.key() + QStringLiteral(" is not in the build's campus")));
            QVERIFY2(it.value() == built.value(it.key()), qPrintable(it.key()));
        }
    }

    void jsonRoundTripIsExact()
    {
        const CampusModel model = CampusGenerator::generate({ 5, 1 });
        QString error;
        const std::optional<CampusModel> back = CampusModel::fromJson(model.toJson(), &error);
        QVERIFY2(back, qPrintable(error));
        QVERIFY(back->data() == model.data());
        QCOMPARE(back->toJson(), model.toJson());
    }
};

QTEST_GUILESS_MAIN(TestCampusDeterminism)
#include "tst_campusdeterminism.moc"
