// SPDX-License-Identifier: MIT
// A picked file is read only when it is a regular file within the limit; a folder, a named
// pipe (which would block an open), a missing or an oversized file give a reason instead, and
// a picked picture decodes only when it is an image within the pixel limit.
#include "timetable/pickedfile.h"
#include "timetable/timetableocrreader.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/stat.h>
#include <zlib.h>

using namespace qvn::timetable;

namespace {

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + crc;
}

/// A PNG whose header announces `width` × `height` pixels and holds no picture data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

} // namespace

class TestPickedFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return file.fileName();
    }

private slots:
    void reads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // the bytes, or "!" and the reason
        QTest::newRow("a small file")
            << write(QStringLiteral("a.ics"), "BEGIN:VCALENDAR") << "BEGIN:VCALENDAR";
        QTest::newRow("at the limit")
            << write(QStringLiteral("b.ics"), QByteArray(16, 'x')) << QString(16, u'x');
        QTest::newRow("over the limit")
            << write(QStringLiteral("c.ics"), QByteArray(17, 'x')) << "!The file is larger than 16 bytes.";
        QTest::newRow("a folder") << m_dir.path() << "!It is a folder, not a file.";
        const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
        if (mkfifo(qPrintable(fifo), 0600) != 0)
            qFatal("mkfifo failed");
        QTest::newRow("a named pipe") << fifo << "!It is not a regular file.";
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("none")) << "!The file doesn't exist.";
    }
    void reads()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const PickedFile file = readPickedFile(path, 16);
        if (expected.startsWith(u'!'))
            QCOMPARE(std::get<QString>(file), expected.mid(1));
        else
            QCOMPARE(std::get<QByteArray>(file), expected.toUtf8());
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QTest::newRow("a PNG") << png << true;
        QTest::newRow("no image") << QByteArray("BEGIN:VCALENDAR") << false;
        QTest::newRow("cut short") << png.left(png.size() / 2) << false;
        QTest::newRow("41 Mpx announced") << pngHeaderOnly(6500, 6400) << false;
    }
    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        QCOMPARE(decodeScreenshot(bytes).has_value(), decoded);
        QCOMPARE(loadScreenshotFile(write(QStringLiteral("picked"), bytes)).has_value(), decoded);
    }
};

QTEST_GUILESS_MAIN(TestPickedFile)
#include "tst_pickedfile.moc"
