// SPDX-License-Identifier: MIT
#include "platform/speech/unavailablespeechrecognition.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qvn {

namespace {

// Answers never arrive inside the request, as on a device.
void answerLater(SpeechRecognition::Answer answer, bool granted)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [answer = std::move(answer), granted] { answer(granted); },
        Qt::QueuedConnection);
}

} // namespace

void UnavailableSpeechRecognition::requestSpeechAuthorization(Answer answer)
{
    answerLater(std::move(answer), true);
}

void UnavailableSpeechRecognition::requestMicrophonePermission(Answer answer)
{
    answerLater(std::move(answer), true);
}

} // namespace qvn
