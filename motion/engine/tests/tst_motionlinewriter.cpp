// SPDX-License-Identifier: MIT
// The line writer: when bytes reach the disk, order across threads, closed and unwritable files.
#include "motion/engine/motionlinewriter.h"
#include "platform/clock/manualclock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/file.h>
#include <thread>

using namespace qvn;

namespace {

// Carries no line feed of its own; the expected contents below add the one the writer puts after
// each line.
const QByteArray kHeader = R"({"type":"header","format":"qvn-motion/1"})";

// Reads the size from the file system, so bytes still held in the writer's buffer are not counted.
qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).size();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A line of exactly `bytes` bytes with its line feed.
QByteArray lineOf(qsizetype bytes)
{
    // The fixed text is 17 bytes before the filler and 2 after it, and the writer's line feed
    // makes 20. lineOf(4096) therefore holds 4076 letters and takes 4096 bytes on disk. `bytes`
    // must be at least 20.
    return QByteArray(R"({"type":"x","p":")") + QByteArray(bytes - 20, 'a') + "\"}";
}

} // namespace

// Each test drives a real writer on a file in one temporary folder that all of them share, so each
// uses a file name of its own. Appended lines are written later, which is why the tests call
// waitForIdle() before they look at the disk; after open() and close() they look at once, as the
// header and footer must be there on return.
class TestMotionLineWriter : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void headerAtOpenThenWholeChunks()
    {
        MotionLineWriter writer;
        const QString path = m_dir.filePath("a.jsonl");
        QCOMPARE(writer.open(path, kHeader, 10).status, MotionLineWriter::OpenStatus::Opened);
        QCOMPARE(writer.startUptime(), 10.0);
        QCOMPARE(contents(path), kHeader + '\n');
        // 16 lines of 4096 bytes: exactly 65536 buffered, nothing more written.
        for (int i = 0; i < 16; ++i)
            writer.append(lineOf(4096));
        // Without this wait the size check could pass just because the writer had not yet got to
        // the lines.
        writer.waitForIdle();
        QCOMPARE(sizeOf(path), kHeader.size() + 1);
        // The 17th line takes the buffer past 65536 bytes, and then everything goes out together,
        // this line included: 65536 + 30 bytes, with no remainder kept back.
        writer.append(lineOf(30));
        writer.waitForIdle();
        QCOMPARE(sizeOf(path), kHeader.size() + 1 + 65536 + 30);
        QCOMPARE(writer.close(R"({"type":"footer"})"), path);
        QVERIFY(contents(path).endsWith("\n{\"type\":\"footer\"}\n"));
        QVERIFY(writer.openPath().isEmpty());
    }

    void timedAndRequestedWrites()
    {
        ManualClock clock(1000);
        MotionLineWriter writer(&clock);
        const QString path = m_dir.filePath("b.jsonl");
        QCOMPARE(writer.open(path, kHeader, 0).status, MotionLineWriter::OpenStatus::Opened);
        writer.append("{\"n\":1}");
        // The buffered line is due 5 seconds after it was appended: at 4.9 the file still holds
        // only the header, and the next 0.1 brings the write.
        clock.advance(4.9);
        writer.waitForIdle();
        QCOMPARE(contents(path), kHeader + '\n');
        clock.advance(0.1);
        writer.waitForIdle();
        QCOMPARE(contents(path), kHeader + "\n{\"n\":1}\n");
        writer.append("{\"n\":2}");
        // The clock does not move here, so only the flush can have written the second line.
        writer.flush(); // the app went to the background
        writer.waitForIdle();
        QVERIFY(contents(path).endsWith("{\"n\":2}\n"));
        writer.close("{}");
        // Closing must leave no timed write behind on the clock, which would otherwise fire for a
        // closed file.
        QCOMPARE(clock.pending(), 0);
    }

    void footerLastWithThreeProducers()
    {
        MotionLineWriter writer;
        const QString path = m_dir.filePath("c.jsonl");
        writer.open(path, kHeader, 0);
        std::vector<std::thread> producers;
        for (int p = 0; p < 3; ++p) {
            producers.emplace_back([&writer, p] {
                for (int i = 0; i < 2000; ++i)
                    writer.append(QByteArray::number(p) + ":" + QByteArray::number(i));
            });
        }
        // All producers must be done before the close, since lines appended after it are dropped
        // and the count below would fall short.
        for (auto &producer : producers)
            producer.join();
        writer.close("footer");
        const QList<QByteArray> lines = contents(path).split('\n');
        // Header, 6000 produced lines, footer, and the empty piece that split() yields after the
        // last line feed: 6003. The footer is therefore at size - 2.
        QCOMPARE(lines.size(), 1 + 3 * 2000 + 1 + 1);
        QCOMPARE(lines.at(lines.size() - 2), QByteArray("footer"));
        // Each producer's lines stay in its own order.
        int next[3] = { 0, 0, 0 };
        for (qsizetype i = 1; i < lines.size() - 2; ++i) {
            const auto parts = lines.at(i).split(':');
            const int p = parts.at(0).toInt();
            // Lines of different producers may interleave freely; each producer's own numbers must
            // run 0, 1, 2 and so on without a gap.
            QCOMPARE(parts.at(1).toInt(), next[p]++);
        }
    }

    void appendsAfterCloseAreDropped()
    {
        MotionLineWriter writer;
        const QString path = m_dir.filePath("d.jsonl");
        writer.append("before open");
        writer.open(path, kHeader, 0);
        writer.close("footer");
        writer.append("after close");
        writer.waitForIdle();
        QCOMPARE(contents(path), kHeader + "\nfooter\n");
        // A second close has no file to finish, and says so with an empty path.
        QVERIFY(writer.close("again").isEmpty());
    }

    void neverReplacesAFile()
    {
        const QString path = m_dir.filePath("e.jsonl");
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier ride\n");
        existing.close();
        MotionLineWriter writer;
        // Exists is kept apart from Failed because the recorder answers it by trying the next file
        // name.
        QCOMPARE(writer.open(path, kHeader, 0).status, MotionLineWriter::OpenStatus::Exists);
        QCOMPARE(contents(path), QByteArray("earlier ride\n"));
    }

    void unwritableFolderFails()
    {
        MotionLineWriter writer;
        // The folder "missing" is never created, and open() is expected to report that rather than
        // make it.
        const auto result = writer.open(m_dir.filePath("missing/f.jsonl"), kHeader, 0);
        QCOMPARE(result.status, MotionLineWriter::OpenStatus::Failed);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(writer.openPath().isEmpty());
    }

    void openFileIsLocked()
    {
        MotionLineWriter writer;
        const QString path = m_dir.filePath("g.jsonl");
        writer.open(path, kHeader, 0);
        const auto lockedNow = [&path] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            // flock() locks belong to the open file, not the process, so this second handle
            // conflicts with the writer's even within one program. LOCK_NB makes the call return
            // at once instead of waiting; a lock gained here goes when `file` is closed at the end
            // of the lambda.
            const bool locked = ::flock(file.handle(), LOCK_SH | LOCK_NB) != 0;
            return locked;
        };
        QVERIFY(lockedNow());
        writer.close("footer");
        QVERIFY(!lockedNow());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestMotionLineWriter)
#include "tst_motionlinewriter.moc"
