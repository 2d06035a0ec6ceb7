// SPDX-License-Identifier: MIT
#include "venue/search/voicesearch.h"

#include "platform/feedback/feedback.h"
#include "platform/speech/speechrecognition.h"
#include "venue/search/logging.h"

#include <QMetaObject>
#include <QPointer>

namespace qvn {

namespace {

// Runs dictation as a chain of asynchronous steps: start asks for speech, onSpeechAnswer for the
// microphone, and onMicrophoneAnswer picks a locale, activates the session, starts the capture and
// arms the time limit. Results then pass through handleResult until stop ends the run. Each answer
// carries the generation of its start and counts only while that is current and the matching
// starting or listening flag is set. The setters emit their signals only on a real change.
const QString preferredLocale = QStringLiteral("en-US");

// Platform answers may come on any thread: copy and continue on the owner's thread.
template <typename Fn> void onOwnerThread(QObject *owner, Fn fn)
{
    // Called on the owner's thread, this runs the function at once; from another thread it is
    // queued, and the state may have changed by then, which is why the handlers check the
    // generation again.
    QMetaObject::invokeMethod(owner, std::move(fn), Qt::AutoConnection);
}

} // namespace

VoiceSearch::VoiceSearch(SpeechRecognition &speech, Clock &clock, Feedback *feedback, QObject *parent)
    : QObject(parent)
    , m_speech(speech)
    , m_clock(clock)
    , m_feedback(feedback)
{
}

// Ends a running capture and releases the session while the members are still alive; a listening
// object still emits its change signals here.
VoiceSearch::~VoiceSearch()
{
    stop();
}

void VoiceSearch::start()
{
    if (m_listening || m_starting)
        return;
    setErrorMessage({});
    // Set before asking: an answer arriving inside the request runs at once, and onSpeechAnswer
    // would drop it if this flag were still false.
    setStarting(true);
    // For example, a first start gets 1, stop makes it 2 and the next start gets 3, so a late
    // answer carrying 1 is dropped.
    const quint64 generation = ++m_generation;
    m_speech.requestSpeechAuthorization([self = QPointer(this), generation](bool granted) {
        if (self)
            onOwnerThread(self, [self, generation, granted] {
                if (self)
                    self->onSpeechAnswer(generation, granted);
            });
    });
}

void VoiceSearch::onSpeechAnswer(quint64 generation, bool granted)
{
    // Both tests are needed. fail() leaves the generation as it is, so after a refusal it is the
    // cleared flag that drops a repeated answer.
    if (generation != m_generation || !m_starting)
        return;
    if (!granted)
        return fail(speechDeniedText);
    m_speech.requestMicrophonePermission([self = QPointer(this), generation](bool granted) {
        if (self)
            onOwnerThread(self, [self, generation, granted] {
                if (self)
                    self->onMicrophoneAnswer(generation, granted);
            });
    });
}

void VoiceSearch::onMicrophoneAnswer(quint64 generation, bool granted)
{
    // Once capture has begun the flag is false, so a repeated answer cannot start a second
    // capture.
    if (generation != m_generation || !m_starting)
        return;
    if (!granted)
        return fail(microphoneDeniedText);
    QString locale = preferredLocale;
    if (!m_speech.recognizerAvailable(locale)) {
        locale.clear(); // the device's default locale
        if (!m_speech.recognizerAvailable(locale))
            return fail(unavailableText);
    }
    if (!m_speech.activateAudioSession()) {
        // A half-configured session may still duck other audio.
        m_speech.deactivateAudioSession();
        return fail(microphoneFailedText);
    }
    const bool onDevice = m_speech.supportsOnDeviceRecognition(locale);
    const bool capturing = m_speech.startCapture(
        locale, onDevice, [self = QPointer(this), generation](const SpeechRecognition::Result &r) {
            // The result is copied into the inner function because the reference may be gone by
            // the time a queued call runs.
            if (self)
                onOwnerThread(self, [self, generation, r] {
                    if (self)
                        self->handleResult(generation, r.text, r.isFinal, r.hasError);
                });
        });
    if (!capturing) {
        // Never leave other audio ducked after a failed start.
        m_speech.stopCapture();
        m_speech.deactivateAudioSession();
        return fail(microphoneFailedText);
    }
    setStarting(false);
    setTranscript({});
    setListening(true);
    if (m_feedback)
        m_feedback->impact(ImpactStyle::Light);
    if (m_stopTimer)
        m_clock.cancel(*m_stopTimer);
    m_stopTimer = m_clock.callAfter(maxDictationS, [self = QPointer(this), generation] {
        if (self && self->m_generation == generation) {
            // This timer has already fired, so its token is forgotten first and stop() does not
            // try to cancel it.
            self->m_stopTimer.reset();
            self->stop();
        }
    });
}

// Only reports the failure and allows a new start. It does not touch the audio session, so callers
// that tried to activate it must release it beforehand.
void VoiceSearch::fail(const char *text)
{
    qCInfo(lcPlaceSearch) << "voice search did not start:" << text;
    setStarting(false);
    setErrorMessage(QString::fromUtf8(text));
}

void VoiceSearch::handleResult(
    quint64 generation, const std::optional<QString> &text, bool isFinal, bool hasError)
{
    if (!m_listening || generation != m_generation)
        return;
    // Text is handled before the final flag, so the words of a final result still reach the
    // transcript and the callback before dictation ends.
    if (text && !text->isEmpty()) {
        setTranscript(*text);
        if (m_onTranscript && m_onTranscript(*text, isFinal)) {
            stop();
            return;
        }
    }
    if (isFinal || hasError)
        stop();
}

void VoiceSearch::stop()
{
    if (m_stopTimer) {
        m_clock.cancel(*m_stopTimer);
        m_stopTimer.reset();
    }
    m_speech.stopCapture();
    // Without this, an answer to a start that was stopped would match again as soon as a new start
    // set the flag.
    ++m_generation; // answers and results of what ran so far are dropped
    setStarting(false);
    // The session is released only when dictation was on; a stop while permissions are pending has
    // none to release.
    if (m_listening) {
        setListening(false);
        m_speech.deactivateAudioSession();
    }
}

void VoiceSearch::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    emit isListeningChanged();
}

void VoiceSearch::setStarting(bool starting)
{
    if (starting == m_starting)
        return;
    m_starting = starting;
    emit isStartingChanged();
}

void VoiceSearch::setTranscript(const QString &text)
{
    if (text == m_transcript)
        return;
    m_transcript = text;
    emit transcriptChanged();
}

void VoiceSearch::setErrorMessage(const QString &text)
{
    if (text == m_error)
        return;
    m_error = text;
    emit errorMessageChanged();
}

} // namespace qvn

#include "moc_voicesearch.cpp"
