// SPDX-License-Identifier: MIT
#pragma once

#include "platform/speech/speechrecognition.h"

#include <QList>
#include <QStringList>

namespace qvn {

/// Speech recognition played by a test. Permission requests wait until the test answers them
/// (`answerSpeech`, `answerMicrophone`), so overlapping starts can be staged; results are pushed
/// with `deliver`. Counts what a device would show: active audio sessions and running captures.
class ScriptedSpeechRecognition : public SpeechRecognition
{
public:
    void requestSpeechAuthorization(Answer answer) override { m_speechAnswers << std::move(answer); }
    void requestMicrophonePermission(Answer answer) override { m_micAnswers << std::move(answer); }
    [[nodiscard]] bool recognizerAvailable(const QString &locale) const override
    {
        return m_locales.contains(locale);
    }
    [[nodiscard]] bool supportsOnDeviceRecognition(const QString &) const override { return true; }
    bool activateAudioSession() override
    {
        if (!m_sessionWorks)
            return false;
        m_sessionActive = true;
        ++m_activations;
        return true;
    }
    void deactivateAudioSession() override
    {
        m_sessionActive = false;
        ++m_deactivations;
    }
    bool startCapture(const QString &locale, bool, ResultHandler handler) override
    {
        stopCapture();
        if (!m_engineWorks)
            return false;
        m_handler = std::move(handler);
        m_captureLocales << locale;
        ++m_captures;
        return true;
    }
    void stopCapture() override { m_handler = {}; }

    // Script.
    void setLocales(QStringList locales) { m_locales = std::move(locales); }
    void setSessionWorks(bool works) { m_sessionWorks = works; }
    void setEngineWorks(bool works) { m_engineWorks = works; }
    /// Answers the oldest waiting request; false when none waits.
    bool answerSpeech(bool granted) { return answer(m_speechAnswers, granted); }
    bool answerMicrophone(bool granted) { return answer(m_micAnswers, granted); }
    /// Hands a result to the running capture; false when none runs.
    bool deliver(std::optional<QString> text, bool isFinal, bool hasError = false)
    {
        if (!m_handler)
            return false;
        const auto handler = m_handler;
        handler(Result { std::move(text), isFinal, hasError });
        return true;
    }

    // Observations.
    [[nodiscard]] bool isCapturing() const { return bool(m_handler); }
    [[nodiscard]] bool isSessionActive() const { return m_sessionActive; }
    [[nodiscard]] int captures() const { return m_captures; }
    [[nodiscard]] int activations() const { return m_activations; }
    [[nodiscard]] int deactivations() const { return m_deactivations; }
    [[nodiscard]] int waitingSpeechAnswers() const { return int(m_speechAnswers.size()); }
    [[nodiscard]] int waitingMicrophoneAnswers() const { return int(m_micAnswers.size()); }
    [[nodiscard]] QStringList captureLocales() const { return m_captureLocales; }

private:
    static bool answer(QList<Answer> &queue, bool granted)
    {
        if (queue.isEmpty())
            return false;
        auto a = queue.takeFirst();
        a(granted);
        return true;
    }

    QStringList m_locales { QStringLiteral("en-US") };
    bool m_sessionWorks = true;
    bool m_engineWorks = true;
    bool m_sessionActive = false;
    int m_activations = 0;
    int m_deactivations = 0;
    int m_captures = 0;
    QList<Answer> m_speechAnswers;
    QList<Answer> m_micAnswers;
    ResultHandler m_handler;
    QStringList m_captureLocales;
};

} // namespace qvn
