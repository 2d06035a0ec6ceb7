// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qvn {

class LinkSharing;

/// Shares a link through the socials tab's installed share services, for views outside the tab
/// (the navigate tab's invite sheet) that need nothing else of it. Unlike a `SocialsScreen` it
/// holds no list, page or request of its own, so a view can keep one for its whole life without
/// loading the tab's data or taking part in what the tab decides (a group picked elsewhere is
/// opened by the tab's own list, never by a hidden one).
/// The services are read once, when it is made; main thread only.
class InviteLinkShare : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The app's own share sheet, when the installed sharing is one; else null.
    Q_PROPERTY(QObject *shareSheet READ shareSheet CONSTANT)

public:
    explicit InviteLinkShare(QObject *parent = nullptr);

    [[nodiscard]] QObject *shareSheet() const { return m_shareSheet; }
    /// Hands `link` to the share services; an empty or invalid link, or no services, does nothing.
    Q_INVOKABLE void shareLink(const QString &link);

private:
    LinkSharing *m_sharing = nullptr;
    QPointer<QObject> m_shareSheet;
};

} // namespace qvn
