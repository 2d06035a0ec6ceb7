// SPDX-License-Identifier: MIT
#pragma once

#include "platform/speech/speechrecognition.h"

namespace qvn {

/// The desktop stand-in while no speech recogniser is installed: permissions are granted (the
/// desktop asks none), no recogniser is available, so dictation ends with "Voice search isn't
/// available right now." and never touches the microphone.
class UnavailableSpeechRecognition : public SpeechRecognition
{
public:
    void requestSpeechAuthorization(Answer answer) override;
    void requestMicrophonePermission(Answer answer) override;
    [[nodiscard]] bool recognizerAvailable(const QString &) const override { return false; }
    [[nodiscard]] bool supportsOnDeviceRecognition(const QString &) const override { return false; }
    bool activateAudioSession() override { return false; }
    void deactivateAudioSession() override { }
    bool startCapture(const QString &, bool, ResultHandler) override { return false; }
    void stopCapture() override { }
};

} // namespace qvn
