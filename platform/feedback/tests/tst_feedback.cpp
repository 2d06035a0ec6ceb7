// SPDX-License-Identifier: MIT
#include "platform/feedback/desktopfeedback.h"
#include "platform/feedback/recordingfeedback.h"

#include <QtTest>

using namespace qvn;

// Checks both Feedback implementations: RecordingFeedback through the list it builds,
// DesktopFeedback through its flags and log messages. Announcements enter through the base class's
// announce, so its conditions are tested along with the classes. The desktop tests put the
// environment variable in place before construction, the one moment it is read.
class TstFeedback : public QObject
{
    Q_OBJECT

private slots:
    void recordsCallsInOrder()
    {
        RecordingFeedback feedback;
        // Without this the announcement below would be refused and missing from the log.
        feedback.setScreenReaderRunning(true);
        Feedback &api = feedback; // callers only see the interface
        api.impact(ImpactStyle::Medium);
        api.setIdleTimerDisabled(true);
        api.selection();
        api.impact(ImpactStyle::Light);
        api.impact(ImpactStyle::Rigid);
        // The one tap below full intensity, and so the one whose text carries a number.
        api.impact(ImpactStyle::Light, 0.64);
        QVERIFY(api.announce(QStringLiteral("New route")));
        api.notify(NotificationType::Error);
        api.notify(NotificationType::Success);
        api.notify(NotificationType::Warning);
        api.setIdleTimerDisabled(false);
        QCOMPARE(feedback.log(),
            (QStringList { "impact medium", "idle off", "selection", "impact light", "impact rigid",
                "impact light 0.64", "announce New route", "notify error", "notify success", "notify warning",
                "idle on" }));
        // Positions count from 0: the 0.64 tap is the sixth call and the announcement the seventh,
        // so a call inserted earlier shifts both.
        QCOMPARE(feedback.calls().at(5).intensity, 0.64);
        QCOMPARE(feedback.calls().at(6).text, QStringLiteral("New route"));
        feedback.clear();
        QVERIFY(feedback.calls().isEmpty());
    }

    void announcesOnlyWhileScreenReaderRuns_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("posted");
        // The rows cover each reason to refuse on its own: the reader off with a good text, and an
        // empty text with the reader on.
        QTest::newRow("running") << true << "Arrived at your destination" << true;
        QTest::newRow("off") << false << "Arrived at your destination" << false;
        QTest::newRow("empty text") << true << "" << false;
    }

    void announcesOnlyWhileScreenReaderRuns()
    {
        QFETCH(bool, running);
        QFETCH(QString, text);
        QFETCH(bool, posted);
        RecordingFeedback feedback;
        feedback.setScreenReaderRunning(running);
        QCOMPARE(feedback.announce(text), posted);
        // A refused announcement must leave no entry at all, not one with an empty text.
        QCOMPARE(feedback.log(), posted ? QStringList { "announce " + text } : QStringList {});
    }

    void idleTimerFlag()
    {
        RecordingFeedback feedback;
        QVERIFY(!feedback.isIdleTimerDisabled());
        feedback.setIdleTimerDisabled(true);
        QVERIFY(feedback.isIdleTimerDisabled());
        feedback.setIdleTimerDisabled(false);
        QVERIFY(!feedback.isIdleTimerDisabled());
    }

    void desktopDefaults()
    {
        // A value inherited from the shell would switch the reader on, so it is cleared before
        // construction.
        qunsetenv("QVN_SCREEN_READER");
        DesktopFeedback feedback;
        QVERIFY(!feedback.isScreenReaderRunning());
        QVERIFY(!feedback.announce(QStringLiteral("Position lost: live track paused")));
        // Registered ahead of the call that logs it; the test fails if the message never comes.
        // Full intensity adds no number to the line.
        QTest::ignoreMessage(QtDebugMsg, "haptic impact rigid");
        feedback.impact(ImpactStyle::Rigid);
        QTest::ignoreMessage(QtDebugMsg, "haptic notification success");
        feedback.notify(NotificationType::Success);
        feedback.setIdleTimerDisabled(true);
        QVERIFY(feedback.isIdleTimerDisabled());
    }

    void desktopScreenReaderConfigured()
    {
        qputenv("QVN_SCREEN_READER", "1");
        DesktopFeedback fromEnvironment;
        // The constructor has already read the value, so clearing it leaves this object as it is
        // and keeps the next one from seeing it.
        qunsetenv("QVN_SCREEN_READER");
        QVERIFY(fromEnvironment.isScreenReaderRunning());
        // The text is expected without quotes, because the announcement is streamed with noquote.
        QTest::ignoreMessage(QtInfoMsg, "announce: New route");
        QVERIFY(fromEnvironment.announce(QStringLiteral("New route")));

        // Built with the variable cleared, so only the setter can turn its reader on.
        DesktopFeedback configured;
        configured.setScreenReaderRunning(true);
        QVERIFY(configured.isScreenReaderRunning());
    }
};

QTEST_GUILESS_MAIN(TstFeedback)
#include "tst_feedback.moc"
