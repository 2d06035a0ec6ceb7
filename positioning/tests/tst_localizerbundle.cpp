// SPDX-License-Identifier: MIT
#include "bundlebuilder.h"
#include "positioning/directorybundlesource.h"
#include "positioning/localizerbundle.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

using namespace qvn;
using Maker = std::function<MemoryBundleSource(test::BundleBuilder &)>;

namespace {

// Checks how a localizer bundle is loaded, refused and described. A builder produces a valid set
// of files in memory, a test alters the builder or replaces one file, and load returns either a
// bundle or an error whose text is compared. The helpers here do the replacing: they decode a
// file, pass it to an edit function and store the result under the same name, leaving the other
// files valid. Further tests cover optional meta values, the choice between full tables and LUT,
// values derived while loading, and reading from a real folder.
template <typename T> std::vector<T> valuesOf(const MemoryBundleSource &s, const QString &name)
{
    const QByteArray bytes = s.files().at(name);
    // The division drops trailing bytes that do not fill a whole T, so the copy below stays within
    // the source.
    std::vector<T> values(size_t(bytes.size()) / sizeof(T));
    // Copied rather than cast, since the bytes need not be aligned for T. T must be the element
    // type the file was written with.
    std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(T));
    return values;
}

/// Rewrites meta.json through `edit` after the builder wrote it.
MemoryBundleSource withMeta(test::BundleBuilder &b, const std::function<void(nlohmann::json &)> &edit)
{
    // The source is made from the builder's current fields, so changes made to the builder
    // beforehand are included.
    auto s = b.source();
    auto json = nlohmann::json::parse(s.files().at(QStringLiteral("meta.json")).toStdString());
    edit(json);
    const std::string text = json.dump();
    // The length is passed on from the string, so the stored file has exactly the dumped bytes and
    // no terminator.
    s.setFile(QStringLiteral("meta.json"), QByteArray(text.data(), qsizetype(text.size())));
    return s;
}

// Changes one binary array of the bundle as typed values. The edit may change the length as well
// as the content, because the file is written back at whatever size the vector then has; rows use
// this to make an array too short or too long. T is given explicitly and has to match the suffix
// of the file name.
template <typename T>
MemoryBundleSource withArray(
    test::BundleBuilder &b, const QString &name, const std::function<void(std::vector<T> &)> &edit)
{
    auto s = b.source();
    auto values = valuesOf<T>(s, name);
    edit(values);
    s.setFile(name, test::bytesOf(values));
    return s;
}

} // namespace

// Most tests stay in memory, which lets them offer files that would be awkward to keep on disk;
// loadsFromDirectory repeats the load on a temporary folder.
class TestLocalizerBundle : public QObject
{
    Q_OBJECT
private slots:
    // Each row starts from a valid bundle and brings in one fault through its maker, which gets
    // the builder after build has run. The flag decides which kind of tables the loader prefers,
    // so rows about the LUT set it to true. The expected text is the full description, including
    // the file, key or index at fault.
    void malformedBundles_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<Maker>("make");
        QTest::addColumn<bool>("preferLUT");
        QTest::addColumn<QString>("expected");
        using B = test::BundleBuilder;
        // The makers run after this function has returned, so those that need the value capture a
        // copy of it.
        const auto nan = std::numeric_limits<float>::quiet_NaN();

