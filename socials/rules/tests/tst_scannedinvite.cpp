// SPDX-License-Identifier: MIT
// What a scanned text yields as an invite, beside what `parseInviteCode` (links opened in the
// app, pasted text) takes from the same text.
#include "core/types/invitecode.h"
#include "socials/rules/scannedinvite.h"

#include <QtTest>

using namespace qvn;

// Puts two readers of invite codes side by side on the same texts. parseInviteCode() is lenient
// and takes nearly any text as a code, while scannedInviteCode() accepts only a link that has the
// form of an invite and a code that is well formed. Where the two columns differ, a row shows a
// text that must not count as an invite when it comes from a scan. Both are called on each row
// independently, so neither result affects the other.
class TestScannedInvite : public QObject
{
    Q_OBJECT
private slots:
    void scannedAgainstParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // parseInviteCode; empty: none
        QTest::addColumn<QString>("scanned"); // scannedInviteCode; empty: none
        QTest::newRow("app link") << "quorvane://invite?code=EMMY2345"
                                  << "EMMY2345"
                                  << "EMMY2345";
        QTest::newRow("app link, path form") << "quorvane://invite/EMMY2345"
                                             << "EMMY2345"
                                             << "EMMY2345";
        // Spaces and the line break around the link are trimmed by both.
        QTest::newRow("app link, spaces around") << "  quorvane://invite?code=E1\n"
                                                 << "E1"
                                                 << "E1";
        QTest::newRow("web link with code") << "https://qhv.example/join?code=AB12"
                                            << "AB12"
                                            << "AB12";
        // An empty code parameter counts as absent, so the segment after "invite" is used.
        QTest::newRow("empty code falls to the path") << "https://qhv.example/invite/AB12?code="
                                                      << "AB12"
                                                      << "AB12";
        // The query is not part of the path, so "?x=1" does not end up in the code.
        QTest::newRow("web link, invite segment") << "https://qhv.example/invite/AB12?x=1"
                                                  << "AB12"
                                                  << "AB12";
        QTest::newRow("web link, i segment") << "http://qhv.example/i/AB12"
                                             << "AB12"
                                             << "AB12";
        QTest::newRow("host only") << "https://qhv.example"
                                   << ""
                                   << "";
        // The lenient reader takes the last path segment, "today". A scan needs an "invite" or "i"
        // segment before the code.
        QTest::newRow("a web page") << "https://qhv.example/news/today"
                                    << "today"
                                    << "";
        // Here "invite" is itself the last segment, so the lenient reader returns it as a code;
        // with nothing after it, a scan finds none.
        QTest::newRow("invite with nothing after") << "https://qhv.example/invite"
                                                   << "invite"
                                                   << "";
        // The lenient reader drops what stands before the first colon and keeps the rest. A scan
        // refuses it, because the scheme is not one it knows.
        QTest::newRow("wifi code") << "WIFI:S:Campus;T:WPA;P:pw;;"
                                   << "S:Campus;T:WPA;P:pw;;"
                                   << "";
        QTest::newRow("plain text") << " hello world "
                                    << "hello world"
                                    << "";
        QTest::newRow("another app's scheme") << "otherapp://invite?code=AB"
                                              << "AB"
                                              << "";
        // The right scheme is not enough: the host has to be "invite" too.
        QTest::newRow("app scheme, other host") << "quorvane://room/HG"
                                                << "HG"
                                                << "";
        // The code is percent-decoded before it is checked: %C3%A9 is é in UTF-8, which is outside
        // ASCII.
        QTest::newRow("non-ASCII code") << "quorvane://invite?code=%C3%A9t%C3%A9"
                                        << "\u00E9t\u00E9"
                                        << "";
        // %20 decodes to a space, which a scanned code may not contain.
        QTest::newRow("code with a space") << "quorvane://invite?code=a%20b"
                                           << "a b"
                                           << "";
        // The length limit applies to scans only and includes its end: 65 characters are refused
        // and 64 in the next row pass.
        QTest::newRow("65 characters")
            << "quorvane://invite?code=" + QString(65, u'a') << QString(65, u'a') << "";
        QTest::newRow("64 characters")
            << "quorvane://invite?code=" + QString(64, u'a') << QString(64, u'a') << QString(64, u'a');
        QTest::newRow("empty") << "  "
                               << ""
                               << "";
    }
    void scannedAgainstParsed()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        QFETCH(QString, scanned);
        // An empty column matches both an unset result and an empty code, so these rows do not
        // tell the two apart.
        QCOMPARE(parseInviteCode(text).value_or(QString()), parsed);
        QCOMPARE(scannedInviteCode(text).value_or(QString()), scanned);
    }
};

// Runs without any application object, which works because both readers only handle strings and
// need no event loop.
QTEST_APPLESS_MAIN(TestScannedInvite)
#include "tst_scannedinvite.moc"
