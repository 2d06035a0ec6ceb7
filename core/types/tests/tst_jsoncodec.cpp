// SPDX-License-Identifier: MIT
#include "core/types/flexibleid.h"
#include "core/types/invitecode.h"
#include "core/types/itemsorarray.h"
#include "core/types/jsoncodec.h"
#include "core/types/profilerecords.h"
#include "core/types/serverdate.h"

#include <QtTest>

using namespace qvn;

namespace {

// Checks the JSON layer the records are built on: key names, decoding errors, lists, ids, dates,
// day texts and invite codes. Tables feed small bodies through the decoders and compare the value
// read or the error raised. Where a table mixes good and bad bodies, a column or a sentinel value
// marks those that must raise JsonDecodeError. Expected dates are written in UTC, so the
// local-time rules of the decoder show up as hour differences.
QJsonValue json(const char *text)
{
    return parseJsonBytes(QByteArray(text));
}

// Gives whole seconds, so an expected time says nothing about fractions of a second. The text has
// to end in Z; without it Qt would read it in the machine's own time zone.
qint64 utcSeconds(const char *isoUtc)
{
    return QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate).toSecsSinceEpoch();
}

} // namespace

class TestJsonCodec : public QObject
{
    Q_OBJECT
private slots:
    void keyConversion_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("wire");
        QTest::newRow("plain") << "title"
                               << "title";
        QTest::newRow("two words") << "displayName"
                                   << "display_name";
        QTest::newRow("three words") << "priceCapChf"
                                     << "price_cap_chf";
        // A digit does not start a word: B64 stays together and becomes b64, not b_64.
        QTest::newRow("digits") << "nonceB64"
                                << "nonce_b64";
        QTest::newRow("digits long") << "devicePubkeyB64"
                                     << "device_pubkey_b64";
        QTest::newRow("single letter word") << "accuracyM"
                                            << "accuracy_m";
    }
    void keyConversion()
    {
        QFETCH(QString, field);
        QFETCH(QString, wire);
        // The three checks make the names convert both ways and leave a camelCase key unchanged,
        // which lets one lookup serve both spellings.
        QCOMPARE(snakeCaseKey(field), wire);
        QCOMPARE(camelCaseKey(wire), field);
        QCOMPARE(camelCaseKey(field), field); // camelCase keys are accepted as they are
    }

    void camelCaseKeyEdges()
    {
        // A leading underscore is kept and does not make the next letter a capital.
        QCOMPARE(camelCaseKey(u"_private_key"), QStringLiteral("_privateKey"));
        // Words after the first are lowered before their first letter is raised, so BASE becomes
        // Base.
        QCOMPARE(camelCaseKey(u"direct_BASE_url"), QStringLiteral("directBaseUrl"));
        // With no word between the underscores there is nothing to join, and the key stays whole.
        QCOMPARE(camelCaseKey(u"___"), QStringLiteral("___"));
    }

    void decodesSnakeAndCamelKeys_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("snake") << QByteArray(
            "{\"id\":\"u1\",\"username\":\"ada\",\"display_name\":\"Ada\",\"photo_url\":\"/p.jpg\"}");
        QTest::newRow("camel") << QByteArray(
            "{\"id\":\"u1\",\"username\":\"ada\",\"displayName\":\"Ada\",\"photoUrl\":\"/p.jpg\"}");
        QTest::newRow("unknown keys ignored")
            << QByteArray("{\"id\":\"u1\",\"username\":\"ada\",\"display_name\":\"Ada\",\"photo_url\":\"/"
                          "p.jpg\",\"x\":[1,{}]}");
    }
    void decodesSnakeAndCamelKeys()
    {
        QFETCH(QByteArray, body);
        const auto me = decodeJsonBytes<MeDTO>(body);
        QCOMPARE(me.id, QStringLiteral("u1"));
        QCOMPARE(me.displayName, std::optional<QString>(QStringLiteral("Ada")));
        QCOMPARE(me.photoUrl, std::optional<QString>(QStringLiteral("/p.jpg")));
    }

    // An unset optional is left out instead of written as null, so an empty patch encodes to an
    // object with no keys.
    void encodingLeavesAbsentOptionalsOut()
    {
        MePatch patch;
        patch.displayName = QStringLiteral("Ada");
        patch.priceCapChf = 7.5;
        const QJsonObject object = encodeJson(patch).toObject();
        // The outer parentheses are needed because QCOMPARE is a macro and would split the list at
        // its comma. keys() returns sorted names, so the expected list is in alphabetical order.
        QCOMPARE(object.keys(), (QStringList { "display_name", "price_cap_chf" }));
        QCOMPARE(encodeJson(MePatch {}).toObject().size(), 0);
        // The app's own files keep the record's field names.
        QCOMPARE(encodeJson(patch, JsonKeyStyle::FieldNames).toObject().keys(),
            (QStringList { "displayName", "priceCapChf" }));
    }

    void decodeErrorsNameThePlace_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A field inside the body is named before the colon, with dots for nesting as in
        // avatar.kind. An error about the body as a whole has no such prefix.
        QTest::newRow("missing") << QByteArray("{\"username\":\"ada\"}") << "id: missing";
        // The id is given here so that the username is the first thing that can fail.
        QTest::newRow("wrong type") << QByteArray("{\"id\":\"1\",\"username\":5}")
                                    << "username: expected text";
        QTest::newRow("nested") << QByteArray("{\"id\":\"1\",\"username\":\"a\",\"avatar\":{\"kind\":3}}")
                                << "avatar.kind: expected text";
        QTest::newRow("not an object") << QByteArray("[1,2]") << "expected an object";
        QTest::newRow("truncated") << QByteArray("{\"id\":\"1\",\"user") << "not JSON";
        QTest::newRow("empty body") << QByteArray() << "not JSON";
    }
    void decodeErrorsNameThePlace()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        try {
            (void)decodeJsonBytes<MeDTO>(body);
            // QFAIL records the failure and returns; it does not raise a JsonDecodeError, so the
            // catch below is not entered.
            QFAIL("decoding should fail");
        } catch (const JsonDecodeError &error) {
            // Only the start is compared, which leaves room for details after the expected text.
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }

    void itemsOrArray_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("fails");
        QTest::newRow("bare array") << QByteArray("[{\"id\":\"a\"},{\"id\":\"b\"}]")
                                    << QStringList { "a", "b" } << false;
        // Wrapper keys under which a list is found; the loop gives each its own row.
        const char *keys[] = { "items", "results", "data", "events", "devices", "friends", "groups", "dishes",
            "canteens", "courses", "hits" };
        for (const char *key : keys) {
            QTest::newRow(key) << QStringLiteral("{\"%1\":[{\"id\":\"x\"}]}").arg(QLatin1String(key)).toUtf8()
                               << QStringList { "x" } << false;
        }
        // The body puts data first, and so does the alphabet, yet items wins: the order comes from
        // ItemsOrArray itself.
        QTest::newRow("key order: items before data")
            << QByteArray("{\"data\":[{\"id\":\"d\"}],\"items\":[{\"id\":\"i\"}]}") << QStringList { "i" }
            << false;
        QTest::newRow("key order: groups before hits")
            << QByteArray("{\"hits\":[{\"id\":\"h\"}],\"groups\":[{\"id\":\"g\"}]}") << QStringList { "g" }
            << false;
        // The 3 is not a group, so the list under items does not read as a whole; its good first
        // element is dropped too and results is tried next.
        QTest::newRow("unreadable key skipped")
            << QByteArray("{\"items\":[{\"id\":\"i\"},3],\"results\":[{\"id\":\"r\"}]}")
            << QStringList { "r" } << false;
        // An object without a known key reads as an empty list, not as an error.
        QTest::newRow("no key: empty")
            << QByteArray("{\"other\":[{\"id\":\"o\"}]}") << QStringList {} << false;
        // A bare array has no other key to fall back on, so one bad element fails it.
        QTest::newRow("bad element fails the array")
            << QByteArray("[{\"id\":\"a\"},7]") << QStringList {} << true;
        QTest::newRow("scalar fails") << QByteArray("3") << QStringList {} << true;
    }
    void itemsOrArray()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QFETCH(bool, fails);
        try {
            const auto list = decodeJsonBytes<ItemsOrArray<GroupDTO>>(body);
            QVERIFY(!fails);
            QStringList got;
            for (const auto &group : list.items)
                got.append(group.id);
            QCOMPARE(got, ids);
        } catch (const JsonDecodeError &) {
            QVERIFY(fails);
        }
    }

    // Ids may arrive as text or as numbers and are kept as text. The values sit in a one-element
    // array, and flexibleId() takes that element out again.
    void flexibleId_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        QTest::newRow("string") << QByteArray("[\"abc\"]") << "abc" << false;
        QTest::newRow("integer") << QByteArray("[42]") << "42" << false;
        QTest::newRow("real truncated") << QByteArray("[42.9]") << "42" << false;
        // The fraction is cut off toward zero; rounding down would have given -4.
        QTest::newRow("negative real toward zero") << QByteArray("[-3.7]") << "-3" << false;
        QTest::newRow("bool fails") << QByteArray("[true]") << QString() << true;
        QTest::newRow("object fails") << QByteArray("[{}]") << QString() << true;
    }
    void flexibleId()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QFETCH(bool, fails);
        const QJsonValue element = parseJsonBytes(value).toArray().at(0);
        try {
            // A refused value throws while the arguments are being evaluated, so control goes
            // straight to the catch and neither check here runs.
            QCOMPARE(decodeJson<FlexibleID>(element).value, text);
            QVERIFY(!fails);
        } catch (const JsonDecodeError &error) {
            QVERIFY(fails);
            QCOMPARE(error.message(), QStringLiteral("id is neither string nor number"));
        }
    }

    // Times without an offset are read as Zurich time, one hour ahead of UTC in winter and two in
    // summer. The time zone of the machine must not matter.
    void serverDates_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("utc"); // -1: no date
        QTest::newRow("seconds") << QByteArray("[1700000000]") << qint64(1700000000);
        // The comparison uses whole seconds, so the half second is not checked here.
        QTest::newRow("seconds with fraction") << QByteArray("[1700000000.5]") << qint64(1700000000);
        // Numbers above 1e12 count as milliseconds: 1700000000000 / 1000 = 1700000000. The next
        // row fixes the limit, where 1e12 itself still counts as seconds.
        QTest::newRow("milliseconds") << QByteArray("[1700000000000]") << qint64(1700000000);
        QTest::newRow("exactly 1e12 is seconds") << QByteArray("[1000000000000]") << qint64(1000000000000);
        QTest::newRow("ISO Z") << QByteArray("[\"2024-01-15T10:00:00Z\"]")
                               << utcSeconds("2024-01-15T10:00:00Z");
        // The offset in the text is used: 10:00 at +02:00 is 08:00 UTC.
        QTest::newRow("ISO fraction offset")
            << QByteArray("[\"2024-01-15T10:00:00.123+02:00\"]") << utcSeconds("2024-01-15T08:00:00Z");
        // 10:00 in January is 09:00 UTC, while the same clock time in July, in the next row, is
        // 08:00 UTC.
        QTest::newRow("local with micros, winter")
            << QByteArray("[\"2024-01-15T10:00:00.123456\"]") << utcSeconds("2024-01-15T09:00:00Z");
        QTest::newRow("local seconds, summer")
            << QByteArray("[\"2024-07-01T10:00:00\"]") << utcSeconds("2024-07-01T08:00:00Z");
        QTest::newRow("local minutes")
            << QByteArray("[\"2024-07-01T10:00\"]") << utcSeconds("2024-07-01T08:00:00Z");
        QTest::newRow("local with space")
            << QByteArray("[\"2024-01-15 10:00:00\"]") << utcSeconds("2024-01-15T09:00:00Z");
        // A day alone means local midnight, which in winter is 23:00 UTC on the day before.
        QTest::newRow("day only") << QByteArray("[\"2024-01-15\"]") << utcSeconds("2024-01-14T23:00:00Z");
        QTest::newRow("spring day before gap")
            << QByteArray("[\"2024-03-31T01:59:00\"]") << utcSeconds("2024-03-31T00:59:00Z");
        // The clock jumps from 02:00 to 03:00 that day, so 02:30 does not exist. It is read with
        // the winter offset, giving 01:30 UTC, which local clocks show as 03:30.
        QTest::newRow("spring gap moves forward")
            << QByteArray("[\"2024-03-31T02:30:00\"]") << utcSeconds("2024-03-31T01:30:00Z");
        QTest::newRow("spring after gap")
            << QByteArray("[\"2024-03-31T03:00:00\"]") << utcSeconds("2024-03-31T01:00:00Z");
        // 02:30 happens twice that night. The first one is taken, still on summer time: 02:30 less
        // two hours is 00:30 UTC.
        QTest::newRow("autumn repeat: first")
            << QByteArray("[\"2024-10-27T02:30:00\"]") << utcSeconds("2024-10-27T00:30:00Z");
        QTest::newRow("autumn after repeat")
            << QByteArray("[\"2024-10-27T03:00:00\"]") << utcSeconds("2024-10-27T02:00:00Z");
        QTest::newRow("bad month") << QByteArray("[\"2024-13-01\"]") << qint64(-1);
        QTest::newRow("bad day") << QByteArray("[\"2023-02-29\"]") << qint64(-1);
        // Qt's own ISO reading takes 24:00:00 as midnight of the next day, but a server date
        // refuses it.
        QTest::newRow("bad hour") << QByteArray("[\"2024-01-01T24:00:00\"]") << qint64(-1);
        QTest::newRow("words") << QByteArray("[\"yesterday\"]") << qint64(-1);
        QTest::newRow("trailing junk") << QByteArray("[\"2024-01-01T10:00:00 junk\"]") << qint64(-1);
        QTest::newRow("bool") << QByteArray("[true]") << qint64(-1);
    }
    void serverDates()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, utc);
        const QJsonValue element = parseJsonBytes(value).toArray().at(0);
        try {
            const QDateTime date = decodeJson<QDateTime>(element);
            // For a row that expects no date, a successful decode is compared with -1 and fails
            // here.
            QCOMPARE(date.toSecsSinceEpoch(), utc);
        } catch (const JsonDecodeError &) {
            QCOMPARE(utc, qint64(-1));
        }
    }

    // The instant lies half an hour after the spring clock change. It is written in UTC with a Z,
    // so reading it back does not go through the local-time rules.
    void datesRoundTrip()
    {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(1711848600, Qt::UTC);
        QCOMPARE(encodeJson(date).toString(), QStringLiteral("2024-03-31T01:30:00Z"));
        QCOMPARE(decodeJson<QDateTime>(encodeJson(date)), date);
    }

    void dayStrings_data()
    {
        QTest::addColumn<qint64>("utc");
        QTest::addColumn<QString>("day");
        QTest::newRow("noon") << utcSeconds("2024-06-10T12:00:00Z") << "2024-06-10";
        // The day belongs to Zurich, not to UTC: 22:30 UTC in June is 00:30 on the 11th.
        QTest::newRow("late UTC is next day in Zurich (summer)")
            << utcSeconds("2024-06-10T22:30:00Z") << "2024-06-11";
        QTest::newRow("late UTC is next day in Zurich (winter)")
            << utcSeconds("2024-12-31T23:30:00Z") << "2025-01-01";
        // One second before local midnight in winter, 23:59:59, so the day has not changed yet.
        QTest::newRow("just before Zurich midnight") << utcSeconds("2024-12-31T22:59:59Z") << "2024-12-31";
    }
    void dayStrings()
    {
        QFETCH(qint64, utc);
        QFETCH(QString, day);
        QCOMPARE(dayString(QDateTime::fromSecsSinceEpoch(utc, Qt::UTC)), day);
    }

    // The code parameter comes first, then the path component after invite or i, then the last
    // path component. An empty parameter counts as missing, so the path is tried.
    void inviteCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code"); // empty: none
        QTest::newRow("plain code trimmed") << "  AB12CD \n"
                                            << "AB12CD";
        QTest::newRow("app link query") << "quorvane://invite?code=XY9"
                                        << "XY9";
        QTest::newRow("web link query") << "https://qhv.example/invite?code=Q1&x=2"
                                        << "Q1";
        QTest::newRow("empty code falls to path") << "https://qhv.example/invite/P7?code="
                                                  << "P7";
        // P7 is taken because it follows invite, though it is not the last component.
        QTest::newRow("after invite") << "https://qhv.example/app/invite/P7/extra"
                                      << "P7";
        QTest::newRow("after i") << "https://qhv.example/i/Z3"
                                 << "Z3";
        QTest::newRow("last component") << "https://qhv.example/join/K5"
                                        << "K5";
        // Nothing follows invite here, so the last-component rule applies and returns the word
        // itself.
        QTest::newRow("invite last gives itself") << "https://qhv.example/invite"
                                                  << "invite";
        // In this link invite is the host and there is no path, so no rule finds a code.
        QTest::newRow("app link without code") << "quorvane://invite" << QString();
        QTest::newRow("blank") << "   " << QString();
    }
    void inviteCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        const auto parsed = parseInviteCode(text);
        QCOMPARE(parsed.value_or(QString()), code);
        // An empty code must come back as no value, which the comparison above cannot tell from an
        // empty text.
        QCOMPARE(parsed.has_value(), !code.isEmpty());
    }

    void decodeFirstStringSkipsBadKeys()
    {
        const JsonKeyedObject object(json("{\"a\":3,\"b_key\":\"two\",\"c\":\"three\"}").toObject());
        // The number under a is passed over without an error, bKey finds b_key, and c is not
        // needed.
        QCOMPARE(
            decodeFirstString(object, { "a", "bKey", "c" }), std::optional<QString>(QStringLiteral("two")));
        // When no key holds a text the result is empty instead of an error.
        QCOMPARE(decodeFirstString(object, { "a", "zz" }), std::nullopt);
    }

    void wholeNumbersRefuseFractions()
    {
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)decodeJson<int>(QJsonValue(1.5)));
        // 1e12 is a whole number but exceeds the largest 32-bit int, 2147483647, so it is refused,
        // not cut down.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)decodeJson<int>(QJsonValue(1e12)));
        QCOMPARE(decodeJson<int>(QJsonValue(-4.0)), -4);
    }
};

QTEST_GUILESS_MAIN(TestJsonCodec)
#include "tst_jsoncodec.moc"
