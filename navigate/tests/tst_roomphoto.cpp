// SPDX-License-Identifier: MIT
// Room photos' pure rules: the service's room keys, the choice of image, and the reading of
// room records, hostile ones included.
#include "navigate/roomphotoanswer.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;

namespace {

// Checks the way from a room code to a picture: the code becomes a lookup key, addresses are built
// from a base, one image is picked from a list, and a complete answer is read into a photo.
// Nothing is fetched; answers are byte strings and addresses are compared as text. Input that does
// not fit has to end in an empty result, not in a guessed key or a wrong picture. The base address
// is shared by the address test and the record test.
const QUrl kBase(QStringLiteral("https://rooms.example.ch/api"));

/// JSON written with single quotes.
QByteArray json(const char *text)
{
    // Every single quote is turned into a double one, so the texts themselves cannot contain an
    // apostrophe.
    return QByteArray(text).replace('\'', '"');
}

/// The file id a photo names, or -1.
qint64 fileId(const std::optional<RoomPhoto> &photo)
{
    // The -1 matches the mark that the record rows use for "no photo".
    if (!photo)
        return -1;
    const QString path = QUrlQuery(photo->url).queryItemValue(QStringLiteral("path"));
    // The prefix "/v2/files/" is 10 characters long, so "/v2/files/12" leaves "12". Text that is
    // not a number becomes 0, which no row expects.
    return path.mid(10).toLongLong();
}

} // namespace

