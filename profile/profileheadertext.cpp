// SPDX-License-Identifier: MIT
#include "profile/profileheadertext.h"

#include <QCoreApplication>
#include <QStringList>

namespace qvn {

// Works out the header's strings afresh on each call and keeps nothing, so a changed profile or
// language needs a new call.
ProfileHeaderText ProfileHeaderText::of(const std::optional<MeDTO> &me)
{
    ProfileHeaderText text;
    if (!me) {
        text.title = QCoreApplication::translate("ProfileScreen", "You");
        return text;
    }
    // An absent name becomes an empty one, so both fall back to the username.
    const QString displayName = me->displayName.value_or(QString());
    text.shownName = displayName.isEmpty() ? me->username : displayName;
    text.title = text.shownName;
    if (!me->username.isEmpty())
        text.usernameLine = u'@' + me->username;
    QStringList parts;
    if (me->department)
        parts << *me->department;
    if (me->semester)
        parts << QCoreApplication::translate("ProfileScreen", "Semester %1").arg(*me->semester);
    // An empty department would leave a stray separator: with semester 3 the line is "Semester 3",
    // not " · Semester 3".
    parts.removeAll(QString());
    text.detail = parts.join(QStringLiteral(" \u00B7 "));
    return text;
}

} // namespace qvn
