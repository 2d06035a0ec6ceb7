// SPDX-License-Identifier: MIT
// Frame logs: what is written reads back the same, and a bad line is refused with its number
// while the good lines around it stay.
#include "platform/ar/arframelog.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

// Checks the frame log in two ways: through a real file, written entry by entry and read back, and
// through text parsed straight from memory. The text cases are built from one valid header and one
// valid frame line; a case spoils a copy of the frame or replaces it, then places it between good
// lines. A damaged frame line costs just that line, while a damaged header fails the whole parse.
const QByteArray kHeader
    = R"({"format":"qvn-ar-frames","version":1,"sceneDepth":true,"videoFormats":[[640,480]]})";
const QByteArray kGood
    = R"({"type":"frame","timestamp":1.5,"transform":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],"tracking":"normal","intrinsics":[500,500,320,240],"imageSize":[640,480]})";

} // namespace

class TestArFrameLog : public QObject
{
    Q_OBJECT

private slots:
    // The three kinds of entry go in as frame, failure and interruption and must come back in that
    // order, since std::get throws when an entry holds another type.
    void roundTrip()
    {
        QTemporaryDir dir;
        ArFrame frame;
        frame.timestamp = 1000.0333333;
        frame.transform[12] = 0.1f;
        frame.tracking = ArTrackingState::Limited;
        frame.reason = ArTrackingReason::ExcessiveMotion;
        frame.intrinsics = { 1536.1f, 1536.1f, 960, 720 };
        frame.imageSize = QSize(1920, 1440);
        // A third has no exact decimal or binary form, and the depths are compared with plain
        // equality below, so any rounding on the way through the file would show.
        frame.depth = std::make_shared<const ArSceneDepth>(
            ArSceneDepth { QSize(2, 2), { 0.25f, 1.0f / 3.0f, 4.9f, 0 }, { 0, 1, 2, 2 } });
        frame.planes = { { "floor", { 1, 0, -2 }, 4, 4 } };
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture is supplied by a function; the lambda holds its own copy, so it does not
        // depend on the local variable.
        frame.image = [picture] { return picture; };
        ArFrameLog log;
        QVERIFY(log.open(dir.filePath("walk.ndjson"), { true, true, { { 640, 480 } }, 999 }));
        log.write(frame, true);
        log.write(ArLogFailure { 1001, "failed" });
        log.write(ArLogInterruption { 1002 });
        log.close();

        const auto read = ArFrameLog::read(dir.filePath("walk.ndjson"));
        // QVERIFY leaves the test on failure, so the result is dereferenced below just when
        // reading succeeded.
        QVERIFY(read);
        QVERIFY(read->errors.isEmpty());
        QCOMPARE(read->header.startUptime, 999.0);
        QCOMPARE(read->entries.size(), 3);
        const ArFrame &back = std::get<ArFrame>(read->entries[0]);
        QCOMPARE(back.timestamp, frame.timestamp);
        QVERIFY(back.transform == frame.transform);
        QCOMPARE(back.reason, frame.reason);
        QCOMPARE(back.intrinsics.fx, frame.intrinsics.fx);
        QVERIFY(back.depth->depth == frame.depth->depth);
        QVERIFY(back.depth->confidence == frame.depth->confidence);
        QCOMPARE(back.planes.first().centre, QVector3D(1, 0, -2));
        QCOMPARE(back.image(), picture);
        QCOMPARE(std::get<ArLogFailure>(read->entries[1]).description, QStringLiteral("failed"));
        QCOMPARE(timestampOf(read->entries[2]), 1002.0);
    }

    // Rows edit a copy of the good frame, because replace works in place. That frame has a single
    // closing brace, so replacing it appends a field: the new text ends with one brace for the
    // field's object and one for the frame.
    void refusedLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("not JSON") << QByteArray("{\"type\":") << "not a JSON object";
        // This number exceeds even a double, so the line fails as JSON, before its fields are
        // looked at.
        QTest::newRow("number beyond JSON")
            << QByteArray(kGood).replace("1.5", "1e999") << "not a JSON object";
        QTest::newRow("unknown type") << QByteArray(R"({"type":"photo"})") << "unknown type";
        QTest::newRow("depth size disagrees")
            << QByteArray(kGood).replace("}", R"(,"depth":{"size":[2,2],"depth":"AAAAAA=="}})")
            << "disagree with its size";
        QTest::newRow("depth bytes beyond its size")
            << QByteArray(kGood).replace("}", R"(,"depth":{"size":[1,1],"depth":"AAAAAAAAAAA="}})")
            << "disagree with its size";
        QTest::newRow("confidence size disagrees") << QByteArray(kGood).replace(
            "}", R"(,"depth":{"size":[1,1],"depth":"AACAPw==","confidence":"AAA="}})")
                                                   << "confidence map's bytes";
        // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so the line is
        // valid JSON and it is the transform that must be refused.
        QTest::newRow("non-finite transform")
            << QByteArray(kGood).replace("[1,0,0,0,0,1", "[1e300,0,0,0,0,1") << "transform";
        // Five numbers take the place of six, leaving 15 of the 16 the matrix needs.
        QTest::newRow("short transform")
            << QByteArray(kGood).replace("[1,0,0,0,0,1", "[0,0,0,0,1") << "transform";
        QTest::newRow("non-finite intrinsics")
            << QByteArray(kGood).replace("[500,500", "[500,-1e39") << "intrinsics";
        QTest::newRow("image outside the folder")
            << QByteArray(kGood).replace("}", R"(,"image":"../secret.png"})") << "beside the log";
        QTest::newRow("unknown tracking")
            << QByteArray(kGood).replace("\"normal\"", "\"great\"") << "tracking";
    }
    void refusedLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        const auto read
            = ArFrameLog::parse(kHeader + '\n' + kGood + '\n' + line + '\n' + kGood + '\n', "/nowhere");
        QVERIFY(read);
        QCOMPARE(read->entries.size(), 2);
        QCOMPARE(read->errors.size(), 1);
        QVERIFY2(read->errors.first().startsWith("line 3: ") && read->errors.first().contains(error),
            qPrintable(read->errors.first()));
    }

    void notALog()
    {
        QVERIFY(!ArFrameLog::parse("{\"format\":\"other\"}\n", {}));
        QVERIFY(!ArFrameLog::parse("", {}));
        QVERIFY(!ArFrameLog::read("/nowhere/walk.ndjson"));
        // The format name is right here, but a flag holds an object or a string instead of a
        // boolean. A good frame follows, so the header alone causes the failure.
        for (const char *damaged : { R"({"format":"qvn-ar-frames","worldTracking":{}})",
                 R"({"format":"qvn-ar-frames","sceneDepth":"yes"})" }) {
            QString error;
            QVERIFY(!ArFrameLog::parse(QByteArray(damaged) + '\n' + kGood + '\n', {}, &error));
            QVERIFY2(error.startsWith("line 1: ") && error.contains("not true or false"), qPrintable(error));
        }
    }
};

QTEST_GUILESS_MAIN(TestArFrameLog)
#include "tst_arframelog.moc"
