// SPDX-License-Identifier: MIT
#include "socials/invitelinkshare.h"

#include "platform/share/linksharing.h"
#include "socials/socialsscreen.h"

#include <QUrl>

namespace qvn {

// Copies the sharing service and the share sheet out of the installed socials services at
// construction, then passes valid links on. With nothing installed both stay null and shareLink()
// returns without effect.
InviteLinkShare::InviteLinkShare(QObject *parent)
    : QObject(parent)
{
    if (const SocialsScreen::Services *services = SocialsScreen::installed()) {
        m_sharing = services->sharing;
        m_shareSheet = services->shareSheet;
    }
}

void InviteLinkShare::shareLink(const QString &link)
{
    const QUrl url(link);
    if (m_sharing && url.isValid() && !link.isEmpty())
        m_sharing->shareLink(url, {}, {});
}

} // namespace qvn

#include "moc_invitelinkshare.cpp"