class TestRoomPhoto : public QObject
{
    Q_OBJECT
private slots:
    // A key is building, floor and number, in capitals with single spaces. "xy-e-041.2" becomes
    // "XY E 41.2": dashes turn into spaces and the number loses its leading zero.
    void keys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("key");
        const std::optional<QString> none;
        QTest::newRow("dashes") << "xy-e-041.2" << std::optional<QString>("XY E 41.2");
        QTest::newRow("underscores") << "XY_E_41.2" << std::optional<QString>("XY E 41.2");
        QTest::newRow("extra spaces") << "xy  e  41.2" << std::optional<QString>("XY E 41.2");
        // Dropping leading zeros must leave one digit, or the number would vanish.
        QTest::newRow("all zeros") << "XY E 000" << std::optional<QString>("XY E 0");
        QTest::newRow("two further parts") << "XY E 041.2.1" << std::optional<QString>("XY E 41.2.1");
        // A lone letter after the number belongs to it and is joined on.
        QTest::newRow("letter after a space") << "XY E 11 A" << std::optional<QString>("XY E 11A");
        QTest::newRow("number starts with a letter") << "XY E A11" << none;
        QTest::newRow("digit in the building") << "X1 E 11" << none;
        QTest::newRow("floor of three") << "XY EEE 11" << none;
        QTest::newRow("two pieces") << "XY 11" << none;
        QTest::newRow("the sample's form") << "NW 3.01" << none;
        QTest::newRow("empty") << "" << none;
    }
    void keys()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, key);
        QCOMPARE(roomKey(code), key);
        if (key)
            QCOMPARE(roomKey(*key), key); // a key is its own key
    }

    // The fallback removes the last dotted part, one step at a time: 41.2.1 gives 41.2, and 41.2
    // gives 41. Without a dot there is nothing left to remove.
    void fallbackKeys()
    {
        QCOMPARE(roomFallbackKey("XY E 41.2"), std::optional<QString>("XY E 41"));
        QCOMPARE(roomFallbackKey("XY E 41.2.1"), std::optional<QString>("XY E 41.2"));
        QCOMPARE(roomFallbackKey("XY E 41"), std::optional<QString>());
    }

    void requestAddresses()
    {
        // The fully encoded form is compared because the default text form may show "%20" as a
        // plain space.
        QCOMPARE(roomRecordURL(kBase, "XY E 41.2").toString(QUrl::FullyEncoded),
            QStringLiteral("https://rooms.example.ch/api?path=/v2/rooms/XY%20E%2041.2&lang=en"));
        QCOMPARE(roomFileURL(kBase, 12).toString(QUrl::FullyEncoded),
            QStringLiteral("https://rooms.example.ch/api?path=/v2/files/12"));
    }

    // A file name ending in a number one, with or without leading zeros, comes first. Otherwise
    // the lowest version wins, and among equals the earliest in the list.
    void imageChoice_data()
    {
        QTest::addColumn<QByteArray>("images");
        QTest::addColumn<int>("picked"); // the id, or -1
        QTest::newRow("numbered one wins over a lower version")
            << json("[{'id':1,'filename':'r_2.jpg','version':1},{'id':2,'filename':'r_01.PNG','version':5}]")
            << 2;
        // Image 2 has no version and still loses to version 3, so a missing version does not count
        // as the lowest.
        QTest::newRow("lowest version, the earliest of equals") << json(
            "[{'id':1,'filename':'a.jpg','version':3},{'id':2,'filename':'b.jpg'},"
            "{'id':3,'filename':'c.jpg','version':3}]") << 1;
        // The numbered name wins even without a version, and against version 0.
        QTest::newRow("_001.jpeg") << json(
            "[{'id':1,'filename':'x.jpg','version':0},{'id':4,'filename':'x_001.jpeg'}]")
                                   << 4;
        QTest::newRow("_10.jpg is not one")
            << json("[{'id':1,'filename':'x_10.jpg','version':2},{'id':2,'version':1}]") << 2;
        // Type is checked before the name: the PDF would win by its "_1" ending if it were a
        // candidate.
        QTest::newRow("other types are no candidates")
            << json("[{'id':1,'type':'PDF','filename':'x_1.jpg'},{'id':2,'type':'IMAGE','version':9}]") << 2;
        QTest::newRow("a type that is not text counts as an image") << json("[{'id':5,'type':7}]") << 5;
        QTest::newRow("without an id") << json("[{'filename':'x_1.jpg'}]") << -1;
        // Fractions are cut off, so 2.9 and 2.1 both count as 2 and the earlier image wins.
        // Compared as they stand, image 3 would be picked.
        QTest::newRow("huge and fractional versions")
            << json("[{'id':1,'version':1e300},{'id':2,'version':2.9},{'id':3,'version':2.1}]") << 2;
    }
    void imageChoice()
    {
        QFETCH(QByteArray, images);
        QFETCH(int, picked);
        const auto image = pickImage(QJsonDocument::fromJson(images).array());
        QCOMPARE(image ? image->value("id").toInt() : -1, picked);
    }

    void records_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("id"); // -1: no photo
        QTest::addColumn<QString>("alt");
        // A fractional id is cut to a whole number: 12.7 asks for file 12.
        QTest::newRow("a photo with its text")
            << json("{'tabs':[{'attachments':{'images':[{'id':12.7,'altText':'Front rows'}]}}]}")
            << qint64(12) << "Front rows";
        // The empty first tab is passed over, but the second has images and ends the search,
        // although its one image is a plan. The picture in the third tab is not used.
        QTest::newRow("the first tab with images decides")
            << json("{'tabs':[{'attachments':{}},{'attachments':{'images':[{'id':1,'type':'PLAN'}]}},"
                    "{'attachments':{'images':[{'id':2}]}}]}")
            << qint64(-1) << "";
        // One entry that is not an object spoils the whole list, even with a good tab after it.
        QTest::newRow("tabs not all objects")
            << json("{'tabs':[1,{'attachments':{'images':[{'id':2}]}}]}") << qint64(-1) << "";
        QTest::newRow("id as text") << json("{'tabs':[{'attachments':{'images':[{'id':'2'}]}}]}")
                                    << qint64(-1) << "";
        // A JSON number is read as a double, which holds whole numbers exactly up to 2^53; beyond
        // that an id could name another file.
        QTest::newRow("id beyond exact integers")
            << json("{'tabs':[{'attachments':{'images':[{'id':1e300}]}}]}") << qint64(-1) << "";
        QTest::newRow("negative id") << json("{'tabs':[{'attachments':{'images':[{'id':-3}]}}]}")
                                     << qint64(-1) << "";
        // A bad text costs the description, not the picture.
        QTest::newRow("alt not text")
            << json("{'tabs':[{'attachments':{'images':[{'id':3,'altText':5}]}}]}") << qint64(3) << "";
        QTest::newRow("a list") << json("[]") << qint64(-1) << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << qint64(-1) << "";
        // Deep nesting must come back as an ordinary failed read instead of using up the stack.
        QTest::newRow("nested deep") << QByteArray(100000, '[') << qint64(-1) << "";
    }
    void records()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, id);
        QFETCH(QString, alt);
        const auto photo = roomPhotoFromAnswer(body, kBase);
        QCOMPARE(fileId(photo), id);
        if (photo) {
            // A missing text and an empty one compare as equal here.
            QCOMPARE(photo->alt.value_or(QString()), alt);
            // The picture has to come from the same host as the base address.
            QCOMPARE(photo->url.host(), kBase.host());
        }
    }
};

QTEST_GUILESS_MAIN(TestRoomPhoto)
#include "tst_roomphoto.moc"