        // A file that is absent altogether is reported as missing, while one that is present but
        // wrong is reported as bad.
        QTest::newRow("no meta") << 4 << Maker([](B &b) {
            auto s = b.source();
            s.removeFile("meta.json");
            return s;
        }) << false << "localizer bundle: missing meta.json";
        QTest::newRow("no origin") << 4 << Maker([](B &b) {
            return withMeta(b, [](auto &j) { j.erase("origin"); });
        }) << false << R"(localizer bundle: bad meta.json (key "origin" not found))";
        // The number is given as text; it is not converted, although "4" would have the right
        // value.
        QTest::newRow("n_points text")
            << 4 << Maker([](B &b) { return withMeta(b, [](auto &j) { j["n_points"] = "4"; }); }) << false
            << R"(localizer bundle: bad meta.json ("n_points" is not an integer))";
        // The message gives the position in the list too, so the faulty level can be found among
        // several.
        QTest::newRow("level without id")
            << 4 << Maker([](B &b) { return withMeta(b, [](auto &j) { j["levels"][0].erase("id"); }); })
            << false << R"(localizer bundle: bad meta.json ("levels"[0]: key "id" not found))";
        QTest::newRow("n_points 0") << 4 << Maker([](B &b) {
            return withMeta(b, [](auto &j) { j["n_points"] = 0; });
        }) << false << "localizer bundle: bad meta.json (n_points must be > 0)";
        // The bundle is built with two beacons, so the count in the meta contradicts its own key
        // list.
        QTest::newRow("2 keys, n_beacons 3")
            << 4 << Maker([](B &b) { return withMeta(b, [](auto &j) { j["n_beacons"] = 3; }); }) << false
            << "localizer bundle: bad meta.json (beacons has 2 keys, n_beacons 3)";
        // Two points take four floats, or 16 bytes; without the last one 12 bytes and three values
        // are left.
        QTest::newRow("points 12 bytes for n 2") << 2 << Maker([](B &b) {
            return withArray<float>(b, "points.f32", [](auto &v) { v.pop_back(); });
        }) << false << "localizer bundle: points.f32 has 3 values, expected 4";
        // 17 bytes hold four whole floats and one byte more. The count in the message is rounded
        // down, so it says 4 twice, yet the load must fail: comparing whole values is not enough.
        QTest::newRow("points stray byte") << 2 << Maker([](B &b) {
            auto s = b.source();
            s.setFile("points.f32", test::bytesOf(b.points) + QByteArray(1, '\0'));
            return s;
        }) << false << "localizer bundle: points.f32 has 4 values, expected 4";
        QTest::newRow("level 5 bytes for n 4") << 4 << Maker([](B &b) {
            return withArray<uint8_t>(b, "level.u8", [](auto &v) { v.push_back(0); });
        }) << false << "localizer bundle: level.u8 has 5 values, expected 4";
        QTest::newRow("no mu") << 4 << Maker([](B &b) {
            auto s = b.source();
            s.removeFile("mu.i8");
            return s;
        }) << false << "localizer bundle: missing mu.i8";
        // The row pointers need one entry more than there are rows, so four rows take five.
        QTest::newRow("indptr truncated") << 4 << Maker([](B &b) {
            return withArray<uint32_t>(b, "T_indptr.u32", [](auto &v) { v.pop_back(); });
        }) << false << "localizer bundle: T_indptr.u32 has 4 values, expected 5";
        // The number of indices depends on what the builder generates, so the placeholders are
        // filled in by the test once the bundle is built.
        QTest::newRow("indices oversize") << 4 << Maker([](B &b) {
            return withArray<uint32_t>(b, "T_indices.u32", [](auto &v) { v.push_back(0); });
        }) << false << QStringLiteral("localizer bundle: T_indices.u32 has %1 values, expected %2");
        // With four points the valid indices are 0 to 3, so 4 is the first one out of range;
        // lastValidIndexAccepted covers the other side of this limit.
        QTest::newRow("T index n") << 4 << Maker([](B &b) {
            return withArray<uint32_t>(b, "T_indices.u32", [](auto &v) { v.back() = 4; });
        }) << false << "localizer bundle: bad meta.json (T index 4 out of range)";
        // Row 0 has to begin at entry 0, otherwise the entries before it would belong to no row.
        QTest::newRow("indptr not from 0") << 4 << Maker([](B &b) {
            return withArray<uint32_t>(b, "T_indptr.u32", [](auto &v) { v[0] = 1; });
        }) << false << "localizer bundle: bad meta.json (T_indptr starts at 1, not 0)";
        // Row 0 now runs to the total and row 1 would end at 0, before its start. The first and
        // last pointers are unchanged, so checking just the two ends would miss it.
        QTest::newRow("indptr decreasing") << 4 << Maker([](B &b) {
            return withArray<uint32_t>(b, "T_indptr.u32", [](auto &v) {
                v[1] = v[4];
                v[2] = 0;
            });
        }) << false << "localizer bundle: bad meta.json (T_indptr decreases at row 1)";
        // One of two rows for the ends of the range a LUT can be indexed with: 1 is too high here,
        // and -100 in the next row is too low.
        QTest::newRow("mu +1 in LUT")
            << 4 << Maker([](B &b) { return withArray<int8_t>(b, "mu.i8", [](auto &v) { v[5] = 1; }); })
            << true << "localizer bundle: bad meta.json (mu 1 outside LUT range)";
        QTest::newRow("mu -size in LUT")
            << 4 << Maker([](B &b) { return withArray<int8_t>(b, "mu.i8", [](auto &v) { v[0] = -100; }); })
            << true << "localizer bundle: bad meta.json (mu -100 outside LUT range)";
        // The LUT is preferred but absent, so the loader turns to the full tables and the error
        // names the first of those it lacks.
        QTest::newRow("neither variant") << 4 << Maker([](B &b) { return b.source(false, false); }) << true
                                         << "localizer bundle: missing logdet.f32";
        // One full table alone is not enough: logdet.f32 is there, and the error names its missing
        // partner.
        QTest::newRow("only logmiss missing") << 4 << Maker([](B &b) {
            auto s = b.source(true, false);
            s.removeFile("logmiss.f32");
            return s;
        }) << false << "localizer bundle: missing logmiss.f32";
        // The file does exist in the source under the escaping name, so the refusal has to come
        // from the path. The LUT then counts as unusable, and the full tables that would replace
        // it were left out.
        QTest::newRow("lut escaping the folder") << 4 << Maker([](B &b) {
            b.meta.lut->files[0] = QStringLiteral("../lut_det.f32");
            auto s = b.source(false, true);
            s.setFile("../lut_det.f32", test::bytesOf(b.lutDet));
            return s;
        }) << true << "localizer bundle: missing logdet.f32";
        // The position in the message counts single floats, so value 1 is the second coordinate of
        // the first point.
        QTest::newRow("NaN point") << 4 << Maker([nan](B &b) {
            return withArray<float>(b, "points.f32", [nan](auto &v) { v[1] = nan; });
        }) << false << "localizer bundle: bad meta.json (points.f32 value 1 is not finite)";
        // Weights have to be finite and not negative; this row and the next break one condition
        // each.
        QTest::newRow("infinite weight") << 4 << Maker([](B &b) {
            return withArray<float>(
                b, "T_data.f32", [](auto &v) { v[0] = std::numeric_limits<float>::infinity(); });
        }) << false << "localizer bundle: bad meta.json (T_data.f32 value 0 is not finite)";
        QTest::newRow("negative weight") << 4 << Maker([](B &b) {
            return withArray<float>(b, "T_data.f32", [](auto &v) { v[0] = -0.5f; });
        }) << false << "localizer bundle: bad meta.json (T_data.f32 value 0 is negative)";
        // The array holds one run of four values per beacon, so value 2 belongs to the first
        // beacon and the third point.
        QTest::newRow("NaN logmiss") << 4 << Maker([nan](B &b) {
            return withArray<float>(b, "logmiss.f32", [nan](auto &v) { v[2] = nan; });
        }) << false << "localizer bundle: bad meta.json (logmiss.f32 value 2 is not finite)";
        QTest::newRow("infinite logdet") << 4 << Maker([](B &b) {
            return withArray<float>(
                b, "logdet.f32", [](auto &v) { v[5] = -std::numeric_limits<float>::infinity(); });
        }) << false << "localizer bundle: bad meta.json (logdet.f32 value 5 is not finite)";
        // The LUT has to be preferred here: with the full tables also present, the loader would
        // otherwise choose those.
        QTest::newRow("NaN in LUT") << 4 << Maker([nan](B &b) {
            return withArray<float>(b, "lut_miss.f32", [nan](auto &v) { v[7] = nan; });
        }) << true << "localizer bundle: bad meta.json (lut_miss.f32 value 7 is not finite)";
        // Levels are stored per point in one byte, so an index of 300 could not be referred to by
        // any point.
        QTest::newRow("level index 300")
            << 4 << Maker([](B &b) { return withMeta(b, [](auto &j) { j["levels"][1]["index"] = 300; }); })
            << false << "localizer bundle: bad meta.json (level index 300 out of range)";
        QTest::newRow("level index -1")
            << 4 << Maker([](B &b) { return withMeta(b, [](auto &j) { j["levels"][0]["index"] = -1; }); })
            << false << "localizer bundle: bad meta.json (level index -1 out of range)";
        // Zero is refused along with negative values, as the limit itself is not allowed.
        QTest::newRow("sigma 0") << 4 << Maker([](B &b) {
            return withMeta(b, [](auto &j) { j["sigma_db"] = 0; });
        }) << false << "localizer bundle: bad meta.json (sigma_db must be > 0)";
        // The limits 0 and 1 are part of the allowed range, as the wording of the message shows.
        QTest::newRow("uniform_mix 2")
            << 4 << Maker([](B &b) { return withMeta(b, [](auto &j) { j["uniform_mix"] = 2; }); }) << false
            << "localizer bundle: bad meta.json (uniform_mix must be within 0 and 1)";
    }
    void malformedBundles()
    {
        QFETCH(int, n);
        QFETCH(Maker, make);
        QFETCH(bool, preferLUT);
        QFETCH(QString, expected);
        test::BundleBuilder builder;
        builder.n = n;
        // Sizes are set before build, which lays out the arrays from them; the row's maker then
        // alters the finished bundle.
        builder.b = 2;
        builder.build();
        const auto source = make(builder);
        // The row added one index, so the file holds one value more than the builder's own list.
        if (expected.contains(QLatin1String("%1"))) // oversize rows name the entry count
            expected = expected.arg(builder.indices.size() + 1).arg(builder.indices.size());
        const auto result = LocalizerBundle::load(source, QStringLiteral("mem"), preferLUT);
        // A failed load gives an error and no bundle, so a caller can test either one.
        QVERIFY(!result.bundle);
        QVERIFY(result.error);
        QCOMPARE(result.error->description(), expected);
    }

    void notJson()
    {
        test::BundleBuilder builder;
        builder.build();
        auto source = builder.source();
        // Cut off after a key, so parsing fails before any field can be looked at.
        source.setFile(QStringLiteral("meta.json"), "{\"version\": ");
        const auto result = LocalizerBundle::load(source, {}, true);
        QVERIFY(result.error);
        QCOMPARE(result.error->kind, LocalizerBundleError::Kind::badMeta);
        // Just the start is compared, because the rest is the message of the JSON parser.
        QVERIFY(result.error->description().startsWith(
            QLatin1String("localizer bundle: bad meta.json (not valid JSON: ")));
    }

    void lastValidIndexAccepted()
    {
        test::BundleBuilder builder;
        builder.n = 4;
        builder.build();
        // With four points, 3 is the highest index allowed. It is changed after build, and source
        // picks it up from the builder.
        builder.indices.back() = 3;
        QVERIFY(LocalizerBundle::load(builder.source(), {}, false).bundle);
    }

    // The preference decides when both kinds of tables are usable; when one is not, the loader
    // takes the other, and it fails when neither is. Each row sets which files exist, how many
    // files the LUT names and what is preferred.
    void variantChoice_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("lut");
        QTest::addColumn<int>("lutFiles");
        QTest::addColumn<bool>("preferLUT");
        QTest::addColumn<QString>("outcome"); // "lut", "full" or the error
        QTest::newRow("both, prefer LUT") << true << true << 2 << true << "lut";
        QTest::newRow("both, prefer full") << true << true << 2 << false << "full";
        QTest::newRow("LUT only, prefer full") << false << true << 2 << false << "lut";
        QTest::newRow("full only, prefer LUT") << true << false << 2 << true << "full";
        // A LUT needs exactly two files, so one name makes it unusable even though its tables are
        // present; the three-file row shows the same for too many.
        QTest::newRow("one-file LUT") << true << true << 1 << true << "full";
        QTest::newRow("three-file LUT, no tables")
            << false << true << 3 << true << "localizer bundle: missing logdet.f32";
    }
    void variantChoice()
    {
        QFETCH(bool, full);
        QFETCH(bool, lut);
        QFETCH(int, lutFiles);
        QFETCH(bool, preferLUT);
        QFETCH(QString, outcome);
        test::BundleBuilder builder;
        builder.build();
        while (builder.meta.lut->files.size() > lutFiles)
            builder.meta.lut->files.removeLast();
        // Pads the list with a name that exists, so the number of names is the fault and not a
        // missing file.
        while (builder.meta.lut->files.size() < lutFiles)
            builder.meta.lut->files.append(QStringLiteral("lut_det.f32"));
        const auto result = LocalizerBundle::load(builder.source(full, lut), {}, preferLUT);
        // An unexpected error fails here as well, since its description equals neither "lut" nor
        // "full".
        if (result.error) {
            QCOMPARE(result.error->description(), outcome);
            return;
        }
        QCOMPARE(result.bundle->usesLUT() ? QStringLiteral("lut") : QStringLiteral("full"), outcome);
        // A bundle holds one kind of tables: with the LUT in use both full arrays stay empty, and
        // without it both are filled.
        QCOMPARE(result.bundle->usesLUT(), result.bundle->detMinusMiss().empty());
        QCOMPARE(result.bundle->usesLUT(), result.bundle->logmiss().empty());
    }

    void requiredFiles()
    {
        // Before the meta is known, the answer is the complete list including both full tables.
        QCOMPARE(LocalizerBundle::requiredFiles(std::nullopt), LocalizerBundle::fileNames());
        QCOMPARE(LocalizerBundle::fileNames().size(), 9);
        test::BundleBuilder builder;
        builder.build();
        // A usable LUT replaces the full tables, so the list is the core files plus the two names
        // given in the meta.
        const QList<QString> withLut = LocalizerBundle::coreFiles()
            + QList<QString> { QStringLiteral("lut_det.f32"), QStringLiteral("lut_miss.f32") };
        QCOMPARE(LocalizerBundle::requiredFiles(builder.meta), withLut);
        // With one name left the LUT is unusable, and the list falls back to the full tables.
        builder.meta.lut->files.removeLast();
        QCOMPARE(LocalizerBundle::requiredFiles(builder.meta), LocalizerBundle::fileNames());
    }

    // Each row adds members to a minimal meta and lists the values expected afterwards. The added
    // text ends in a comma because it is placed in front of the required members.
    void metaDefaults_data()
    {
        QTest::addColumn<QByteArray>("extra"); // JSON members added to a minimal meta
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("hasLut");
        const QString uuid = QStringLiteral("19370641-142B-227B-ABAE-645ADA3EAC52");
        QTest::newRow("nothing") << QByteArray() << "unknown"
                                 << "main" << uuid << false;
        // Numbers are accepted as a version and turned into text; a list is not, and gives the
        // same default as a missing value.
        QTest::newRow("integer version") << QByteArray(R"("version": 3,)") << "3"
                                         << "main" << uuid << false;
        QTest::newRow("text version") << QByteArray(R"("version": "2024-05",)") << "2024-05"
                                      << "main" << uuid << false;
        QTest::newRow("float version") << QByteArray(R"("version": 1.5,)") << "1.5"
                                       << "main" << uuid << false;
        QTest::newRow("list version") << QByteArray(R"("version": [1],)") << "unknown"
                                      << "main" << uuid << false;
        QTest::newRow("building and uuid") << QByteArray(R"("building": "B7", "uuid": "X",)") << "unknown"
                                           << "B7"
                                           << "X" << false;
        // Optional members of the wrong type are treated as absent and do not make the whole meta
        // fail, unlike the required ones in malformedBundles.
        QTest::newRow("malformed lut")
            << QByteArray(R"("lut": {"files": "a"}, "format": 3, "derived": [1],)") << "unknown"
            << "main" << uuid << false;
        // An explicit null counts as missing, so sigma_db must still come out as its default.
        QTest::newRow("null lut") << QByteArray(R"("lut": null, "sigma_db": null,)") << "unknown"
                                  << "main" << uuid << false;
        QTest::newRow("good lut") << QByteArray(R"("lut": {"files": ["a", "b"], "size": 3},)") << "unknown"
                                  << "main" << uuid << true;
    }
    void metaDefaults()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, version);
        QFETCH(QString, building);
        QFETCH(QString, uuid);
        QFETCH(bool, hasLut);
        const QByteArray json = "{" + extra
            + R"("origin": {"lon": 1, "lat": 2}, "levels": [], "n_points": 1, "n_beacons": 0, "beacons": []})";
        QString error;
        const auto meta = LocalizerMeta::decode(json, &error);
        QVERIFY2(meta, qPrintable(error));
        QCOMPARE(meta->version, version);
        QCOMPARE(meta->building, building);
        QCOMPARE(meta->uuid, uuid);
        QCOMPARE(meta->lut.has_value(), hasLut);
        // No row gives a usable value for these four, so the defaults hold in every one.
        QCOMPARE(meta->sigmaDb, 6.0);
        QCOMPARE(meta->zClamp, 9.0);
        QCOMPARE(meta->uniformMix, 0.001);
        QCOMPARE(meta->estRadiusM, 6.0);
        // Empty for the malformed row too, where format is a number and derived a list.
        QVERIFY(!meta->format && !meta->derived);
        // Encoding and decoding again must give an equal meta, including the defaults that were
        // filled in and the fields that are absent.
        QCOMPARE(LocalizerMeta::decode(meta->encode()), meta);
    }

    void hasFullTables()
    {
        test::BundleBuilder builder;
        builder.build();
        auto meta = builder.meta;
        QVERIFY(meta.hasFullTables());
        // Marking logdet.f32 as derived from the LUT means the full tables are not all supplied as
        // files. Once the LUT is gone the mark no longer counts, as the last check shows.
        meta.derived = std::map<QString, QString> { { QStringLiteral("logdet.f32"), QStringLiteral("lut") } };
        QVERIFY(!meta.hasFullTables());
        meta.lut.reset();
        QVERIFY(meta.hasFullTables());
    }

    // Level slots with a gap (0 and 2): each slot keeps its own id, an unnamed slot is
    // named after the building, and the slot count covers level.u8 values beyond the list.
    void levelSlots_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<int>("maxLevelValue");
        QTest::addColumn<int>("slotCount");
        // The count is one more than the larger of the highest listed index and the highest stored
        // value: here max(1, 3) + 1 = 4, and in the last row max(5, 1) + 1 = 6.
        QTest::newRow("0,1 with values to 3") << QList<int> { 0, 1 } << 3 << 4;
        QTest::newRow("no levels, values to 2") << QList<int> {} << 2 << 3;
        QTest::newRow("gap 0,2") << QList<int> { 0, 2 } << 2 << 3;
        QTest::newRow("index beyond values") << QList<int> { 0, 5 } << 1 << 6;
    }
    void levelSlots()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(int, maxLevelValue);
        QFETCH(int, slotCount);
        test::BundleBuilder builder;
        builder.n = 8;
        builder.levels = maxLevelValue + 1;
        builder.build();
        // The list is replaced after build, so the stored level values stay as generated and can
        // go beyond the levels listed.
        builder.meta.levels.clear();
        for (int index : indexes)
            builder.meta.levels.append(
                { QStringLiteral("B1.F%1").arg(index), index, std::nullopt, std::nullopt });
        const auto result = LocalizerBundle::load(builder.source(), {}, true);
        QVERIFY(result.bundle);
        QCOMPARE(result.bundle->levelSlots(), slotCount);
        for (int slot = 0; slot < slotCount; ++slot) {
            // For the indexes 0 and 2 the ids are B1.F0, B1.1 and B1.F2: the gap gets the
            // building's name and the slot number, and slot 2 does not move down.
            const QString expected = indexes.contains(slot) ? QStringLiteral("B1.F%1").arg(slot)
                                                            : QStringLiteral("B1.%1").arg(slot);
            QCOMPARE(result.bundle->levelIdForSlot(slot), expected);
        }
    }

    void duplicatesTakeTheLast()
    {
        test::BundleBuilder builder;
        // Three beacons, to match the three keys set below; a different count would be refused
        // before duplicates matter.
        builder.b = 3;
        builder.build();
        // The key 1:1 is at positions 0 and 2, and the lookup has to give 2.
        builder.meta.beacons = { QStringLiteral("1:1"), QStringLiteral("1:2"), QStringLiteral("1:1") };
        // A second entry for slot 0, whose id replaces the one from the builder.
        builder.meta.levels.append({ QStringLiteral("again"), 0, std::nullopt, std::nullopt });
        const auto result = LocalizerBundle::load(builder.source(), {}, true);
        QVERIFY(result.bundle);
        QCOMPARE(result.bundle->beaconIndex().value(QStringLiteral("1:1")), 2);
        QCOMPARE(result.bundle->levelIds().at(0), QStringLiteral("again"));
    }

    void precomputedSums()
    {
        test::BundleBuilder builder;
        builder.build();
        // The sums are needed with either kind of tables, so both loads are held against the
        // builder's full logmiss values.
        for (const bool preferLUT : { false, true }) {
            const auto result = LocalizerBundle::load(builder.source(), {}, preferLUT);
            QVERIFY(result.bundle);
            const auto &bundle = *result.bundle;
            for (int i = 0; i < bundle.n(); ++i) {
                // Adds up one point over all beacons. The values lie beacon after beacon, so point
                // i of beacon j is at j * n + i.
                double sum = 0;
                for (int j = 0; j < bundle.b(); ++j)
                    sum += double(builder.logmiss[size_t(j * bundle.n() + i)]);
                QCOMPARE(bundle.logmissSum()[size_t(i)], sum);
            }
            QCOMPARE(bundle.frame(), (LocalFrame { 11.57, 48.15 }));
            QCOMPARE(bundle.building(), QStringLiteral("B1"));
        }
    }

    void loadsFromDirectory()
    {
        QTemporaryDir dir;
        test::BundleBuilder builder;
        builder.build();
        const auto source = builder.source();
        for (const auto &[name, bytes] : source.files()) {
            // Declared inside the loop, so each file is closed and its data written out before the
            // folder is loaded.
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const auto result = LocalizerBundle::load(dir.path(), true);
        QVERIFY(result.bundle);
        QVERIFY(result.bundle->usesLUT());
        QCOMPARE(result.bundle->directory(), dir.path());
        // The first load succeeded with this file in place, so its removal is the one difference
        // behind the error that follows.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("T_data.f32"))));
        QCOMPARE(LocalizerBundle::load(dir.path(), true).error->description(),
            QStringLiteral("localizer bundle: missing T_data.f32"));
        // The path leads out of the folder and straight back into it, so it names something that
        // exists. No size may be returned even so, because the name itself leaves the folder.
        QVERIFY(!DirectoryBundleSource(dir.path())
                     .size(QStringLiteral("../") + QFileInfo(dir.path()).fileName()));
    }
};

QTEST_GUILESS_MAIN(TestLocalizerBundle)
#include "tst_localizerbundle.moc"
