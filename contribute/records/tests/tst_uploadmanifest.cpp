// SPDX-License-Identifier: MIT
// The upload manifest's file codec and the stored finish answer.
#include "contribute/records/cjsonbox.h"
#include "contribute/records/uploadmanifest.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks that an upload manifest survives being written to a file and read back, that damaged
// files are refused, and that files with missing optional or unknown keys still load. It also
// covers the count of chunks still to be sent and the box that writes JSON. This helper fills each
// optional field, so the round trip and key checks see them all; the refusal test takes its
// encoded form and spoils one key at a time.
UploadManifest full()
{
    UploadManifest manifest;
    manifest.id = QStringLiteral("3F2A-S");
    manifest.missionId = QStringLiteral("m1");
    manifest.levelId = QStringLiteral("c.HG.1");
    // The file stores this time less 978307200, so it is written as 86400.25. The quarter is exact
    // in binary, which lets the round trip compare for equality.
    manifest.createdAt = 978307200 + 86400.25;
    manifest.chunkCount = 4;
    manifest.uploaded = { 0, 2 };
    manifest.meta = QByteArray(R"({"kind":"guided"})");
    manifest.createdOnServer = true;
    manifest.finished = true;
    manifest.finishBody = QByteArray("{}");
    manifest.finishedOnServer = false;
    manifest.summary = QByteArray(R"({"usable":1})");
    manifest.lastError = QStringLiteral("Server error 503");
    manifest.expectedChunks = 5;
    manifest.lostChunks = { 1 };
    return manifest;
}

QStringList keysOf(const QByteArray &bytes)
{
    QStringList keys;
    // The text must parse to an object, since neither result is checked before it is dereferenced.
    const CJSON json = *CJSON::parse(bytes);
    for (const auto &[key, value] : *json.asObject())
        keys.append(key);
    return keys;
}

} // namespace

class TestUploadManifest : public QObject
{
    Q_OBJECT
private slots:
    void roundTripWithExactKeys()
    {
        const UploadManifest manifest = full();
        const QByteArray bytes = manifest.encode();
        // The file must be compact. None of the sample values contains these sequences, so a match
        // could only come from the separators.
        QVERIFY(!bytes.contains(": ") && !bytes.contains(", ") && !bytes.contains('\n'));
        QCOMPARE(keysOf(bytes),
            (QStringList { "chunkCount", "createdAt", "createdOnServer", "expectedChunks", "finishBody",
                "finished", "finishedOnServer", "id", "lastError", "levelId", "lostChunks", "meta",
                "missionId", "summary", "uploaded" }));
        QCOMPARE(*CJSON::parse(bytes)->member("createdAt")->asNumber(), 86400.25);
        // Byte fields are stored as base64 text, not as nested JSON.
        QCOMPARE(
            *CJSON::parse(bytes)->member("meta")->asString(), QStringLiteral("eyJraW5kIjoiZ3VpZGVkIn0="));
        QCOMPARE(UploadManifest::decode(bytes), manifest);

        // Optional fields that are unset are left out of the file, not written as null: 7 keys
        // remain of the 15 above.
        UploadManifest bare;
        bare.id = QStringLiteral("s");
        QCOMPARE(keysOf(bare.encode()),
            (QStringList { "chunkCount", "createdAt", "createdOnServer", "finished", "finishedOnServer", "id",
                "uploaded" }));
        QCOMPARE(UploadManifest::decode(bare.encode()), bare);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = full().encode();
        // Both helpers change a single key of a valid file, so a refusal can only be due to that
        // key.
        auto without = [&](const char *key) {
            auto object = *CJSON::parse(good)->asObject();
            object.erase(QLatin1StringView(key));
            return *CJSONBox { CJSON::object(object) }.encode();
        };
        auto with = [&](const char *key, CJSON value) {
            auto object = *CJSON::parse(good)->asObject();
            object.insert_or_assign(QLatin1StringView(key), std::move(value));
            return *CJSONBox { CJSON::object(object) }.encode();
        };
        QTest::newRow("not json") << QByteArray("{");
        QTest::newRow("array") << QByteArray("[]");
        // These seven are the keys that even a bare manifest writes.
        for (const char *key : { "id", "createdAt", "chunkCount", "uploaded", "createdOnServer", "finished",
                 "finishedOnServer" })
            QTest::addRow("without %s", key) << without(key);
        QTest::newRow("chunkCount text") << with("chunkCount", CJSON::string(QStringLiteral("4")));
        // A fraction is refused here, not cut down to 4.
        QTest::newRow("chunkCount fraction") << with("chunkCount", CJSON::number(4.5));
        QTest::newRow("chunkCount huge") << with("chunkCount", CJSON::number(1e15));
        QTest::newRow("uploaded texts")
            << with("uploaded", CJSON::array({ CJSON::string(QStringLiteral("1")) }));
        QTest::newRow("meta not base64") << with("meta", CJSON::string(QStringLiteral("*!")));
        // An optional key may be absent, but if it is there its type must be right.
        QTest::newRow("lastError number") << with("lastError", CJSON::number(3));
        QTest::newRow("finished text") << with("finished", CJSON::string(QStringLiteral("true")));
    }
    void refusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!UploadManifest::decode(bytes));
    }

    void olderFilesAndUnknownKeysLoad()
    {
        // The optional keys are missing and "someday" is unknown; neither prevents loading, and
        // the lost chunks default to none.
        const QByteArray older
            = R"({"id":"s","createdAt":1.5,"chunkCount":2,"uploaded":[1],"createdOnServer":false,)"
              R"("finished":false,"finishedOnServer":false,"someday":{"x":1}})";
        const auto manifest = UploadManifest::decode(older);
        QVERIFY(manifest);
        QVERIFY(manifest->lostChunks.empty());
        QCOMPARE(manifest->createdAt, 978307201.5);
    }

    void pendingCountsOnlyNumbersBelowTheMaximum()
    {
        UploadManifest manifest;
        manifest.chunkCount = 3;
        manifest.uploaded = { 0, 7, 8, 9 }; // 7…9: numbers the server named that this phone never wrote
        // Of chunks 0, 1 and 2 only 0 is uploaded, so 2 remain. Subtracting all four uploaded
        // numbers from 3 would give a wrong count.
        QCOMPARE(manifest.pendingChunks(), 2);
        manifest.lostChunks = { 1 };
        // Chunk 1 is lost and can no longer be sent, which leaves only chunk 2.
        QCOMPARE(manifest.pendingChunks(), 1);
        manifest.expectedChunks = 5;
        // The expected count raises the maximum from 3 to 5, so chunks 2, 3 and 4 are pending; 7
        // to 9 still lie beyond it.
        QCOMPARE(manifest.pendingChunks(), 3);
    }

    void boxWritesPlainJson()
    {
        const QByteArray text = R"({"a":[true,null,1.5,"x"],"b":{"c":-2.0}})";
        const auto encoded = CJSONBox { *CJSON::parse(text) }.encode();
        QVERIFY(encoded);
        // The parsed values are compared, not the texts, because a number such as -2.0 may be
        // written differently.
        QCOMPARE(CJSON::parse(*encoded), CJSON::parse(text));
        // JSON cannot express infinity, so encoding returns no value, even when the number sits
        // inside an array.
        QVERIFY(!CJSONBox { CJSON::array({ CJSON::number(INFINITY) }) }.encode());
    }
};

QTEST_GUILESS_MAIN(TestUploadManifest)
#include "tst_uploadmanifest.moc"
