// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qvn {

/// What dictation needs of the platform. Threads: every call is made on the main thread;
/// answers and results may come from any thread (callers copy and hop to the main thread).
/// Permission answers come later, never inside the request call.
class SpeechRecognition
{
public:
    /// One recognition result: the best transcription (absent without a result), whether it is
    /// final, whether the recogniser failed.
    struct Result
    {
        std::optional<QString> text;
        bool isFinal = false;
        bool hasError = false;
    };
    using ResultHandler = std::function<void(const Result &)>;
    using Answer = std::function<void(bool granted)>;

    virtual ~SpeechRecognition() = default;

    virtual void requestSpeechAuthorization(Answer answer) = 0;
    virtual void requestMicrophonePermission(Answer answer) = 0;

    /// A recogniser exists for the locale ("en-US"; an empty text asks for the device's
    /// default locale) and is available now.
    [[nodiscard]] virtual bool recognizerAvailable(const QString &locale) const = 0;
    [[nodiscard]] virtual bool supportsOnDeviceRecognition(const QString &locale) const = 0;

    /// Record category, measurement mode, others ducked; then activated. False on failure.
    virtual bool activateAudioSession() = 0;
    /// Deactivates and lets other audio resume. Failures are not reported.
    virtual void deactivateAudioSession() = 0;

    /// Starts the microphone (1024-frame buffers) feeding a recognition with partial results;
    /// false when the audio engine does not start (nothing then runs). At most one capture
    /// runs: a capture already running is stopped first.
    virtual bool startCapture(const QString &locale, bool onDevice, ResultHandler handler) = 0;
    /// Stops the microphone, ends the request's audio and cancels the recognition. Safe when
    /// nothing runs.
    virtual void stopCapture() = 0;
};

} // namespace qvn
