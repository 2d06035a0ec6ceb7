// SPDX-License-Identifier: MIT
#include "platform/clock/manualclock.h"
#include "platform/speech/scriptedspeechrecognition.h"
#include "venue/search/voicesearch.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;

// Drives VoiceSearch through a scripted speech layer and a hand-moved clock, so permission
// answers, recognised text and the time limit happen exactly when a test says so. A test starts
// dictation, answers the speech question, then the microphone question, and after that delivers
// results or advances the clock. The outcome is read both from the object's state and from the
// script's counters of captures, activations and deactivations. Feedback is null in these tests.
class TestVoiceSearch : public QObject
{
    Q_OBJECT
private slots:
    void startFailures_data()
    {
        QTest::addColumn<bool>("speech");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<bool>("sessionWorks");
        QTest::addColumn<bool>("engineWorks");
        QTest::addColumn<QString>("error");
        // How often the microphone question is expected. It is 0 when speech is refused, because
        // that refusal ends the start before the second question.
        QTest::addColumn<int>("micRequests");
        const QStringList us { QStringLiteral("en-US") };
        QTest::newRow("speech denied")
            << false << true << us << true << true << VoiceSearch::speechDeniedText << 0;
        QTest::newRow("microphone denied")
            << true << false << us << true << true << VoiceSearch::microphoneDeniedText << 1;
        // With no locales, both the en-US lookup and the fallback to the default locale fail,
        // after both permissions were granted.
        QTest::newRow("no recogniser")
            << true << true << QStringList() << true << true << VoiceSearch::unavailableText << 1;
        QTest::newRow("session fails")
            << true << true << us << false << true << VoiceSearch::microphoneFailedText << 1;
        QTest::newRow("engine fails")
            << true << true << us << true << false << VoiceSearch::microphoneFailedText << 1;
    }
    void startFailures()
    {
        QFETCH(bool, speech);
        QFETCH(bool, microphone);
        QFETCH(QStringList, locales);
        QFETCH(bool, sessionWorks);
        QFETCH(bool, engineWorks);
        QFETCH(QString, error);
        QFETCH(int, micRequests);
        ScriptedSpeechRecognition sr;
        sr.setLocales(locales);
        sr.setSessionWorks(sessionWorks);
        sr.setEngineWorks(engineWorks);
        ManualClock clock;
        VoiceSearch vs(sr, clock, nullptr);
        QSignalSpy listening(&vs, &VoiceSearch::isListeningChanged);
        vs.start();
        QVERIFY(sr.answerSpeech(speech));
        // The script reports whether a question was waiting. In the speech denied row there is
        // none, so this answer must return false.
        QCOMPARE(sr.answerMicrophone(microphone), micRequests == 1);
        QCOMPARE(vs.errorMessage(), error);
        QVERIFY(!vs.isListening());
        QVERIFY(!vs.isStarting());
        // Listening must not even flicker: a start that set it early and took it back would leave
        // the final state right but count two signals here.
        QCOMPARE(listening.count(), 0);
        // A failed start never leaves the session active or the microphone on.
        QVERIFY(!sr.isSessionActive());
        QVERIFY(!sr.isCapturing());
        // The next start clears the error first.
        vs.start();
        // The new permission question is still unanswered, so the old error is gone before the
        // outcome of this start is known.
        QVERIFY(vs.errorMessage().isEmpty());
    }

    void defaultLocaleWhenNoUsEnglish()
    {
        ScriptedSpeechRecognition sr;
        // The empty locale stands for the device's default. It is the single entry, so the lookup
        // of en-US fails and the second lookup succeeds.
        sr.setLocales({ QString() });
        ManualClock clock;
        VoiceSearch vs(sr, clock, nullptr);
        vs.start();
        sr.answerSpeech(true);
        sr.answerMicrophone(true);
        QVERIFY(vs.isListening());
        QCOMPARE(sr.captureLocales(), QStringList { QString() });
    }

