// SPDX-License-Identifier: MIT
// Relay payloads and inbox answers as the sharing service reads them, hostile ones included.
#include "sharing/service/payload/vismopayload.h"

#include <QtTest>

using namespace qvn;

namespace {

/// JSON written with single quotes.
QByteArray json(const char *text)
{
    // Replaces every single quote, so the texts passed in can't contain an apostrophe.
    return QByteArray(text).replace('\'', '"');
}

/// The result in one line: "vanish u1", "keys u2", "keys *", or the items as
/// "sender>recipient:ciphertext" joined with ", " ("-" for an absent field).
QString summary(const VismoPayload &payload)
{
    // A control message hides any items in the line; that the two don't come together is checked
    // by the fuzz target.
    if (payload.control) {
        // "*" means the message names no user.
        const QString who = payload.control->userId.value_or(QStringLiteral("*"));
        return (payload.control->kind == VismoControl::Kind::vanish ? QStringLiteral("vanish ")
                                                                    : QStringLiteral("keys "))
            + who;
    }
    // With neither a control nor items the line is empty, which is what the "nothing" rows expect.
    QStringList items;
    for (const InboxItemDTO &item : payload.items) {
        // Cutting to 8 characters keeps a failure message short, yet holds "QUJD9999" in full.
        items << item.senderUserId.value_or(QStringLiteral("-")) + u'>'
                + item.recipientDeviceId.value_or(QStringLiteral("-")) + u':' + item.ciphertextB64.left(8);
    }
    return items.join(QStringLiteral(", "));
}

// A JSON list of `count` items whose ciphertexts end in their index: items(2) holds "QUJD0" and
// "QUJD1". The index shows which items were kept and in what order.
QByteArray items(int count, const QByteArray &ciphertext = "QUJD")
{
    QByteArray list = "[";
    // json() leaves the ciphertext's string open after its first quote; the ciphertext and the
    // index follow, and the last piece closes the string and the object.
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + json("{'sender_user_id':'s','ciphertext_b64':'") + ciphertext
            + QByteArray::number(i) + "\"}";
    return list + "]";
}

} // namespace

// Covers the two readers. readRelay() takes a control message, a single item or a list, while
// readInbox() takes lists alone. Unreadable input gives an empty result, not an error, so the rows
// compare against an empty line or a count of 0.
class TestVismoPayload : public QObject
{
    Q_OBJECT
private slots:
    void relay_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        QTest::newRow("vanish") << json("{'type':'vanish','sender_user_id':'u1'}") << "vanish u1";
        // A vanish must say who vanished, whereas a change of keys may leave the user out, as the
        // "keys *" row shows.
        QTest::newRow("vanish without sender: nothing") << json("{'type':'vanish'}") << "";
        QTest::newRow("vanish with empty sender: nothing")
            << json("{'type':'vanish','sender_user_id':''}") << "";
        QTest::newRow("keys changed by type") << json("{'type':'keys_changed','user_id':'u2'}") << "keys u2";
        QTest::newRow("keys changed by event, anyone's") << json("{'event':'keys_changed'}") << "keys *";
        QTest::newRow("camelCase keys read too")
            << json("{'type':'vanish','senderUserId':'u1'}") << "vanish u1";
        // A user id of the wrong type drops the message; treating it as absent would turn it into
        // "keys *", a change for everyone.
        QTest::newRow("control field of the wrong type: not a control")
            << json("{'type':'keys_changed','user_id':5}") << "";
        QTest::newRow("one item") << json(
            "{'sender_user_id':'a','recipient_device_id':'d1','ciphertext_b64':'QUJD'}")
                                  << "a>d1:QUJD";
        // Either alias fills the same sender field, and neither item names a device, hence the "-"
        // after each ">".
        QTest::newRow("item sender aliases")
            << json("[{'from_user_id':'f','ciphertext_b64':'X1'},{'sender_id':'g','ciphertext_b64':'X2'}]")
            << "f>-:X1, g>-:X2";
        // Reads as sender "-", then ">", then recipient "-": both are absent, yet the item is
        // kept.
        QTest::newRow("item without sender kept for the service to skip")
            << json("{'ciphertext_b64':'QUJD'}") << "->-:QUJD";
        QTest::newRow("bare array") << items(2) << "s>-:QUJD0, s>-:QUJD1";
        QTest::newRow("wrapped list") << "{\"items\":" + items(1) + "}"
                                      << "s>-:QUJD0";
        QTest::newRow("wrapped under data") << "{\"data\":" + items(1) + "}"
                                            << "s>-:QUJD0";
        // Four elements fail, each in its own way: not an object, a ciphertext that is a number, a
        // sender that is a list, an empty ciphertext. The fifth still comes through, so one bad
        // element doesn't cost the list.
        QTest::newRow("bad elements skipped one by one") << json(
            "[7,{'ciphertext_b64':5},{'sender_user_id':[],'ciphertext_b64':'A'},{'ciphertext_b64':''},"
            "{'sender_user_id':'s','ciphertext_b64':'OK'}]")
                                                         << "s>-:OK";
        QTest::newRow("unknown type and no ciphertext: nothing") << json("{'type':'hello'}") << "";
        QTest::newRow("not JSON") << QByteArray("{\"type\":") << "";
        QTest::newRow("a number") << QByteArray("42") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // The brackets balance, so the depth is what is being tried and not a broken text.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') + QByteArray(100000, ']') << "";
        // Sender and form are in order, so the item is dropped for the length of its ciphertext.
        QTest::newRow("1 MB ciphertext skipped")
            << json("{'sender_user_id':'s','ciphertext_b64':'") + QByteArray(1024 * 1024, 'A') + "\"}"
            << "";
    }
    void relay()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        QCOMPARE(summary(VismoPayloadReader::readRelay(payload)), expected);
    }

    // A list over the limit loses its front: of the indexes 0 to 9999 the last 1000 stay, 9000 to
    // 9999, still in their order. The end of the list counts as the newest.
    void listsKeepTheNewestItems()
    {
        const QList<InboxItemDTO> read = VismoPayloadReader::readInbox(items(10000));
        // Checked first, since last() and first() need a list that isn't empty.
        QCOMPARE(read.size(), VismoPayloadReader::kMaxItems);
        QCOMPARE(read.last().ciphertextB64, QStringLiteral("QUJD9999"));
        QCOMPARE(read.first().ciphertextB64, QStringLiteral("QUJD9000"));
    }

    void inboxReadsListsOnly_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("wrapped") << "{\"items\":" + items(3) + "}" << 3;
        QTest::newRow("bare") << items(2) << 2;
        QTest::newRow("a control message is no inbox")
            << json("{'type':'vanish','sender_user_id':'u1'}") << 0;
        // readRelay() takes an object of this shape as one item; an inbox answer has to be a list,
        // bare or wrapped.
        QTest::newRow("a single item is no list") << json("{'sender_user_id':'s','ciphertext_b64':'A'}") << 0;
    }
    void inboxReadsListsOnly()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        QCOMPARE(VismoPayloadReader::readInbox(answer).size(), count);
    }
};

QTEST_GUILESS_MAIN(TestVismoPayload)
#include "tst_vismopayload.moc"
