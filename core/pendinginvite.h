// SPDX-License-Identifier: MIT
#pragma once

#include "core/async.h"
#include "core/types/profilerecords.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace qvn {

class AppModel;

/// An invite that arrived by a link and waits for the user's answer. A link is not a decision:
/// nothing is accepted until the user confirms a question that names who sent the invite.
///
/// `offer` keeps the code (a newer link replaces an unanswered one). While the user is signed
/// in and onboarded the question is up (`asking`): the server's invite lookup (GET
/// "/api/friends/invites/{code}") names the inviter, and until its answer `lookingUp` holds and
/// the question cannot be confirmed; when the lookup fails (an unknown code, a server without
/// the lookup, no connection) the question names the code instead. An invite offered before
/// onboarding is asked once the user is onboarded; a sign-out drops it, so no invite carries
/// over to the next user.
///
/// `confirm` hands the code to `AppModel::acceptInvite` (POST "/api/friends/accept") and closes
/// the question; `cancel` closes it and sends nothing. Both do nothing while no question is up.
///
/// Owned by the app model; main thread only. `changed` is emitted once per real change of any
/// property.
class PendingInvite final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString code READ codeText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)

public:
    explicit PendingInvite(AppModel &app);
    ~PendingInvite() override;

    /// Keeps `code` (already checked as a link's code) as the invite to ask about.
    void offer(const QString &code);
    /// Accepts the invite asked about; nothing while no question is up or the lookup runs.
    Q_INVOKABLE void confirm();
    /// Drops the invite asked about without a request.
    Q_INVOKABLE void cancel();

    [[nodiscard]] bool asking() const;
    [[nodiscard]] bool lookingUp() const { return m_state.lookingUp; }
    [[nodiscard]] bool canConfirm() const { return asking() && !m_state.lookingUp; }
    [[nodiscard]] const std::optional<QString> &code() const { return m_state.code; }
    [[nodiscard]] QString codeText() const { return m_state.code.value_or(QString()); }
    /// Who sent the invite, as the lookup answered; none while unknown.
    [[nodiscard]] const std::optional<UserDTO> &inviter() const { return m_state.inviter; }
    /// "Add <name> as a friend?", or "Accept this invite?" without a known inviter.
    [[nodiscard]] QString title() const;
    /// Who sent it ("@username") or, unknown, the code; empty while no question is up.
    [[nodiscard]] QString message() const;
    /// "Add friend", or "Accept invite" without a known inviter.
    [[nodiscard]] QString confirmText() const;

Q_SIGNALS:
    void changed();

private:
    struct State
    {
        std::optional<QString> code;
        bool onboarded = false;
        bool lookingUp = false;
        std::optional<UserDTO> inviter;
        friend bool operator==(const State &, const State &) = default;
    };

    void setState(State next);
    void onOnboardedChanged();
    void startLookup();
    QCoro::Task<void> lookUp(QString code, LatestOnly::Ticket ticket);

    AppModel &m_app;
    State m_state;
    LatestOnly m_lookups;
};

} // namespace qvn
