// SPDX-License-Identifier: MIT
#include "core/pendinginvite.h"

#include "core/apiclient.h"
#include "core/apifailure.h"
#include "core/appmodel.h"
#include "core/logging.h"

#include <QPointer>
#include <utility>

namespace qvn {

namespace {

/// A name from the server, as the question shows it: trimmed and at most a line long.
QString shownText(const QString &text)
{
    constexpr qsizetype kMaxLength = 60;
    // simplified() also folds line breaks and runs of spaces into one space. A text of 61
    // characters becomes 59 plus the ellipsis, 60 in all.
    const QString trimmed = text.simplified();
    return trimmed.size() <= kMaxLength ? trimmed : trimmed.left(kMaxLength - 1) + QChar(0x2026);
}

/// The inviter of a lookup answer, when it names one (the record reads a missing username as
/// "?", which names nobody).
std::optional<UserDTO> namedInviter(const InviteLookupDTO &answer)
{
    const QString username = shownText(answer.inviter.username);
    if (username.isEmpty() || username == u"?")
        return std::nullopt;
    return answer.inviter;
}

/// The display name when it has any text, else "@username".
QString inviterName(const UserDTO &inviter)
{
    const QString displayName = shownText(inviter.displayName.value_or(QString()));
    return displayName.isEmpty() ? u'@' + shownText(inviter.username) : displayName;
}

} // namespace

PendingInvite::PendingInvite(AppModel &app)
    : m_app(app)
{
    m_state.onboarded = app.isOnboarded();
    connect(&app, &AppModel::isOnboardedChanged, this, &PendingInvite::onOnboardedChanged);
}

PendingInvite::~PendingInvite() = default;

bool PendingInvite::asking() const
{
    // A code offered before onboarding stays in the state, and the question appears once the user
    // is onboarded.
    return m_state.code && m_state.onboarded;
}

QString PendingInvite::title() const
{
    if (!asking())
        return {};
    if (m_state.lookingUp)
        return QStringLiteral("Checking the invite\u2026");
    if (!m_state.inviter)
        return QStringLiteral("Accept this invite?");
    return QStringLiteral("Add ") + inviterName(*m_state.inviter) + QStringLiteral(" as a friend?");
}

QString PendingInvite::message() const
{
    if (!asking())
        return {};
    const QString codeText = QStringLiteral("Invite code ") + *m_state.code + u'.';
    if (m_state.lookingUp)
        return codeText;
    if (!m_state.inviter)
        return codeText + QStringLiteral(" Who sent it can't be checked. Only add people you know.");
    return u'@' + shownText(m_state.inviter->username)
        + QStringLiteral(" sent you this invite. Only add people you know.");
}

QString PendingInvite::confirmText() const
{
    return m_state.inviter ? QStringLiteral("Add friend") : QStringLiteral("Accept invite");
}

// Callers edit a copy of the state and pass it in whole, so several fields change under one
// changed(), and an equal state emits nothing. The state is stored before the signal, so receivers
// read the new values.
void PendingInvite::setState(State next)
{
    if (m_state == next)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

void PendingInvite::offer(const QString &code)
{
    State next = m_state;
    next.code = code;
    next.inviter.reset();
    next.lookingUp = false;
    // startLookup() takes a new ticket only while asking; without this line, an answer for the
    // previous code could still be written after it returned early.
    m_lookups.invalidate();
    setState(std::move(next));
    startLookup();
}

void PendingInvite::confirm()
{
    if (!canConfirm())
        return;
    // Copied first, since cancel() clears the code.
    const QString code = *m_state.code;
    cancel();
    detach(m_app.acceptInvite(code), "accepting an invite");
}

void PendingInvite::cancel()
{
    m_lookups.invalidate();
    State next = m_state;
    next.code.reset();
    next.inviter.reset();
    next.lookingUp = false;
    setState(std::move(next));
}

void PendingInvite::onOnboardedChanged()
{
    if (!m_app.isOnboarded()) {
        // Signed out: the invite was asked of the user who left.
        cancel();
        // Copied after cancel(): an earlier copy would bring the cleared code back.
        State next = m_state;
        next.onboarded = false;
        setState(std::move(next));
        return;
    }
    State next = m_state;
    next.onboarded = true;
    setState(std::move(next));
    // Looks up a code that was offered before onboarding; without one it returns at once.
    startLookup();
}

void PendingInvite::startLookup()
{
    if (!asking())
        return;
    State next = m_state;
    next.lookingUp = true;
    setState(std::move(next));
    detach(lookUp(*m_state.code, m_lookups.take()), "looking up an invite");
}

// Code and ticket are taken by value, so they live in the coroutine while it is suspended,
// whatever happens to m_state.code. When the lookup fails, inviter stays empty and the question is
// asked with the code alone.
QCoro::Task<void> PendingInvite::lookUp(QString code, LatestOnly::Ticket ticket)
{
    const QPointer<PendingInvite> self(this);
    std::optional<UserDTO> inviter;
    try {
        inviter = namedInviter(co_await m_app.api().lookupInvite(code));
    } catch (const std::exception &error) {
        qCDebug(lcCore) << "invite lookup failed, asking with the code:" << userText(error);
    }
    // self is tested first, because m_lookups is part of the object. A newer offer or a cancel
    // puts the ticket out of date, and the answer is then dropped.
    if (!self || !m_lookups.isLatest(ticket))
        co_return;
    // Copied after the await, so the edit starts from the current state and not from the one
    // before the lookup.
    State next = m_state;
    next.lookingUp = false;
    next.inviter = std::move(inviter);
    setState(std::move(next));
}

} // namespace qvn

#include "moc_pendinginvite.cpp"