    void resultsAndTimeout()
    {
        ScriptedSpeechRecognition sr;
        // Starting at 1000 rather than zero shows that the limit counts from the start of
        // dictation, not from the clock's origin.
        ManualClock clock(1000);
        VoiceSearch vs(sr, clock, nullptr);
        QSignalSpy transcript(&vs, &VoiceSearch::transcriptChanged);
        vs.start();
        sr.answerSpeech(true);
        sr.answerMicrophone(true);
        QVERIFY(vs.isListening());
        QVERIFY(sr.isSessionActive());
        sr.deliver(QStringLiteral("km f"), false);
        sr.deliver(QString(), false); // an empty partial leaves the transcript alone
        QCOMPARE(vs.transcript(), QStringLiteral("km f"));
        // Clearing the already empty transcript at the start emits nothing, and neither does the
        // empty partial, which leaves one signal for the first text.
        QCOMPARE(transcript.count(), 1);
        clock.advance(11.9);
        QVERIFY(vs.isListening()); // results do not extend the 12 s
        // 11.9 and 0.1 add up to the 12 s limit, with the results delivered in between making no
        // difference.
        clock.advance(0.1);
        QVERIFY(!vs.isListening());
        QVERIFY(!sr.isSessionActive());
        QVERIFY(!sr.isCapturing());
        QCOMPARE(vs.transcript(), QStringLiteral("km f"));
        // stop() again touches nothing.
        const int deactivations = sr.deactivations();
        // stop() still tells the speech layer to stop capturing, but it releases the audio session
        // only if it was listening, so the count stays the same.
        vs.stop();
        QCOMPARE(sr.deactivations(), deactivations);
    }

    void endings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isFinal");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("callbackStops");
        QTest::addColumn<bool>("stillListening");
        QTest::newRow("partial") << "km" << false << false << false << true;
        // An empty text skips the transcript and the callback, yet the final flag still ends
        // dictation.
        QTest::newRow("final empty") << "" << true << false << false << false;
        QTest::newRow("recogniser error") << "" << false << true << false << false;
        // Neither final nor an error, so the callback's return value is the one thing that ends
        // this row.
        QTest::newRow("callback stops partial") << "km f 33" << false << false << true << false;
    }
    void endings()
    {
        QFETCH(QString, text);
        QFETCH(bool, isFinal);
        QFETCH(bool, hasError);
        QFETCH(bool, callbackStops);
        QFETCH(bool, stillListening);
        ScriptedSpeechRecognition sr;
        ManualClock clock;
        VoiceSearch vs(sr, clock, nullptr);
        QStringList seen;
        vs.setOnTranscript([&](const QString &t, bool) {
            seen << t;
            return callbackStops;
        });
        vs.start();
        sr.answerSpeech(true);
        sr.answerMicrophone(true);
        sr.deliver(text, isFinal, hasError);
        QCOMPARE(vs.isListening(), stillListening);
        // A recogniser error during dictation ends it quietly; the error texts belong to starts
        // that failed.
        QVERIFY(vs.errorMessage().isEmpty());
        // Results after the end are ignored.
        sr.deliver(QStringLiteral("late"), true);
        if (!stillListening)
            QVERIFY(vs.transcript() != QStringLiteral("late"));
        // In the partial row dictation is still on, so the callback sees this text; in the other
        // rows it is dropped before the callback.
        QCOMPARE(seen.contains(QStringLiteral("late")), stillListening);
    }

    void twoQuickTapsStartOneRecogniser()
    {
        ScriptedSpeechRecognition sr;
        ManualClock clock;
        VoiceSearch vs(sr, clock, nullptr);
        vs.start();
        vs.start(); // second tap while the permission prompt is up
        // The second start returns early, so one question is waiting instead of two, and one
        // answer is enough to go on.
        QCOMPARE(sr.waitingSpeechAnswers(), 1);
        sr.answerSpeech(true);
        sr.answerMicrophone(true);
        QCOMPARE(sr.captures(), 1);
        QCOMPARE(sr.activations(), 1);
        vs.stop();
        QVERIFY(!sr.isCapturing());
        QVERIFY(!sr.isSessionActive());
    }

    void stopWhileWaitingForPermissionCancelsTheStart()
    {
        ScriptedSpeechRecognition sr;
        ManualClock clock;
        VoiceSearch vs(sr, clock, nullptr);
        vs.start();
        // stop() moves on to a new generation, so the yes that follows no longer matches and the
        // microphone question is not asked.
        vs.stop();
        QVERIFY(!vs.isStarting());
        sr.answerSpeech(true);
        QCOMPARE(sr.waitingMicrophoneAnswers(), 0);
        QCOMPARE(sr.captures(), 0);
        QVERIFY(!vs.isListening());
    }
};

QTEST_GUILESS_MAIN(TestVoiceSearch)
#include "tst_voicesearch.moc"
