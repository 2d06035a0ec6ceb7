// SPDX-License-Identifier: MIT
#include "shell/socialsreport.h"

#include "socials/frienddetailmodel.h"
#include "socials/friendslistmodel.h"
#include "socials/friendsoncampusmodel.h"
#include "socials/socialslistmodel.h"
#include "socials/socialsscreen.h"

#include <QStringList>
#include <QTextStream>
#include <QVariantMap>
#include <memory>

namespace qvn {

// Prints the tab's state as text lines, reading it from the models that `screen` hands out: first
// the on-campus card, then the friends list, a page for each face on the card, and the group
// cards. Without the card model or the list model nothing is printed, group cards included; a
// missing group list leaves out just its own lines.
void printSocialsTab(SocialsScreen &screen, QTextStream &out)
{
    FriendsOnCampusModel *card = screen.onCampus();
    FriendsListModel *list = screen.friendsList();
    if (!card || !list)
        return;
    // Both models are brought up to date first, as the counts, names and faces below are read from
    // them.
    card->update();
    list->update();
    out << "Friends on campus: " << card->count() << ' ' << card->ofFriends();
    if (!card->names().isEmpty())
        out << ": " << card->names();
    out << Qt::endl;

    QStringList rows;
    for (const QVariant &value : list->rows()) {
        const QVariantMap row = value.toMap();
        rows << row.value(QStringLiteral("name")).toString()
                + (row.value(QStringLiteral("shared")).toBool() ? QStringLiteral(" (shared)") : QString());
    }
    out << "Friends list: " << list->header()
        << (rows.isEmpty() ? QString() : QStringLiteral(": ") + rows.join(u", ")) << Qt::endl;

    for (const QVariant &face : card->faces()) {
        // The screen hands pages to QML to own; here they go with the line.
        const std::unique_ptr<FriendDetailModel> page(
            screen.friendDetail(face.toMap().value(QStringLiteral("id")).toString()));
        // A face whose id yields no page is left out, and the loop goes on with the next.
        if (!page)
            continue;
        out << "Friend page " << page->shownName() << ": " << page->placeText() << "; this week "
            << page->weekTotal();
        if (!page->longestDay().isEmpty())
            out << "; longest day " << page->longestDay();
        out << Qt::endl;
    }

    if (SocialsListModel *groups = screen.list()) {
        for (const QVariant &value : groups->cards()) {
            const QVariantMap card = value.toMap();
            out << "Group card " << card.value(QStringLiteral("title")).toString() << ": "
                << card.value(QStringLiteral("memberLine")).toString();
            // Null means that no count is given, which differs from zero: a count of 0 is still
            // printed, as "; 0 on campus now".
            if (!card.value(QStringLiteral("onCampus")).isNull())
                out << "; " << card.value(QStringLiteral("onCampus")).toInt() << " on campus now";
            if (!card.value(QStringLiteral("lastLunch")).isNull())
                out << "; " << card.value(QStringLiteral("lastLunch")).toString();
            out << Qt::endl;
        }
    }
}

} // namespace qvn
