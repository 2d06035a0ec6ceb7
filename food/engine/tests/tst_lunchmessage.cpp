// SPDX-License-Identifier: MIT
// Reading a lunch channel message: follow a new round, or refresh.
#include "food/engine/lunchmessage.h"

#include <QtTest>

using namespace qvn;

// Each row hands a raw payload to LunchMessage::classify and names the session id that should come
// out. A follow needs a JSON object whose type is the text round.new and whose session_id is a
// non-empty text within the length limit. The other payloads in the table, malformed and empty
// ones included, are expected to become a refresh without an id.
class TestLunchMessage : public QObject
{
    Q_OBJECT
private slots:
    void classify_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("follow"); // empty: refresh
        const QString longId(LunchMessage::kMaxSessionIdLength, u'a');
        QTest::newRow("round.new") << QByteArray("{\"type\":\"round.new\",\"session_id\":\"s-2\"}") << "s-2";
        QTest::newRow("extra keys ignored")
            << QByteArray("{\"session_id\":\"s-2\",\"type\":\"round.new\",\"x\":[1]}") << "s-2";
        QTest::newRow("longest id") << ("{\"type\":\"round.new\",\"session_id\":\"" + longId.toUtf8() + "\"}")
                                    << longId;
        // One character past the limit gives a refresh: the id is refused whole, not cut to the
        // allowed length.
        QTest::newRow("id too long") << ("{\"type\":\"round.new\",\"session_id\":\"" + longId.toUtf8()
            + "a\"}") << "";
        QTest::newRow("empty id") << QByteArray("{\"type\":\"round.new\",\"session_id\":\"\"}") << "";
        QTest::newRow("numeric id") << QByteArray("{\"type\":\"round.new\",\"session_id\":7}") << "";
        QTest::newRow("no id") << QByteArray("{\"type\":\"round.new\"}") << "";
        QTest::newRow("other type") << QByteArray("{\"type\":\"session.updated\",\"session_id\":\"s-2\"}")
                                    << "";
        QTest::newRow("type not text") << QByteArray("{\"type\":1,\"session_id\":\"s-2\"}") << "";
        QTest::newRow("no type") << QByteArray("{\"session_id\":\"s-2\"}") << "";
        QTest::newRow("plain text") << QByteArray("hello") << "";
        QTest::newRow("array") << QByteArray("[{\"type\":\"round.new\",\"session_id\":\"s-2\"}]") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void classify()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, follow);
        const LunchMessage message = LunchMessage::classify(payload);
        // The action is derived from the id column, so a row cannot ask for a follow with an empty
        // id.
        QCOMPARE(
            message.action, follow.isEmpty() ? LunchMessage::Action::refresh : LunchMessage::Action::follow);
        // A refresh must carry no id: the session.updated row has s-2 in its payload, yet expects
        // an empty sessionId.
        QCOMPARE(message.sessionId, follow);
    }
};

QTEST_GUILESS_MAIN(TestLunchMessage)
#include "tst_lunchmessage.moc"
