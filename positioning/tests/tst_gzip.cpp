// SPDX-License-Identifier: MIT
#include "positioning/gzip.h"

#include <QtTest>
#include <random>
#include <zlib.h>

using namespace qvn;

namespace {

// Checks gzip members against zlib and against the byte layout of the format. Reproducible input
// from a seeded generator is packed by Gzip, then unpacked again, compared with a member assembled
// here from header, raw body and trailer, or walked block by block. The little-endian helpers read
// and build the trailer, whose last eight bytes are the CRC followed by the input length. Damaged
// members are derived from a good one, so each differs from it in one known way.
QByteArray randomBytes(qsizetype size, uint32_t seed)
{
    // Half text-like, half noise: exercises both good and poor compression.
    std::mt19937 rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // Runs of 1024 bytes alternate: offsets 0 to 1023 hold letters from a to f, 1024 to 2047 hold
    // any byte value, and so on.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 2048 < 1024 ? 'a' + rng() % 6 : rng() & 0xFF);
    return bytes;
}

uint32_t le32(const QByteArray &bytes, qsizetype at)
{
    uint32_t v = 0;
    // Starts at the highest byte and shifts it up: the bytes 78 56 34 12 give 0x12345678. Four
    // bytes must exist from at onwards.
    for (int k = 3; k >= 0; --k)
        v = v << 8 | uint8_t(bytes[at + k]);
    return v;
}

const QByteArray kHeader = QByteArray::fromHex("1f8b08000000000000ff");

/// Raw DEFLATE of `input` at level 4 (no header, no trailer): the body a member must carry.
QByteArray rawDeflate(const QByteArray &input)
{
    z_stream zs {};
    // The negative window size asks zlib for raw DEFLATE with a 32 KiB window; a positive 15 would
    // wrap the body in a zlib header and checksum.
    if (deflateInit2(&zs, 4, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size the output can reach, so a single deflate call with
    // Z_FINISH is enough and no loop is needed.
    QByteArray out(qsizetype(deflateBound(&zs, uLong(input.size()))), Qt::Uninitialized);
    // zlib declares its input pointer non-const by default, hence the cast; deflate does not write
    // through it.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    zs.avail_in = uInt(input.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // An unfinished stream becomes an empty array, which the caller can tell apart from success
    // because even empty input has a non-empty body.
    out.resize(rc == Z_STREAM_END ? qsizetype(zs.total_out) : 0);
    deflateEnd(&zs);
    return out;
}

QByteArray le32Bytes(uint32_t v)
{
    // Lowest byte first, by shifts, so the result does not depend on the byte order of the host.
    const char bytes[4] = { char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF) };
    return QByteArray(bytes, 4);
}

} // namespace

class TestGzip : public QObject
{
    Q_OBJECT
private slots:
    void inflatesWithZlib_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("stored");
        // A stored block holds at most 65535 bytes, so the sizes sit on either side of that limit,
        // fill two blocks exactly (131070) and need many (1 MiB takes 17).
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
        // The trailer is the last eight bytes: the CRC of the uncompressed input first, then its
        // length.
        QCOMPARE(le32(member, member.size() - 8),
            uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(input.constData()), uInt(input.size()))));
        QCOMPARE(le32(member, member.size() - 4), uint32_t(size));
        const auto out = Gzip::decompress(member);
        QVERIFY(out);
        QCOMPARE(*out, input);
    }

    // The member is the fixed header, the level-4 DEFLATE body and the CRC-32/ISIZE trailer,
    // byte for byte: chunks already uploaded and the server's reader see the same bytes.
    void exactBytes_data()
    {
        QTest::addColumn<qsizetype>("size");
        for (const qsizetype size : { 0, 1, 4096, 1 << 20 })
            QTest::addRow("%lld", qlonglong(size)) << size;
    }
    void exactBytes()
    {
        QFETCH(qsizetype, size);
        const QByteArray input = randomBytes(size, uint32_t(size) + 7);
        const QByteArray body = rawDeflate(input);
        // An empty body means the reference itself failed, which would make the comparison below
        // meaningless.
        QVERIFY(!body.isEmpty());
        QCOMPARE(Gzip::compress(input),
            kHeader + body + le32Bytes(Gzip::crc32(input)) + le32Bytes(uint32_t(size)));
    }

    void storedBlocks_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("blocks");
        // Empty input still needs one block, since a DEFLATE stream has to contain a final one.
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
        // Ten header bytes, five bytes before each block's data and eight trailer bytes: 65536
        // bytes in two blocks make 10 + 65536 + 10 + 8 = 65564.
        QCOMPARE(member.size(), 10 + size + 5 * blocks + 8);
        qsizetype at = 10;
        for (int k = 0; k < blocks; ++k) {
            // The low bit marks the final block and the next two bits are 0 for a stored one, so
            // the byte is 1 on the last block and 0 before it.
            QCOMPARE(int(uint8_t(member[at])), k == blocks - 1 ? 1 : 0);
            const int len = uint8_t(member[at + 1]) | uint8_t(member[at + 2]) << 8;
            const int nlen = uint8_t(member[at + 3]) | uint8_t(member[at + 4]) << 8;
            // The length is followed by its complement: 65535 is paired with 0, and 0 with 65535.
            QCOMPARE(nlen, (~len) & 0xFFFF);
            at += 5 + len;
        }
        // Following the lengths must end exactly where the trailer starts, so no data lies between
        // the final block and the CRC.
        QCOMPARE(at, member.size() - 8);
        // With no input both the CRC and the length are 0, which makes the trailer eight zero
        // bytes.
        if (size == 0)
            QCOMPARE(member, kHeader + QByteArray::fromHex("010000ffff") + QByteArray(8, '\0'));
    }

    // Anything but one whole, intact member reads as nothing.
    void decompressRejects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray member = Gzip::compress(randomBytes(5000, 11));
        QByteArray badCrc = member;
        // Flips one bit in the first CRC byte and leaves body and length intact, so the checksum
        // alone can give it away.
        badCrc[badCrc.size() - 8] = char(badCrc[badCrc.size() - 8] ^ 1);
        QByteArray badLength = member;
        // Flips a bit in the highest byte of the length, so the CRC still matches and the length
        // check has to catch it.
        badLength[badLength.size() - 1] = char(badLength[badLength.size() - 1] ^ 1);
        QTest::newRow("empty") << QByteArray();
        // The generator starts with a letter from a to f, so the first byte cannot be the 1f that
        // opens a gzip header.
        QTest::newRow("not gzip") << randomBytes(5000, 12);
        QTest::newRow("header only") << kHeader;
        QTest::newRow("cut short") << member.chopped(1);
        QTest::newRow("bad crc") << badCrc;
        QTest::newRow("bad length") << badLength;
        QTest::newRow("bytes after") << member + "x";
        // The gzip format allows members to follow one another, but this reader takes exactly one.
        QTest::newRow("two members") << member + member;
    }
    void decompressRejects()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!Gzip::decompress(bytes));
    }

    void crcMatchesZlib()
    {
        QCOMPARE(Gzip::crc32(QByteArray()), 0u);
        // The usual check value of CRC-32 for the digits 1 to 9; it ties the result to the
        // standard without going through zlib.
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
