// SPDX-License-Identifier: MIT
#include "positioning/gzip.h"

#include <QtTest>
#include <random>
#include <zlib.h>

using namespace qvn;

namespace {

/// Decodes one gzip member with zlib's own gzip reader; nothing on any error.
std::optional<QByteArray> gunzip(const QByteArray &member)
{
    z_stream zs {};
    if (inflateInit2(&zs, 31) != Z_OK)
        return std::nullopt;
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(member.constData()));
    zs.avail_in = uInt(member.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype before = out.size();
        out.resize(before + 64 * 1024);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        zs.avail_out = 64 * 1024;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(out.size() - zs.avail_out);
    }
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return whole ? std::optional(out) : std::nullopt;
}

QByteArray randomBytes(qsizetype size, uint32_t seed)
{
    // Half text-like, half noise: exercises both good and poor compression.
    std::mt19937 rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 2048 < 1024 ? 'a' + rng() % 6 : rng() & 0xFF);
    return bytes;
}

uint32_t le32(const QByteArray &bytes, qsizetype at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | uint8_t(bytes[at + k]);
    return v;
}

const QByteArray kHeader = QByteArray::fromHex("1f8b08000000000000ff");

} // namespace

class TestGzip : public QObject
{
    Q_OBJECT
private slots:
    void inflatesWithZlib_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("stored");
        for (const qsizetype size : { 0, 1, 65535, 65536, 131070, 1 << 20 }) {
            QTest::addRow("deflate %lld", qlonglong(size)) << size << false;
            QTest::addRow("stored %lld", qlonglong(size)) << size << true;
        }
    }
    void inflatesWithZlib()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, stored);
        const QByteArray input = randomBytes(size, uint32_t(size) + 1);
        const QByteArray member = stored ? Gzip::compressStored(input) : Gzip::compress(input);
        QCOMPARE(member.left(10), kHeader);
        QCOMPARE(le32(member, member.size() - 8),
            uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()))));
        QCOMPARE(le32(member, member.size() - 4), uint32_t(size));
        const auto out = gunzip(member);
        QVERIFY(out);
        QCOMPARE(*out, input);
    }

    void storedBlocks_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("blocks");
        QTest::newRow("empty") << qsizetype(0) << 1;
        QTest::newRow("65535") << qsizetype(65535) << 1;
        QTest::newRow("65536") << qsizetype(65536) << 2;
        QTest::newRow("131070") << qsizetype(131070) << 2;
    }
    void storedBlocks()
    {
        QFETCH(qsizetype, size);
        QFETCH(int, blocks);
        const QByteArray member = Gzip::compressStored(randomBytes(size, 3));
        QCOMPARE(member.size(), 10 + size + 5 * blocks + 8);
        qsizetype at = 10;
        for (int k = 0; k < blocks; ++k) {
            QCOMPARE(int(uint8_t(member[at])), k == blocks - 1 ? 1 : 0);
            const int len = uint8_t(member[at + 1]) | uint8_t(member[at + 2]) << 8;
            const int nlen = uint8_t(member[at + 3]) | uint8_t(member[at + 4]) << 8;
            QCOMPARE(nlen, (~len) & 0xFFFF);
            at += 5 + len;
        }
        QCOMPARE(at, member.size() - 8);
        if (size == 0)
            QCOMPARE(member, kHeader + QByteArray::fromHex("010000ffff") + QByteArray(8, '\0'));
    }

    void crcMatchesZlib()
    {
        QCOMPARE(Gzip::crc32(QByteArray()), 0u);
        QCOMPARE(Gzip::crc32(QByteArray("123456789")), 0xCBF43926u);
        for (uint32_t seed = 1; seed < 20; ++seed) {
            const QByteArray data = randomBytes(qsizetype(seed * 977), seed);
            QCOMPARE(Gzip::crc32(data),
                uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))));
        }
    }
};

QTEST_GUILESS_MAIN(TestGzip)
#include "tst_gzip.moc"
