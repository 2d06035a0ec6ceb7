// SPDX-License-Identifier: MIT
#include "platform/appentry/entryrequest.h"

#include <QtTest>

using namespace qvn;

// Checks how requests are written, read back and chosen from a command line. Each table-driven
// test pairs with a _data function that fills its rows, and the test body runs once per row. The
// malformed rows each break one rule of the decoder, while the unknown-key case shows what it
// tolerates.
class TstEntryRequest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<EntryRequest>("request");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("invite link") << EntryRequest::link("quorvane://invite?code=AB12")
                                     << QByteArray("{\"link\":\"quorvane://invite?code=AB12\"}");
        QTest::newRow("search item") << EntryRequest::searchItem(QStringLiteral("room\x1fHG\x1f"
                                                                                "E 3"))
                                     << QByteArray("{\"search_item\":\"room\\u001fHG\\u001fE 3\"}");
        QTest::newRow("activate") << EntryRequest() << QByteArray("{}");
    }

    void roundTrip()
    {
        QFETCH(EntryRequest, request);
        QFETCH(QByteArray, wire);
        // Comparing exact bytes pins the wire format; a renamed key would still survive encoding
        // and decoding.
        QCOMPARE(request.encode(), wire);
        QCOMPARE(EntryRequest::decode(wire), std::optional(request));
    }

    void malformedIsNoRequest_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("not JSON") << QByteArray("quorvane://invite?code=AB12");
        // Valid JSON, but the top level must be an object.
        QTest::newRow("array") << QByteArray("[\"quorvane://invite\"]");
        QTest::newRow("number link") << QByteArray("{\"link\":42}");
        QTest::newRow("empty item") << QByteArray("{\"search_item\":\"\"}");
        QTest::newRow("both") << QByteArray("{\"link\":\"quorvane://x\",\"search_item\":\"a\"}");
        QTest::newRow("link without scheme") << QByteArray("{\"link\":\"invite?code=AB12\"}");
        // The wrapper adds 18 bytes to 65536, giving 65554. The item is otherwise well formed, so
        // only the size check can reject it.
        QTest::newRow("over the cap")
            << QByteArray("{\"search_item\":\"") + QByteArray(EntryRequest::kMaxMessageBytes, 'a') + "\"}";
    }

    void malformedIsNoRequest()
    {
        QFETCH(QByteArray, message);
        QCOMPARE(EntryRequest::decode(message), std::nullopt);
    }

    void unknownKeysAreIgnored()
    {
        const QByteArray message = "{\"link\":\"https://qhv.example/invite/AB12\",\"from\":\"desktop\"}";
        QCOMPARE(EntryRequest::decode(message),
            std::optional(EntryRequest::link(QStringLiteral("https://qhv.example/invite/AB12"))));
    }

    void fromCommandLine_data()
    {
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QString>("searchItem");
        QTest::addColumn<EntryRequest>("request");
        QTest::newRow("nothing") << QStringList() << QString() << EntryRequest();
        QTest::newRow("link") << QStringList { "quorvane://invite?code=AB12" } << QString()
                              << EntryRequest::link("quorvane://invite?code=AB12");
        // "stray" has no scheme and is skipped; the search stops at the second argument, so the
        // web link is never looked at.
        QTest::newRow("first link of several") << QStringList { "stray", "quorvane://invite?code=1",
            "https://x.example/" } << QString() << EntryRequest::link("quorvane://invite?code=1");
        QTest::newRow("search item wins")
            << QStringList { "quorvane://invite?code=AB12" } << "id-1" << EntryRequest::searchItem("id-1");
        // Text that is no link falls back to Activate instead of failing.
        QTest::newRow("no URL") << QStringList { "HG E 3" } << QString() << EntryRequest();
    }

    void fromCommandLine()
    {
        QFETCH(QStringList, positional);
        QFETCH(QString, searchItem);
        QFETCH(EntryRequest, request);
        QCOMPARE(EntryRequest::fromCommandLine(positional, searchItem), request);
    }
};

namespace QTest {
template <> char *toString(const EntryRequest &request)
{
    // QCOMPARE prints this text on a mismatch and frees it with delete[], which matches qstrdup.
    // The copy is needed because the encoded bytes are a temporary.
    return qstrdup(request.encode().constData());
}
} // namespace QTest

// No window system is needed, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TstEntryRequest)
#include "tst_entryrequest.moc"
