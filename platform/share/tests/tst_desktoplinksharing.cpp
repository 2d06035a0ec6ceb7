// SPDX-License-Identifier: MIT
// The app's own share sheet: an offer opens it; "Send by email" drafts the subject, message and
// link in the mail app, or says there is none; "Copy link" puts the link on the clipboard.
#include "platform/share/desktoplinksharing.h"
#include "platform/share/recordingurlopener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

class TestDesktopLinkSharing : public QObject
{
    Q_OBJECT
private slots:
    void sendByEmail_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("status");
        QTest::newRow("a mail app") << true << QStringLiteral("Opened in your mail app.");
        QTest::newRow("none") << false << QStringLiteral("No mail app on this device.");
    }
    void sendByEmail()
    {
        QFETCH(bool, opens);
        QFETCH(QString, status);
        RecordingUrlOpener urls;
        urls.setOpens(opens);
        DesktopLinkSharing sheet(&urls);
        QSignalSpy opened(&sheet, &DesktopLinkSharing::openChanged);
        sheet.shareLink(QUrl(QStringLiteral("quorvane://invite?code=a+b")), QStringLiteral("Join me"),
            QStringLiteral("Add me & meet:"));
        QVERIFY(sheet.isOpen());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(sheet.linkText(), QStringLiteral("quorvane://invite?code=a+b"));

        sheet.sendByEmail();
        QTRY_COMPARE(sheet.status(), status);
        QCOMPARE(urls.opened().size(), 1);
        QCOMPARE(urls.opened().first().toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:?subject=Join%20me&body=Add%20me%20%26%20meet%3A%0A%0Aquorvane%3A%2F%"
                           "2Finvite%3Fcode%3Da%2Bb"));
        // A new offer starts without the old outcome.
        sheet.shareLink(QUrl(QStringLiteral("https://example.org/i/x")), {}, {});
        QCOMPARE(sheet.status(), QString());
        QCOMPARE(opened.count(), 1);
    }

    void copiesAndCloses()
    {
        DesktopLinkSharing sheet(nullptr);
        sheet.copyLink(); // closed: nothing to copy
        QCOMPARE(sheet.status(), QString());
        sheet.shareLink(QUrl(QStringLiteral("https://example.org/i/x")), {}, {});
        sheet.copyLink();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/i/x"));
        QCOMPARE(sheet.status(), QStringLiteral("Link copied."));
        sheet.sendByEmail(); // no mail hand-off: nothing happens
        QCOMPARE(sheet.status(), QStringLiteral("Link copied."));
        sheet.close();
        QVERIFY(!sheet.isOpen());
    }
};

QTEST_MAIN(TestDesktopLinkSharing)
#include "tst_desktoplinksharing.moc"
