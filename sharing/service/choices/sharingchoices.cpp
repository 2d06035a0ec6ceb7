// SPDX-License-Identifier: MIT
#include "sharing/service/choices/sharingchoices.h"

namespace qvn {

// Moves one set of sharing choices between users and merges server answers into it. Both reset
// methods turn on the owner record: adoptFor clears the choices only if it names another user,
// choseWhileSignedOut whenever it is set, and both drop it. applyServer rebuilds the sets from the
// answer, then lays the phone's own choice over each id the journal still names.
bool SharingChoices::adoptFor(const QString &userId)
{
    const bool someoneElses = owner && *owner != userId;
    owner.reset();
    if (!someoneElses)
        return false;
    enabled = false;
    userIds.clear();
    groupIds.clear();
    return true;
}

bool SharingChoices::choseWhileSignedOut()
{
    if (!owner)
        return false;
    owner.reset();
    enabled = false;
    userIds.clear();
    groupIds.clear();
    return true;
}

void SharingChoices::applyServer(const SharingDTO &answer, const SharingJournal &pending)
{
    const QList<SharingTarget> listed = answer.targets.value_or(QList<SharingTarget> {});
    const QList<SharingTarget> disabled = answer.disabledTargets.value_or(QList<SharingTarget> {});
    const bool namesNone = listed.isEmpty() && disabled.isEmpty();
    const bool on = answer.enabled.value_or(!listed.isEmpty());
    QList<SharingTarget> targets = listed;
    if (!on)
        targets += disabled;
    // Copied before the sets are cleared, because keepLocal needs the phone's earlier choices.
    const SharingChoices local = *this;
    userIds.clear();
    groupIds.clear();
    for (const SharingTarget &target : std::as_const(targets)) {
        if (target.userId)
            userIds.insert(*target.userId);
        if (target.groupId)
            groupIds.insert(*target.groupId);
    }
    // Works both ways: a named id the phone lacks is removed even when the server listed it.
    const auto keepLocal = [](QSet<QString> &ids, const QSet<QString> &localIds, const QSet<QString> &named) {
        for (const QString &id : named) {
            if (localIds.contains(id))
                ids.insert(id);
            else
                ids.remove(id);
        }
    };
    keepLocal(userIds, local.userIds, pending.userIds());
    keepLocal(groupIds, local.groupIds, pending.groupIds());
    if (!namesNone && !pending.holdsMaster())
        enabled = on;
}

} // namespace qvn
