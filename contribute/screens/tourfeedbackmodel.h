// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace qvn {

class Clock;
class ContributeController;
class ContributeScreen;

/// The state behind the fold-out "Something wrong with this tour?" card: the note being
/// written, its sending, the polling for the server's verdict and the reply shown.
///
/// Sending: the trimmed note goes to the server; once accepted the field empties and the
/// verdict is asked for 1.5 s later, then every 1.5 s four more times, then every 3 s, at most
/// 120 times in all (about six minutes) before a still-thinking notice. A verdict with a
/// mission hands it to the controller together with this panel's `missionId`, so a late
/// verdict about an earlier walk never reroutes the walk now being recorded. The sending goes
/// on while the card is folded; when the model is destroyed meanwhile (the card left the
/// screen, or a new mission gave the card a new identity) it ends without touching anything.
///
/// Times come from the injected clock. Main thread only; properties notify only on change.
/// Ownership: the controller and the clock are not owned (the controller is watched; the
/// clock must outlive the model).
class TourFeedbackModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// Sets the controller and the clock from the entry screen that owns them.
    Q_PROPERTY(qvn::ContributeScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString missionId READ missionId WRITE setMissionId NOTIFY missionIdChanged)
    /// Empty: no level is sent.
    Q_PROPERTY(QString levelId READ levelId WRITE setLevelId NOTIFY levelIdChanged)
    /// Index of the checkpoint the note is about, from 0; negative: the walk as a whole.
    Q_PROPERTY(int checkpoint READ checkpointValue WRITE setCheckpointValue NOTIFY checkpointChanged)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    /// The last reply, failure or notice; empty for none.
    Q_PROPERTY(QString reply READ reply NOTIFY replyChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QString checkpointText READ checkpointText NOTIFY checkpointChanged)

public:
    static constexpr int kMaxPolls = 120;
    static constexpr double kFirstPollsInterval = 1.5; ///< seconds, before the first five polls
    static constexpr double kLaterPollsInterval = 3;

    explicit TourFeedbackModel(QObject *parent = nullptr);
    ~TourFeedbackModel() override;

    [[nodiscard]] ContributeScreen *screen() const { return m_screen; }
    void setScreen(ContributeScreen *screen);
    /// What the screen sets; tests set them directly.
    void setController(ContributeController *controller) { m_controller = controller; }
    void setClock(Clock *clock) { m_clock = clock; }

    [[nodiscard]] QString missionId() const { return m_missionId; }
    void setMissionId(const QString &id);
    [[nodiscard]] QString levelId() const { return m_levelId; }
    void setLevelId(const QString &id);
    [[nodiscard]] std::optional<qint64> checkpoint() const { return m_checkpoint; }
    void setCheckpoint(std::optional<qint64> index);
    [[nodiscard]] bool open() const { return m_open; }
    void setOpen(bool open);
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool thinking() const { return m_thinking; }
    [[nodiscard]] QString reply() const { return m_reply; }
    [[nodiscard]] bool failed() const { return m_failed; }
    /// Not while sending; a note of two or more characters once trimmed.
    [[nodiscard]] bool canSend() const;
    [[nodiscard]] QString checkpointText() const;

    Q_INVOKABLE void toggle() { setOpen(!m_open); }
    /// Sends the note when `canSend`; the sending runs on by itself.
    Q_INVOKABLE void send();
    /// The whole sending: note, polls, verdict. Returns at once when it may not send.
    QCoro::Task<> sendNote();

signals:
    void screenChanged();
    void missionIdChanged();
    void levelIdChanged();
    void checkpointChanged();
    void openChanged();
    void textChanged();
    void thinkingChanged();
    void replyChanged();
    void failedChanged();
    void canSendChanged();

private:
    int checkpointValue() const { return m_checkpoint ? int(*m_checkpoint) : -1; }
    void setCheckpointValue(int index);
    void setThinking(bool thinking);
    void setReply(const QString &reply);
    void setFailed(bool failed);
    void fail(const QString &description);
    /// The server's answer to `call`; nothing when it failed (the failure is shown) or when the
    /// model was destroyed while waiting (then `this` is not touched again).
    template <typename T> QCoro::Task<std::optional<T>> reached(QCoro::Task<T> call);
    void updateCanSend();

    QPointer<ContributeScreen> m_screen;
    QPointer<ContributeController> m_controller;
    Clock *m_clock = nullptr;
    QString m_missionId;
    QString m_levelId;
    std::optional<qint64> m_checkpoint;
    bool m_open = false;
    QString m_text;
    bool m_thinking = false;
    QString m_reply;
    bool m_failed = false;
    bool m_canSend = false;
    CancelToken m_alive; ///< cancelled by the destructor: a wait in progress ends untouched
};

} // namespace qvn
