// SPDX-License-Identifier: MIT
#include "positioning/service/bundlestoreerror.h"

namespace qvn {

// Formats the error text once, in the constructor, so that what() only hands out a stored pointer.
// m_what is built by description(), which reads the other three fields, so it must stay declared
// after them.
BundleStoreError::BundleStoreError(Kind kind, QString subject, int status)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_status(status)
    , m_what(description().toStdString())
{
}

QString BundleStoreError::description() const
{
    switch (m_kind) {
    case Kind::Http:
        return QStringLiteral("HTTP %1 for %2").arg(m_status).arg(m_subject);
    case Kind::NoBundle:
        return QStringLiteral("No positioning bundle for %1 yet").arg(m_subject);
    case Kind::OfflineNoCache:
        return QStringLiteral("Offline and no cached positioning bundle for %1").arg(m_subject);
    case Kind::UnsafeLocation:
        return QStringLiteral("Refused bundle location %1").arg(m_subject);
    case Kind::Redirected:
        return QStringLiteral("Refused the redirect of %1 (HTTP %2)").arg(m_subject).arg(m_status);
    case Kind::TooLarge:
    case Kind::Transport:
    case Kind::BadData:
        break;
    }
    // The remaining kinds arrive with their finished text as the subject: tooLarge() passes, say,
    // "a.bin is larger than 64 MB".
    return m_subject;
}

} // namespace qvn
