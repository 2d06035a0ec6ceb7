// SPDX-License-Identifier: MIT
#include "contribute/screens/tourfeedbackmodel.h"

#include "contribute/api/contributejson.h"
#include "contribute/records/tourfeedbackverdict.h"
#include "contribute/screens/contributescreen.h"
#include "contribute/screens/contributetexts.h"
#include "contribute/walk/contributecontroller.h"
#include "core/apifailure.h"
#include "platform/clock/clock.h"

namespace qvn {

// Sends a reader's note about a tour to the server and polls until a verdict comes or the polls
// run out, showing progress through properties that signal only on change. send() starts the
// coroutine sendNote(), which passes its requests through reached(), where a thrown error becomes
// a failed state with a reply. setScreen() has to come first, since it supplies the controller and
// clock. The model can be deleted while the coroutine is suspended, so each resumption checks for
// that before using a member.
TourFeedbackModel::TourFeedbackModel(QObject *parent)
    : QObject(parent)
{
}

TourFeedbackModel::~TourFeedbackModel()
{
    // sendNote() keeps a copy of this token and hands it to its sleep, so a poll still waiting
    // learns that the model is gone.
    m_alive.cancel();
}

void TourFeedbackModel::setScreen(ContributeScreen *screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    // Both follow from the screen, so a null screen clears them and send() then does nothing.
    m_controller = screen ? screen->controller() : nullptr;
    m_clock = screen ? screen->clock() : nullptr;
    emit screenChanged();
}

void TourFeedbackModel::setMissionId(const QString &id)
{
    if (m_missionId == id)
        return;
    m_missionId = id;
    emit missionIdChanged();
}

void TourFeedbackModel::setLevelId(const QString &id)
{
    if (m_levelId == id)
        return;
    m_levelId = id;
    emit levelIdChanged();
}

void TourFeedbackModel::setCheckpoint(std::optional<qint64> index)
{
    if (m_checkpoint == index)
        return;
    m_checkpoint = index;
    emit checkpointChanged();
}

void TourFeedbackModel::setCheckpointValue(int index)
{
    // Takes a plain int, with a negative value meaning the walk as a whole.
    setCheckpoint(index >= 0 ? std::optional<qint64>(index) : std::nullopt);
}

void TourFeedbackModel::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    emit openChanged();
}

void TourFeedbackModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    updateCanSend();
}

bool TourFeedbackModel::canSend() const
{
    return m_canSend;
}

QString TourFeedbackModel::checkpointText() const
{
    return contributetexts::checkpointText(m_checkpoint);
}

void TourFeedbackModel::send()
{
    detach(sendNote(), "send a tour note");
}

QCoro::Task<> TourFeedbackModel::sendNote()
{
    // m_canSend is false while a note is under way, so this also turns away a second send().
    if (!m_canSend || !m_controller || !m_clock)
        co_return;
    QPointer<TourFeedbackModel> self(this);
    // What the note is about is fixed when it is sent.
    const QString note = m_text.trimmed();
    const QString missionId = m_missionId;
    const std::optional<QString> level = m_levelId.isEmpty() ? std::nullopt : std::optional(m_levelId);
    const std::optional<qint64> checkpoint = m_checkpoint;
    // Copies and a reference held by the coroutine itself, because the members cannot be read once
    // the model is gone. The shared pointer keeps the API object alive during a request.
    const CancelToken alive = m_alive;
    Clock &clock = *m_clock;
    std::shared_ptr<ContributeAPI> api = m_controller->api();
    // Set before the first co_await, so that a second call cannot slip in while the POST is out.
    setThinking(true);
    setFailed(false);
    setReply({});

    const auto feedbackId = co_await reached(postTourFeedback(missionId, note, checkpoint, level, api));
    // The outer optional is empty when the call threw, which reached() has already reported, or
    // when the model is gone. The inner one is empty when no feedback id came back.
    if (!feedbackId)
        co_return;
    if (!*feedbackId) {
        // Not accepted, nothing to poll: the note stays in the field to send again.
        setThinking(false);
        co_return;
    }
    setText({});

    for (int poll = 0;; ++poll) {
        // Polls 0 to 4 use the first interval, those from 5 on the later one.
        const double wait = poll <= 4 ? kFirstPollsInterval : kLaterPollsInterval;
        // The sleep comes before the request, and self is tested before any member is touched
        // again.
        if (!co_await sleep(clock, wait, alive) || !self)
            co_return;
        // Asked for anew before each poll, in case the controller has a different one by now;
        // without a controller the last one serves on.
        if (m_controller)
            api = m_controller->api();
        const auto answer = co_await reached(fetchTourFeedback(missionId, **feedbackId, api));
        if (!answer)
            co_return;
        const TourFeedbackVerdict verdict = TourFeedbackVerdict::fromJson(*answer);
        if (verdict.status != TourFeedbackVerdict::Status::thinking) {
            setFailed(verdict.status == TourFeedbackVerdict::Status::failed);
            setReply(verdict.reply);
            // The mission id from the time of sending goes along, so the controller can tell a
            // verdict on an earlier walk from one on the present walk.
            if (verdict.mission && m_controller)
                m_controller->adoptMission(*verdict.mission, verdict.newMission, missionId);
            setThinking(false);
            co_return;
        }
        // Counted after the answer is read, so a verdict on the last permitted poll still counts.
        if (poll + 1 == kMaxPolls) {
            setReply(tr("Still thinking — your note is saved for the map team."));
            setThinking(false);
            co_return;
        }
    }
}

template <typename T> QCoro::Task<std::optional<T>> TourFeedbackModel::reached(QCoro::Task<T> call)
{
    // Lives in the coroutine's frame and turns null when the model is destroyed, unlike this.
    QPointer<TourFeedbackModel> self(this);
    try {
        T answer = co_await std::move(call);
        if (self)
            co_return answer;
    } catch (const std::exception &error) {
        // With the model gone there is nobody to tell, and the error is dropped.
        if (self)
            self->fail(userText(error));
    }
    // Stands for both a reported error and a vanished model; the caller has to stop without
    // touching members in either case.
    co_return std::nullopt;
}

void TourFeedbackModel::fail(const QString &description)
{
    setFailed(true);
    setReply(tr("Couldn't send: %1").arg(description));
    setThinking(false);
}

void TourFeedbackModel::setThinking(bool thinking)
{
    if (m_thinking == thinking)
        return;
    m_thinking = thinking;
    emit thinkingChanged();
    // Whether a note can be sent depends on this flag as well as on the text, so both setters end
    // here.
    updateCanSend();
}

void TourFeedbackModel::setReply(const QString &reply)
{
    if (m_reply == reply)
        return;
    m_reply = reply;
    emit replyChanged();
}

void TourFeedbackModel::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    emit failedChanged();
}

void TourFeedbackModel::updateCanSend()
{
    const bool can = !m_thinking && contributetexts::noteCanBeSent(m_text);
    if (m_canSend == can)
        return;
    m_canSend = can;
    emit canSendChanged();
}

} // namespace qvn

#include "moc_tourfeedbackmodel.cpp"
