// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace qvn {

/// Offers a link to the user's other apps (the system share sheet): the link, and a subject
/// and message where the receiving app has room for them (both may be empty).
///
/// Threads: main thread. Ownership: the program owns one and hands out references.
class LinkSharing
{
public:
    virtual ~LinkSharing() = default;

    virtual void shareLink(const QUrl &link, const QString &subject, const QString &message) = 0;
};

} // namespace qvn
