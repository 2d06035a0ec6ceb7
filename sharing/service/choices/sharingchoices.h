// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/sharingrecords.h"
#include "sharing/service/choices/sharingjournal.h"

#include <QSet>
#include <QString>
#include <optional>

namespace qvn {

/// With whom the own position is shared, as kept on the phone ("qvn.vismo.enabled",
/// "qvn.vismo.users", "qvn.vismo.groups") and whose choices they are ("qvn.vismo.owner").
///
/// The choices outlive a sign-out so the same user starts from them again, but they must never
/// carry one user's position to another user's choices: signing out records the owner; a choice
/// made while signed out (the next user's onboarding) belongs to whoever signs in next, so the
/// recorded owner's choices go first (off and empty) and the record with them; signing in as
/// someone other than the recorded owner starts from off and empty. A plain value; not
/// thread-safe.
struct SharingChoices
{
    bool enabled = false;
    QSet<QString> userIds;
    QSet<QString> groupIds;
    /// Set while signed out: the user whose choices these are. None: nobody's yet.
    std::optional<QString> owner;

    friend bool operator==(const SharingChoices &, const SharingChoices &) = default;

    /// At sign-in of `userId`: another recorded owner's choices are reset to off and empty
    /// (nothing is pushed to the server for that). The owner record is cleared either way, as
    /// the choices are now the signed-in user's. True when they were reset.
    bool adoptFor(const QString &userId);
    /// At sign-out of `userId`: the choices are recorded as theirs.
    void leave(const QString &userId) { owner = userId; }
    /// A choice while nobody is signed in belongs to the next user, who may be someone else:
    /// the recorded owner's choices are reset to off and empty, and the record goes. True when
    /// they were reset.
    bool choseWhileSignedOut();

    /// The server's answer replaces the sets: `enabled` absent means "some target listed"; when
    /// off, the disabled targets are chosen targets too (sharing is paused, not forgotten);
    /// when on they are dropped. A target with both ids adds to both sets.
    ///
    /// What the server has not confirmed yet stands against its answer: a user or group named
    /// by a `pending` change keeps the phone's choice, and so does the master switch while a
    /// change of it is pending. An answer that names no target at all knows no choice of the
    /// master switch (the server keeps one only with targets), so the phone's switch stays: an
    /// opt-in made before anyone was chosen survives the start.
    void applyServer(const SharingDTO &answer, const SharingJournal &pending = {});
};

} // namespace qvn
