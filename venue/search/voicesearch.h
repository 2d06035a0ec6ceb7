// SPDX-License-Identifier: MIT
#pragma once

#include "platform/clock/clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace qvn {

class Feedback;
class SpeechRecognition;

/// Dictation of a place search. `start` asks for the speech and microphone permissions,
/// prefers an "en-US" recogniser (else the device's default), activates the audio session and
/// starts the microphone; dictation ends on a final result, on a recogniser error, when
/// `onTranscript` returns true, on `stop`, or 12 s after it started.
///
/// Every failed start ends with one of four error texts and leaves no audio session active and
/// no microphone running. While a start waits for its permissions a second `start` is ignored,
/// so two quick taps never start two recognisers; `stop` during that wait cancels the start.
///
/// Threads: main thread. The speech layer, clock and feedback are not owned and must outlive
/// the object; feedback may be null.
class VoiceSearch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY isStartingChanged)

public:
    static constexpr double maxDictationS = 12;
    static constexpr const char *speechDeniedText
        = "Allow Speech Recognition in Settings to search by voice.";
    static constexpr const char *microphoneDeniedText
        = "Allow the microphone in Settings to search by voice.";
    static constexpr const char *unavailableText = "Voice search isn't available right now.";
    static constexpr const char *microphoneFailedText = "Couldn't start the microphone.";

    /// Each recognised text as it arrives (text, isFinal); returning true ends dictation.
    using TranscriptCallback = std::function<bool(const QString &text, bool isFinal)>;

    VoiceSearch(SpeechRecognition &speech, Clock &clock, Feedback *feedback, QObject *parent = nullptr);
    ~VoiceSearch() override;

    [[nodiscard]] bool isListening() const { return m_listening; }
    [[nodiscard]] bool isStarting() const { return m_starting; }
    [[nodiscard]] QString transcript() const { return m_transcript; }
    /// Empty when there is no error.
    [[nodiscard]] QString errorMessage() const { return m_error; }
    void setOnTranscript(TranscriptCallback callback) { m_onTranscript = std::move(callback); }

    /// Starts dictation; ignored while listening or while a start is under way.
    Q_INVOKABLE void start();
    /// Ends dictation or a start under way; safe in any state.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void clearError() { setErrorMessage({}); }

signals:
    void isListeningChanged();
    void isStartingChanged();
    void transcriptChanged();
    void errorMessageChanged();

private:
    void onSpeechAnswer(quint64 generation, bool granted);
    void onMicrophoneAnswer(quint64 generation, bool granted);
    void fail(const char *text);
    void handleResult(quint64 generation, const std::optional<QString> &text, bool isFinal, bool hasError);
    void setListening(bool listening);
    void setStarting(bool starting);
    void setTranscript(const QString &text);
    void setErrorMessage(const QString &text);

    SpeechRecognition &m_speech;
    Clock &m_clock;
    Feedback *m_feedback;
    TranscriptCallback m_onTranscript;
    bool m_listening = false;
    bool m_starting = false;
    QString m_transcript;
    QString m_error;
    quint64 m_generation = 0; ///< bumped by every start and stop; late answers of older ones are dropped
    std::optional<Clock::Token> m_stopTimer;
};

} // namespace qvn
