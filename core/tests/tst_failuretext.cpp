// SPDX-License-Identifier: MIT
// What a failed server call tells the user on any screen: sentences only.
#include "core/failuretext.h"
#include "core/qvnapierror.h"
#include "core/transporterror.h"

#include <QtTest>

using namespace qvn;

namespace {
const QString kFallback = QStringLiteral("Couldn't load the canteens. Try again in a moment.");
}

// Feeds failures of several kinds to failureText() and compares the sentence it returns. For an
// HTTP error, the server's own words are shown only if they come from a "detail" or "reason" field
// and read as a sentence; otherwise the caller's fallback is used.
class TestFailureText : public QObject
{
    Q_OBJECT

private slots:
    void httpAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("detail that is a sentence")
            << 503 << "{\"detail\":\"The canteen service is down for maintenance.\"}"
            << "The canteen service is down for maintenance.";
        // The surrounding spaces are trimmed before the text is shown.
        QTest::newRow("reason that is a sentence") << 409 << "{\"reason\":\" Room closed today. \"}"
                                                   << "Room closed today.";
        QTest::newRow("detail that is a word") << 500 << "{\"detail\":\"boom\"}" << kFallback;
        // Starts with a capital and ends with a full stop, yet the braces inside mark it as data,
        // so the fallback is shown.
        QTest::newRow("detail holding JSON")
            << 500 << "{\"detail\":\"Bad field {\\\"x\\\": 1}.\"}" << kFallback;
        QTest::newRow("JSON without detail") << 500 << "{\"error\":{\"code\":17}}" << kFallback;
        // The same words as in the first row, refused here because they are not inside a JSON
        // field.
        QTest::newRow("plain text body")
            << 503 << "The canteen service is down for maintenance." << kFallback;
        QTest::newRow("markup") << 502 << "<html><body>Bad Gateway</body></html>" << kFallback;
        QTest::newRow("no body") << 500 << "" << kFallback;
    }
    void httpAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        const QString shown = failureText(QVNAPIError::http(status, body), kFallback);
        QCOMPARE(shown, text);
        // Holds for every row: the status code must not show up in the text, whichever branch
        // produced it.
        QVERIFY(!shown.contains(QString::number(status)));
    }

    void otherFailures()
    {
        // An answer that could not be read says the fallback, not the decoder's message.
        QCOMPARE(failureText(QVNAPIError::decoding(QStringLiteral("key 'legs' is not an array")), kFallback),
            kFallback);
        // A failure already written for the user keeps its words.
        const TransportError offline(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"));
        QCOMPARE(failureText(offline, kFallback), offline.userText());
        // An exception of an unrelated type gets a fixed general sentence: neither its what() text
        // nor the caller's fallback is shown.
        QCOMPARE(failureText(std::runtime_error("std::bad_alloc"), kFallback),
            QStringLiteral("Something went wrong."));
    }
};

QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_failuretext.moc"
