// SPDX-License-Identifier: MIT
#include "positioning/chunkbuffer.h"
#include "positioning/gzip.h"

#include <QtTest>
#include <limits>
#include <thread>

using namespace qvn;
using nlohmann::json;

namespace {

// Checks a buffer that collects appended records in named streams and keeps single named values
// beside them, then drains both into one gzip-compressed JSON document with a session id and a
// sequence number. The tests fill it, drain it, unpack the chunk here and compare the parsed
// document. A chunk that does not unpack becomes a plain JSON string, so the comparison that
// follows fails instead of an empty optional being read.
json inflateJson(const QByteArray &member)
{
    const auto text = Gzip::decompress(member);
    if (!text)
        return json("inflate failed");
    return json::parse(text->toStdString());
}

} // namespace

class TestChunkBuffer : public QObject
{
    Q_OBJECT
private slots:
    // Four writers at once: every record arrives, each writer's records in its own order.
    void concurrentAppendsRoundTrip()
    {
        ChunkBuffer buffer;
        constexpr int kThreads = 4, kRecords = 2000;
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&buffer, t] {
                for (int k = 0; k < kRecords; ++k) {
                    // Writer and counter travel in the record, so the order can be checked per
                    // writer however the threads interleave. The fractional time also shows that
                    // doubles survive the trip through text.
                    buffer.append("motion", json::array({ t, k, 1700000000.125 + k * 0.04, -0.5, "x" }));
                    // This runs at k = 0, 500, 1000 and 1500, and a later set() replaces the
                    // earlier value, hence the 1500 expected below.
                    if (k % 500 == 0)
                        buffer.set("writer" + std::to_string(t), json { { "at", k }, { "ok", true } });
                }
            });
        }
        // The writers hold the buffer by reference, and a drain before they end would miss their
        // last records.
        for (auto &w : writers)
            w.join();
        buffer.append("events", json::array({ 1700000000.5, "recorder_stop", "" }));
        const auto chunk = buffer.drainChunk(QStringLiteral("s-1"), 7);
        QVERIFY(chunk);
        const json doc = inflateJson(*chunk);
        QCOMPARE(doc["session_id"], json("s-1"));
        QCOMPARE(doc["seq"], json(7));
        QCOMPARE(doc["events"], json::array({ json::array({ 1700000000.5, "recorder_stop", "" }) }));
        QCOMPARE(doc["motion"].size(), size_t(kThreads * kRecords));
        std::vector<int> next(kThreads, 0);
        for (const json &record : doc["motion"]) {
            const int t = record[0], k = record[1];
            // Each writer's counter must be exactly the next one expected. Together with the total
            // size checked above, this rules out lost, repeated and swapped records.
            QCOMPARE(k, next[size_t(t)]++);
            QCOMPARE(record, json::array({ t, k, 1700000000.125 + k * 0.04, -0.5, "x" }));
        }
        for (int t = 0; t < kThreads; ++t)
            QCOMPARE(doc["writer" + std::to_string(t)], (json { { "at", 1500 }, { "ok", true } }));
        // The four are session_id, seq, events and motion; each writer adds its own value.
        QCOMPARE(doc.size(), size_t(4 + kThreads));
        QVERIFY(buffer.isEmpty());
        // With nothing buffered there is no chunk at all, not one holding just the id and the
        // number.
        QVERIFY(!buffer.drainChunk(QStringLiteral("s-1"), 8));
    }

    void namesAndDraining()
    {
        ChunkBuffer buffer;
        QVERIFY(!buffer.drainChunk(QStringLiteral("s"), 0));
        buffer.set("only", 1);
        QCOMPARE(inflateJson(*buffer.drainChunk(QStringLiteral("s"), 0)),
            (json { { "only", 1 }, { "session_id", "s" }, { "seq", 0 } }));

        // On a name clash the stream wins over the set value, and the chunk's own session_id and
        // seq win over both kinds of entry.
        buffer.set("clash", "object");
        buffer.append("clash", 5);
        buffer.set("seq", "mine");
        buffer.append("session_id", 1);
        const json doc = inflateJson(*buffer.drainChunk(QStringLiteral("real"), 3));
        QCOMPARE(doc, (json { { "clash", { 5 } }, { "session_id", "real" }, { "seq", 3 } }));

        buffer.set("kept", true);
        buffer.append("gone", 1);
        // drain() hands over the streams alone. The set value stays behind and appears in the next
        // chunk.
        const auto streams = buffer.drain();
        QCOMPARE(streams.size(), size_t(1));
        QCOMPARE(inflateJson(*buffer.drainChunk(QStringLiteral("s"), 4)),
            (json { { "kept", true }, { "session_id", "s" }, { "seq", 4 } }));
    }

    void disabledDropsWritesButDrains()
    {
        ChunkBuffer buffer;
        buffer.append("a", 1);
        // Records appended before this point stay in the buffer; the two writes after it are
        // dropped.
        buffer.setEnabled(false);
        QVERIFY(!buffer.enabled());
        buffer.append("a", 2);
        buffer.set("b", 3);
        const json doc = inflateJson(*buffer.drainChunk(QStringLiteral("s"), 1));
        QCOMPARE(doc, (json { { "a", { 1 } }, { "session_id", "s" }, { "seq", 1 } }));
    }

    // A value JSON cannot carry must not cost the rest of the chunk: it becomes null and is
    // counted, everything else arrives.
    void nonFiniteBecomesNull()
    {
        ChunkBuffer buffer;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        buffer.append("motion", json::array({ 1.5, nan, 2.0 }));
        buffer.append("motion", json::array({ 1.54, 1.0, 2.0 }));
        buffer.set("stats", json { { "v", -inf } });
        buffer.append("events",
            json::array({ 1.0,
                "bad\xff"
                "text",
                "" }));
        const auto chunk = buffer.drainChunk(QStringLiteral("s"), 2);
        QVERIFY(chunk);
        const json doc = inflateJson(*chunk);
        QCOMPARE(doc["motion"], json::parse("[[1.5,null,2.0],[1.54,1.0,2.0]]"));
        QCOMPARE(doc["stats"], json::parse(R"({"v":null})"));
        // The lone 0xFF byte is not valid UTF-8 and arrives as the replacement character U+FFFD,
        // three bytes long.
        QCOMPARE(doc["events"][0][1], json("bad\xEF\xBF\xBDtext"));
        // The NaN and the negative infinity count; the repaired text does not.
        QCOMPARE(buffer.nonFiniteValues(), uint64_t(2));
        QVERIFY(buffer.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChunkBuffer)
#include "tst_chunkbuffer.moc"
