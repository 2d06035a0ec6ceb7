// SPDX-License-Identifier: MIT
#include "sharing/service/choices/sharingchoices.h"

namespace qvn {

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

void SharingChoices::applyServer(const SharingDTO &answer)
{
    const QList<SharingTarget> listed = answer.targets.value_or(QList<SharingTarget> {});
    const bool on = answer.enabled.value_or(!listed.isEmpty());
    QList<SharingTarget> targets = listed;
    if (!on)
        targets += answer.disabledTargets.value_or(QList<SharingTarget> {});
    userIds.clear();
    groupIds.clear();
    for (const SharingTarget &target : std::as_const(targets)) {
        if (target.userId)
            userIds.insert(*target.userId);
        if (target.groupId)
            groupIds.insert(*target.groupId);
    }
    enabled = on;
}

} // namespace qvn
